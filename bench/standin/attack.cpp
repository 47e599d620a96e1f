// orvani-bench-standin-attack: how a running stand-in holds up while hostile connections stay
// open. It keeps three crowds connected, each topped up again whenever the stand-in drops one
// of its members: kept-alive connections that sent one request and wait, connections that send
// their request head one byte a second, and connections that never start TLS. While they are
// open it times normal requests (each on a fresh connection, and all on one kept-alive
// connection), then sends bursts of large bodies (with a wrong key, and as picture uploads with
// the right key) and samples the stand-in's resident memory all along. It prints figures only;
// bench/standin/attack.sh starts the stand-in and runs it.

#include "../common/options.h"

#include <utility>  // before Asio: its awaitable.hpp uses std::exchange without including it

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <charconv>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Just under the largest picture the stand-in takes, with the signature in front.
constexpr std::size_t kPictureBytes = 8 * 1024 * 1024 - 64 * 1024;

constexpr const char* kUsage =
    "usage: orvani-bench-standin-attack --port N --ca FILE --key KEY --pid PID --memid M --token T --shop ID\n"
    "                                   [--idle N] [--slow N] [--silent N] [--requests N] [--burst N]\n"
    "\n"
    "Against a running stand-in on 127.0.0.1:N (CA certificate FILE, service key KEY, process PID,\n"
    "a signed-in agent M/T and one of their shops ID): keeps --idle kept-alive (default 1000),\n"
    "--slow slow-header (200) and --silent never-TLS (200) connections open, times --requests\n"
    "normal requests (1000) on fresh connections and on one kept-alive connection, then sends\n"
    "--burst (64) bodies of 9 MB with a wrong key and as uploads, sampling the stand-in's memory.\n";

struct Settings {
    int port = 0;
    std::string ca, key, memid, token, shop;
    int pid = 0;
    int idle = 1000, slow = 200, silent = 200, requests = 1000, burst = 64;
};

std::optional<Settings> parse(int argc, char** argv, std::string& error) {
    Settings s;
    std::map<std::string, std::string*> texts{{"--ca", &s.ca}, {"--key", &s.key}, {"--memid", &s.memid},
                                              {"--token", &s.token}, {"--shop", &s.shop}};
    std::map<std::string, int*> numbers{{"--port", &s.port},     {"--pid", &s.pid},       {"--idle", &s.idle},
                                        {"--slow", &s.slow},     {"--silent", &s.silent}, {"--requests", &s.requests},
                                        {"--burst", &s.burst}};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool known = texts.count(arg) > 0 || numbers.count(arg) > 0;
        error = known ? bench::optionError(arg, i + 1 < argc, {arg}) : "unknown option " + arg;
        if (!error.empty()) return std::nullopt;
        const std::string value = argv[++i];
        if (auto text = texts.find(arg); text != texts.end()) {
            *text->second = value;
        } else if (auto number = numbers.find(arg); number != numbers.end()) {
            auto [end, rc] = std::from_chars(value.data(), value.data() + value.size(), *number->second);
            if (rc != std::errc{} || end != value.data() + value.size() || *number->second < 0) {
                error = arg + " takes a whole number";
                return std::nullopt;
            }
        } else {
            error = "unknown argument " + arg;
            return std::nullopt;
        }
    }
    if (s.port == 0 || s.pid == 0 || s.ca.empty() || s.key.empty() || s.memid.empty() || s.token.empty() ||
        s.shop.empty()) {
        error = "--port, --pid, --ca, --key, --memid, --token and --shop are needed";
        return std::nullopt;
    }
    return s;
}

// Resident memory of the stand-in in KiB ("VmRSS" or "VmHWM" of /proc/PID/status).
long memory_kib(int pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}

struct Crowd {
    int open = 0;
    int dropped = 0;
};

