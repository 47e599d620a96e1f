#include "standin_harness.h"

#include "png_writer.h"
#include "seed.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <regex>
#include <cstdio>
#include "jpeg_kit.h"
#include <zlib.h>
#include <stdexcept>
#include <stdlib.h>

namespace standin::testing {

TempDir::TempDir() {
    // mkdtemp writes the final name over the X characters, so it needs a writable buffer and the
    // path is taken only afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "standin-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // With an error code, remove_all reports a failure instead of throwing, which from a
    // destructor would end the program.
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

RunningStandin::RunningStandin(const std::filesystem::path& data_dir, Seed seed, HttpLimits limits,
                               const std::filesystem::path& web_dir) {
    // The stand-in closes connections whose bodies it refuses to read; a client still writing
    // one gets EPIPE, which must not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    ServerSettings settings;
    settings.data_dir = data_dir;
    settings.service_key = kTestKey;
    settings.clock = [clock = clock_] { return clock->now(); };
    settings.log_sink = [log = log_, mutex = log_mutex_](std::string_view line) {
        std::lock_guard lock(*mutex);
        log->emplace_back(line);
    };
    settings.threads = 16;
    settings.limits = limits;
    settings.web_dir = web_dir;
    std::string error;
    server_ = Server::open(settings, error);
    if (!server_) throw std::runtime_error("cannot open the stand-in: " + error);
    if (seed == Seed::Demo) seed_demo(server_->store(), server_->pictures(), built_in_demo_pins());
    auto port = server_->bind(0, error);
    if (!port) throw std::runtime_error("cannot bind: " + error);
    port_ = *port;
    if (!server_->start()) throw std::runtime_error("cannot start serving");
}

// The destructor's body runs before the members go, so serving stops while the members are still
// there.
RunningStandin::~RunningStandin() { server_->stop(); }

// Hands out a copy made under the lock, so callers can go through it while the server keeps
// logging.
std::vector<std::string> RunningStandin::log_lines() const {
    std::lock_guard lock(*log_mutex_);
    return *log_;
}

// Searches from the newest line backwards, which is how a second SMS to a number hides the first.
// An empty string means that no line matched.
std::string RunningStandin::last_log_line_with(const std::string& marker) const {
    auto lines = log_lines();
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        if (line->find(marker) != std::string::npos) return *line;
    return {};
}

std::unique_ptr<httplib::SSLClient> RunningStandin::client() const {
    auto client = std::make_unique<httplib::SSLClient>("localhost", port_);
    client->set_ca_cert_path(server_->certificates().ca.c_str());
    client->enable_server_certificate_verification(true);
    client->set_connection_timeout(5);
    client->set_read_timeout(20);
    client->set_write_timeout(20);
    return client;
}

// Sends the body as given, under a form content type even when it is JSON. The result may hold a
// transport error in place of a response, so callers test it first.
httplib::Result RunningStandin::post_raw(const std::string& operation, const std::string& body,
                                         const httplib::Headers& headers) const {
    return client()->Post((operation_prefix() + operation).c_str(), headers, body, "application/x-www-form-urlencoded");
}

// No reply at all records a test failure and gives null. A reply that is not JSON gives null too,
// without a failure of its own.
nlohmann::json RunningStandin::call(const std::string& operation, const nlohmann::json& body) const {
    auto result = post_raw(operation, body.dump(), {{"Authorization", kTestKey}, {"Accept-Language", "en-US"}});
    if (!result) {
        ADD_FAILURE() << operation << ": no reply (" << httplib::to_string(result.error()) << ")";
        return nullptr;
    }
    auto reply = nlohmann::json::parse(result->body, nullptr, false);
    return reply.is_discarded() ? nlohmann::json() : reply;
}

nlohmann::json RunningStandin::call(const std::string& operation, const nlohmann::json& body,
                                    const Session& session) const {
    return call(operation, with_session(body, session));
}

// A refusal is recorded as a failure but does not stop the test: an empty session comes back, and
// later calls go out with it.
Session RunningStandin::sign_in(const std::string& mobile, const std::string& pin) const {
    auto reply = call("memberlogin", {{"username", mobile}, {"password", pin}, {"app_version", "1.0.10"},
                                      {"osmobile", "android"}, {"deviceid", "test-device"}});
    if (reply.value("returnCode", "") != "0000") {
        ADD_FAILURE() << "sign-in of " << mobile << " refused: " << reply.dump();
        return {};
    }
    const auto& member = reply["returnInfo"].back();
    return {member.value("memId", ""), member.value("memToken", "")};
}

RawConnection::RawConnection(const RunningStandin& standin, Kind kind, const char* source) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (source) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        if (inet_pton(AF_INET, source, &local.sin_addr) != 1 ||
            ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
            return;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(standin.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return;
    if (kind == Kind::Tcp) {
        fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
        ok_ = true;
        return;
    }
    // A stand-in that never answers the handshake must not hang the test.
    timeval limit{5, 0};
    // Limits each wait during the handshake to five seconds. The socket is still blocking at this
    // point, which lets a single SSL_connect call run to its end.
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    tls_context_ = context;
    if (!context || SSL_CTX_load_verify_locations(context, standin.ca().c_str(), nullptr) != 1)
        return;
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    SSL* tls = SSL_new(context);
    tls_ = tls;
    SSL_set_tlsext_host_name(tls, "localhost");
    SSL_set1_host(tls, "localhost");
    SSL_set_fd(tls, fd_);
    // Fails as well when the certificate or its host name does not check out. Only after this does
    // the socket become non-blocking, because from here on poll enforces the deadlines.
    ok_ = SSL_connect(tls) == 1;
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

// Both free functions accept null, so this also fits a connection that stopped halfway. SSL_set_fd
// leaves the descriptor with the caller, hence the separate close.
RawConnection::~RawConnection() {
    SSL_free(static_cast<SSL*>(tls_));
    SSL_CTX_free(static_cast<SSL_CTX*>(tls_context_));
    if (fd_ >= 0) ::close(fd_);
}

// Loops because a write may take only part of the bytes. True means that all were handed over, not
// that the peer has read them.
bool RawConnection::send(std::string_view bytes) {
    if (!ok_) return false;
    while (!bytes.empty()) {
        const long sent = tls_ ? SSL_write(static_cast<SSL*>(tls_), bytes.data(), static_cast<int>(bytes.size()))
                               : ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) {
            // A full send buffer is no error: wait up to five seconds for room, then repeat with
            // the same bytes, as SSL_write demands. The wait starts anew each time and does not
            // bound the whole send.
            const bool again = tls_ ? SSL_get_error(static_cast<SSL*>(tls_), static_cast<int>(sent)) == SSL_ERROR_WANT_WRITE
                                    : errno == EAGAIN;
            if (!again) return false;
            pollfd ready{fd_, POLLOUT, 0};
            if (::poll(&ready, 1, 5000) <= 0) return false;
            continue;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// Returns the number of bytes read, 0 when the connection was closed or broke, and -1 when the
// deadline passed. It tries to read before it polls, because TLS may hold decrypted bytes that
// poll on the socket cannot see.
long RawConnection::read_some(char* into, std::size_t size, std::chrono::steady_clock::time_point until) {
    for (;;) {
        if (tls_) {
            const int got = SSL_read(static_cast<SSL*>(tls_), into, static_cast<int>(size));
            if (got > 0) return got;
            const int error = SSL_get_error(static_cast<SSL*>(tls_), got);
            if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) return 0;
        } else {
            const long got = ::recv(fd_, into, size, 0);
            if (got >= 0) return got;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return 0;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return -1;
        pollfd ready{fd_, POLLIN, 0};
        ::poll(&ready, 1, static_cast<int>(left.count()));
    }
}

// Reads until the head and as many body bytes as Content-Length names have arrived. On a timeout
// or a close it returns what it has, which may be cut short or empty.
std::string RawConnection::read_reply(std::chrono::milliseconds limit) {
    if (!ok_) return {};
    const auto until = std::chrono::steady_clock::now() + limit;
    std::string reply;
    char buffer[16384];
    for (;;) {
        const std::size_t head_end = reply.find("\r\n\r\n");
        if (head_end != std::string::npos) {
            std::smatch length;
            // The length is looked for in the head only, so body text cannot pass for a header.
            // Without one the body counts as 0 bytes and the reply ends with its head.
            const std::string head = reply.substr(0, head_end);
            const std::size_t body = std::regex_search(head, length, std::regex("[Cc]ontent-[Ll]ength: *([0-9]+)"))
                                         ? std::stoul(length[1].str())
                                         : 0;
            // With the blank line found at 120 and a Content-Length of 50, the reply is complete
            // at 174 bytes.
            if (reply.size() >= head_end + 4 + body) return reply;
        }
        const long got = read_some(buffer, sizeof buffer, until);
        if (got <= 0) return reply;
        reply.append(buffer, static_cast<std::size_t>(got));
    }
}

// Throws away whatever still arrives and waits for the end. A connection that never opened counts
// as closed, and so does one that broke with an error.
bool RawConnection::closed_within(std::chrono::milliseconds limit) {
    if (!ok_) return true;
    const auto until = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    for (;;) {
        const long got = read_some(buffer, sizeof buffer, until);
        if (got == 0) return true;
        if (got < 0) return false;
    }
}

// Adds the Host line and the closing blank line itself. A Content-Length, where there is a body,
// is up to the caller.
std::string request_head(const std::string& request_line, const std::vector<std::string>& lines) {
    std::string head = request_line + "\r\nHost: localhost\r\n";
    for (const std::string& line : lines) head += line + "\r\n";
    return head + "\r\n";
}

namespace {

// POSTs `body` with the test key and the given extra head lines from `source`; the decoded reply.
nlohmann::json post_from(const RunningStandin& standin, const char* source, const std::string& operation,
                         const std::string& body, std::vector<std::string> lines) {
    RawConnection connection(standin, RawConnection::Kind::Tls, source);
    lines.push_back(std::string("Authorization: ") + kTestKey);
    lines.push_back("Content-Length: " + std::to_string(body.size()));
    if (!connection.send(request_head("POST " + operation_prefix() + operation + " HTTP/1.1", lines) + body)) return nullptr;
    const std::string reply = connection.read_reply(std::chrono::seconds(10));
    const std::size_t body_start = reply.find("\r\n\r\n");
    if (body_start == std::string::npos) return nullptr;
    auto decoded = nlohmann::json::parse(reply.substr(body_start + 4), nullptr, false);
    return decoded.is_discarded() ? nlohmann::json() : decoded;
}

}  // namespace

nlohmann::json call_from(const RunningStandin& standin, const char* source, const std::string& operation,
                         const nlohmann::json& body) {
    return post_from(standin, source, operation, body.dump(), {});
}

std::pair<std::string, std::string> upload_from(const RunningStandin& standin, const char* source, const std::string& shop,
                                                const std::string& bytes, const std::string& module) {
    const std::string form = "--formboundary\r\nContent-Disposition: form-data; name=\"fileUpload\"; "
                             "filename=\"myfile.jpg\"\r\nContent-Type: image/jpeg\r\n\r\n" +
                             bytes + "\r\n--formboundary--\r\n";
    const nlohmann::json reply = post_from(standin, source, "uploadpict", form,
                                           {"Module: " + module, "Shopid: " + shop,
                                            "Content-Type: multipart/form-data; boundary=formboundary"});
    const std::string code = reply.is_object() ? reply.value("returnCode", "") : "no reply";
    const auto& info = reply.is_object() ? reply["returnInfo"] : nlohmann::json();
    const std::string name = code == "0000" && info.is_array() && !info.empty() ? info.back().value("imagename", "") : "";
    return {code, name};
}

// Works on its own copy and overwrites any memid or token in it. A null body, as from empty
// braces, turns into an object on the first assignment.
nlohmann::json with_session(nlohmann::json body, const Session& session) {
    body["memid"] = session.memid;
    body["token"] = session.token;
    return body;
}

namespace {

// The colon after the number keeps it from matching a longer one that starts the same way. The
// pattern needs one group, which is the code; without a match the result is empty.
std::string code_from_sms(const RunningStandin& standin, const std::string& mobile, const std::string& pattern) {
    const std::string line = standin.last_log_line_with("SMS to " + mobile + ":");
    std::smatch match;
    if (!std::regex_search(line, match, std::regex(pattern))) return {};
    return match[1].str();
}

}  // namespace

std::string otp_from_log(const RunningStandin& standin, const std::string& mobile) {
    // The six digits must be the first ones after the word OTP, so the mobile number earlier in
    // the line is not taken.
    return code_from_sms(standin, mobile, "OTP[^0-9]*([0-9]{6})");
}

std::string pin_from_log(const RunningStandin& standin, const std::string& mobile) {
    // The PIN is taken from the very end of the line, so nothing may follow it there.
    return code_from_sms(standin, mobile, "([0-9]{4})$");
}

// Returns the first shop of that name in the agent's list, or an empty id if there is none.
std::string shop_id_named(const RunningStandin& standin, const Session& session, const std::string& name) {
    auto reply = standin.call("myshoplist", {}, session);
    for (const auto& shop : reply.value("returnInfo", nlohmann::json::array()))
        if (shop.value("shopName", "") == name) return shop.value("shopId", "");
    return {};
}

std::string tiny_png() { return encode_png(2, 2, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}}); }

// Pads the small image to the size asked for while it stays a valid PNG.
std::string padded_png(std::size_t bytes) {
    const std::string png = tiny_png();
    // An ancillary, private chunk ("ruMb") that decoders skip after checking its CRC; before IEND.
    const std::size_t iend = png.size() - 12;
    // A chunk costs 12 bytes besides its data: length, type and CRC, four each. Asking for the
    // plain size plus 112 gives 100 bytes of padding and hits the size exactly; asking for less
    // than the plain size plus 12 still adds an empty chunk.
    const std::size_t length = bytes > png.size() + 12 ? bytes - png.size() - 12 : 0;
    std::string chunk = "ruMb" + std::string(length, 'p');
    // PNG stores its numbers with the highest byte first.
    auto u32 = [](std::uint32_t value) {
        return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
                           static_cast<char>(value)};
    };
    // The CRC covers the chunk's type and data but not its length, so it is taken over chunk
    // before the length is put in front.
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(chunk.size())));
    return png.substr(0, iend) + u32(static_cast<std::uint32_t>(length)) + chunk + u32(crc) + png.substr(iend);
}

std::string tiny_jpeg() { return make_jpeg({16, 16}); }

}  // namespace standin::testing