class Attack {
public:
    Attack(net::io_context& io, const Settings& settings) : io_(io), settings_(settings), tls_(ssl::context::tls_client) {
        tls_.load_verify_file(settings.ca);
        tls_.set_verify_mode(ssl::verify_peer);
        endpoint_ = tcp::endpoint(net::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(settings.port));
    }

    net::awaitable<void> run() {
        for (int i = 0; i < settings_.idle; ++i) net::co_spawn(io_, keep(idle_, &Attack::idle_member), net::detached);
        for (int i = 0; i < settings_.slow; ++i) net::co_spawn(io_, keep(slow_, &Attack::slow_member), net::detached);
        for (int i = 0; i < settings_.silent; ++i)
            net::co_spawn(io_, keep(silent_, &Attack::silent_member), net::detached);
        net::co_spawn(io_, sample_memory(), net::detached);

        const auto until = Clock::now() + 60s;
        while (Clock::now() < until &&
               (idle_.open < settings_.idle || slow_.open < settings_.slow || silent_.open < settings_.silent))
            co_await pause(100ms);
        std::printf("stand-in memory with the crowds open: %.1f MB\n", memory_kib(settings_.pid, "VmRSS") / 1024.0);
        print_crowds("crowds open before timing");

        co_await time_requests(true);
        co_await time_requests(false);
        print_crowds("crowds open after timing");

        co_await burst(false);
        co_await burst(true);
        std::printf("stand-in peak memory over the whole run (VmHWM): %.1f MB\n",
                    memory_kib(settings_.pid, "VmHWM") / 1024.0);
        done_ = true;
        io_.stop();
    }

private:
    using Tls = ssl::stream<tcp::socket>;
    using Member = net::awaitable<void> (Attack::*)(Crowd&);

    net::awaitable<void> pause(Clock::duration d) {
        net::steady_timer timer(io_);
        timer.expires_after(d);
        co_await timer.async_wait(net::use_awaitable);
    }

    // One member of a crowd, made anew each time the stand-in drops it.
    net::awaitable<void> keep(Crowd& crowd, Member member) {
        while (!done_) {
            try {
                co_await (this->*member)(crowd);
            } catch (const std::exception&) {
            }
            ++crowd.dropped;
            co_await pause(20ms);
        }
    }

    net::awaitable<std::unique_ptr<Tls>> connect_tls() {
        auto stream = std::make_unique<Tls>(io_, tls_);
        co_await stream->next_layer().async_connect(endpoint_, net::use_awaitable);
        stream->next_layer().set_option(tcp::no_delay(true));
        SSL_set_tlsext_host_name(stream->native_handle(), "localhost");
        stream->set_verify_callback(ssl::host_name_verification("localhost"));
        co_await stream->async_handshake(ssl::stream_base::client, net::use_awaitable);
        co_return stream;
    }

    // Holds `crowd.open` up while alive.
    struct Counted {
        Crowd& crowd;
        explicit Counted(Crowd& c) : crowd(c) { ++crowd.open; }
        ~Counted() { --crowd.open; }
    };

    net::awaitable<void> idle_member(Crowd& crowd) {
        auto stream = co_await connect_tls();
        http::request<http::empty_body> request{http::verb::get, "/pictures/none.png", 11};
        request.set(http::field::host, "localhost");
        co_await http::async_write(*stream, request, net::use_awaitable);
        boost::beast::flat_buffer buffer;
        http::response<http::string_body> response;
        co_await http::async_read(*stream, buffer, response, net::use_awaitable);
        Counted counted(crowd);
        // Waits for the stand-in to end the connection (its idle time-out).
        char byte;
        co_await stream->async_read_some(net::buffer(&byte, 1), net::use_awaitable);
    }

    net::awaitable<void> slow_member(Crowd& crowd) {
        auto stream = co_await connect_tls();
        Counted counted(crowd);
        const std::string head = "GET /pictures/none.png HTTP/1.1\r\nHost: localhost\r\nX-Padding: " +
                                 std::string(4000, 'a') + "\r\n\r\n";
        for (char c : head) {
            co_await net::async_write(*stream, net::buffer(&c, 1), net::use_awaitable);
            co_await pause(1s);
        }
    }

    net::awaitable<void> silent_member(Crowd& crowd) {
        tcp::socket socket(io_);
        co_await socket.async_connect(endpoint_, net::use_awaitable);
        Counted counted(crowd);
        char byte;
        co_await socket.async_read_some(net::buffer(&byte, 1), net::use_awaitable);
    }

    http::request<http::string_body> shop_list_request() {
        http::request<http::string_body> request{http::verb::post, "/apis/v1.0.3/myshoplist", 11};
        request.set(http::field::host, "localhost");
        request.set(http::field::authorization, settings_.key);
        request.set(http::field::content_type, "application/x-www-form-urlencoded");
        request.body() = "{\"memid\":\"" + settings_.memid + "\",\"token\":\"" + settings_.token + "\"}";
        request.prepare_payload();
        return request;
    }

    net::awaitable<void> time_requests(bool fresh_connections) {
        std::vector<double> millis;
        int failed = 0;
        std::unique_ptr<Tls> kept;
        for (int i = 0; i < settings_.requests; ++i) {
            const auto start = Clock::now();
            try {
                if (fresh_connections || !kept) kept = co_await connect_tls();
                auto request = shop_list_request();
                co_await http::async_write(*kept, request, net::use_awaitable);
                boost::beast::flat_buffer buffer;
                http::response<http::string_body> response;
                co_await http::async_read(*kept, buffer, response, net::use_awaitable);
                if (response.result_int() != 200 || response.body().find("\"returnCode\":\"0000\"") == std::string::npos)
                    ++failed;
                else
                    millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            } catch (const std::exception&) {
                ++failed;
                kept.reset();
            }
            if (fresh_connections) kept.reset();
        }
        std::sort(millis.begin(), millis.end());
        auto at = [&](double share) {
            return millis.empty() ? -1.0 : millis[std::min(millis.size() - 1, static_cast<std::size_t>(share * millis.size()))];
        };
        std::printf("%d normal requests (myshoplist), %s: p50 %.2f ms, p99 %.2f ms, max %.2f ms, failed %d\n",
                    settings_.requests, fresh_connections ? "each on a fresh TLS connection" : "on one kept-alive connection",
                    at(0.50), at(0.99), millis.empty() ? -1.0 : millis.back(), failed);
    }

    // `burst` connections at once, each announcing and sending a 9 MB body (an 8 MB picture
    // in its form for an upload).
    net::awaitable<void> burst(bool as_upload) {
        const std::size_t bytes = 9 * 1024 * 1024;
        auto body = std::make_shared<std::string>(bytes, 'x');
        std::map<std::string, int> outcomes;
        int finished = 0;
        const long before = memory_kib(settings_.pid, "VmRSS");
        burst_peak_kib_ = before;
        for (int i = 0; i < settings_.burst; ++i)
            net::co_spawn(io_, send_body(as_upload, body, outcomes, finished), net::detached);
        while (finished < settings_.burst) co_await pause(20ms);
        std::string summary;
        for (const auto& [outcome, count] : outcomes) summary += " " + outcome + " ×" + std::to_string(count);
        std::printf("burst of %d %s: stand-in memory %.1f MB before, peak %.1f MB (sampled every 5 ms); "
                    "answers:%s\n",
                    settings_.burst, as_upload ? "8 MB uploads with the right key" : "9 MB bodies with a wrong key",
                    before / 1024.0, burst_peak_kib_ / 1024.0, summary.c_str());
    }

    net::awaitable<void> send_body(bool as_upload, std::shared_ptr<std::string> body, std::map<std::string, int>& outcomes,
                                   int& finished) {
        std::string outcome;
        try {
            auto stream = co_await connect_tls();
            const std::string boundary = "attackboundary";
            const std::string lead = "--" + boundary +
                                     "\r\nContent-Disposition: form-data; name=\"fileUpload\"; filename=\"myfile.jpg\"\r\n"
                                     "Content-Type: image/jpeg\r\n\r\n\x89PNG\r\n\x1a\n";
            const std::string tail = "\r\n--" + boundary + "--\r\n";
            std::string head = std::string("POST /apis/v1.0.3/") + (as_upload ? "uploadpict" : "editshop") +
                               " HTTP/1.1\r\nHost: localhost\r\nAuthorization: " +
                               (as_upload ? settings_.key : std::string("wrong-key")) + "\r\n";
            const std::size_t length = as_upload ? lead.size() + kPictureBytes + tail.size() : body->size();
            if (as_upload)
                head += "Module: 02\r\nShopid: " + settings_.shop + "\r\nContent-Type: multipart/form-data; boundary=" +
                        boundary + "\r\n";
            head += "Content-Length: " + std::to_string(length) + "\r\n\r\n";
            co_await net::async_write(*stream, net::buffer(head), net::use_awaitable);
            // The body goes out while the answer is awaited, as a client that does not wait would send it.
            net::co_spawn(io_, write_body(*stream, as_upload, body, lead, tail), net::detached);
            boost::beast::flat_buffer buffer;
            http::response<http::string_body> response;
            co_await http::async_read(*stream, buffer, response, net::use_awaitable);
            const auto code_at = response.body().find("\"returnCode\":\"");
            outcome = std::to_string(response.result_int()) +
                      (code_at == std::string::npos ? "" : "/" + response.body().substr(code_at + 14, 4));
            stream->next_layer().close();
            co_await pause(100ms);  // the body writer sees the close and ends
        } catch (const std::exception&) {
            outcome = "no answer";
        }
        ++outcomes[outcome];
        ++finished;
    }

    net::awaitable<void> write_body(Tls& stream, bool as_upload, std::shared_ptr<std::string> body, std::string lead,
                                    std::string tail) {
        try {
            if (as_upload) co_await net::async_write(stream, net::buffer(lead), net::use_awaitable);
            const std::size_t size = as_upload ? kPictureBytes : body->size();
            co_await net::async_write(stream, net::buffer(body->data(), size), net::use_awaitable);
            if (as_upload) co_await net::async_write(stream, net::buffer(tail), net::use_awaitable);
        } catch (const std::exception&) {
        }
    }

    net::awaitable<void> sample_memory() {
        while (!done_) {
            burst_peak_kib_ = std::max(burst_peak_kib_, memory_kib(settings_.pid, "VmRSS"));
            co_await pause(5ms);
        }
    }

    void print_crowds(const char* when) {
        std::printf("%s: kept-alive %d/%d, slow-header %d/%d, never-TLS %d/%d (dropped and made anew so far: %d, %d, %d)\n",
                    when, idle_.open, settings_.idle, slow_.open, settings_.slow, silent_.open, settings_.silent,
                    idle_.dropped, slow_.dropped, silent_.dropped);
        std::fflush(stdout);
    }

    net::io_context& io_;
    const Settings& settings_;
    ssl::context tls_;
    tcp::endpoint endpoint_;
    Crowd idle_, slow_, silent_;
    bool done_ = false;
    long burst_peak_kib_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    std::string error;
    auto settings = parse(argc, argv, error);
    if (!settings) {
        std::fprintf(stderr, "orvani-bench-standin-attack: %s\n\n%s", error.c_str(), kUsage);
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    net::io_context io(1);
    Attack attack(io, *settings);
    net::co_spawn(io, attack.run(), [](std::exception_ptr failure) {
        if (!failure) return;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "orvani-bench-standin-attack: %s\n", e.what());
            std::exit(1);
        }
    });
    io.run();
    return 0;
}
