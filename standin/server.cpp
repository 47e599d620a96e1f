#include "server.h"

#include "auth.h"
#include "schema.h"
#include "uploads.h"

#include <httplib.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>

namespace standin {

namespace {

constexpr const char* kJson = "application/json; charset=utf-8";

void send(httplib::Response& response, const Reply& reply) { response.set_content(envelope_text(reply), kJson); }

// The returnCode of an envelope written by `envelope_text` (its first member), for the log.
std::string_view return_code(const std::string& body) {
    constexpr std::string_view lead = "{\"returnCode\":\"";
    if (body.size() < lead.size() + 4 || body.compare(0, lead.size(), lead) != 0) return "-";
    return std::string_view(body).substr(lead.size(), 4);
}

// Only SO_REUSEADDR: httplib's default adds SO_REUSEPORT, which would let a second stand-in
// bind a port that is already taken instead of failing.
void socket_options(socket_t socket) {
    int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

}  // namespace

const std::string& operation_prefix() {
    static const std::string prefix = std::string("/apis/") + ORVANI_STANDIN_API_VERSION + "/";
    return prefix;
}

std::unique_ptr<Server> Server::open(ServerSettings settings, std::string& error) {
    std::error_code fs_error;
    const bool made = std::filesystem::create_directories(settings.data_dir, fs_error);
    if (fs_error) {
        error = "cannot make the data folder " + settings.data_dir.string() + ": " + fs_error.message();
        return nullptr;
    }
    // A folder made here holds the database and the private keys: the owner's only. A folder
    // that was there already keeps its permissions (it may be the working directory).
    if (made) ::chmod(settings.data_dir.c_str(), 0700);
    std::filesystem::create_directories(settings.data_dir / "pictures", fs_error);

    auto store = Store::open(settings.data_dir / "standin.sqlite", error);
    if (!store) return nullptr;
    try {
        store->transaction([](Db& db) { prepare_schema(db); });
    } catch (const StoreError& e) {
        error = std::string("cannot prepare the database: ") + e.what();
        return nullptr;
    }
    const auto certs_dir = settings.certs_dir.empty() ? settings.data_dir : settings.certs_dir;
    if (certs_dir != settings.data_dir && std::filesystem::create_directories(certs_dir, fs_error))
        ::chmod(certs_dir.c_str(), 0700);
    auto certificates = ensure_certificates(certs_dir, error);
    if (!certificates) return nullptr;

    std::unique_ptr<Server> server(new Server(std::move(settings), std::move(store), *certificates));
    if (!server->http_->is_valid()) {
        error = "cannot load the server certificate " + certificates->server_certificate.string();
        return nullptr;
    }
    server->route();
    return server;
}

Server::Server(ServerSettings settings, std::unique_ptr<Store> store, CertificateFiles certificates)
    : settings_(std::move(settings)),
      store_(std::move(store)),
      certificates_(std::move(certificates)),
      pictures_(settings_.data_dir / "pictures"),
      log_(settings_.log_sink ? Log(settings_.log_sink) : Log()),
      context_{*store_, pictures_, log_, settings_.clock},
      http_(std::make_unique<httplib::SSLServer>(certificates_.server_certificate.c_str(),
                                                 certificates_.server_key.c_str())) {
    for (auto operations : {member_operations(), registration_operations(), shop_operations(), list_operations(),
                            album_operations(), income_operations()})
        for (const OperationEntry& entry : operations) operations_.emplace(std::string(entry.name), entry);
}

Server::~Server() { stop(); }

void Server::route() {
    const std::size_t threads = settings_.threads;
    http_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    http_->set_socket_options(socket_options);
    // Headers and body go out in separate writes; without this, Nagle's algorithm and the
    // peer's delayed ACK hold every reply back by about 40 ms.
    http_->set_tcp_nodelay(true);
    http_->set_payload_max_length(kMaxBodyBytes);
    http_->set_keep_alive_max_count(100000);
    http_->set_keep_alive_timeout(3);

    // Bodies are read by the handler itself: httplib's own reading refuses bodies labelled
    // "application/x-www-form-urlencoded" beyond 8 KB, and the app labels its JSON so.
    http_->Post(".*", httplib::Server::HandlerWithContentReader(
                          [this](const httplib::Request& request, httplib::Response& response,
                                 const httplib::ContentReader& reader) { post(request, response, reader); }));
    http_->Get("/pictures/(.*)",
               [this](const httplib::Request& request, httplib::Response& response) { get_picture(request, response); });
    // Answers that httplib makes itself (no route, body too large, ...) get an envelope too.
    http_->set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& response) {
        if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        send(response, refuse(response.status == 413 ? Refusal::BodyTooLarge : Refusal::UnknownOperation));
        return httplib::Server::HandlerResponse::Handled;
    }));
    http_->set_exception_handler([this](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        log_.line("internal error while answering a request");
        response.status = 500;
        send(response, refuse(Refusal::InternalError));
    });
    http_->set_logger(
        [this](const httplib::Request& request, const httplib::Response& response) { write_log(request, response); });
}

std::optional<int> Server::bind(int port, std::string& error) {
    const std::string host = "127.0.0.1";
    errno = 0;
    int bound = port == 0 ? http_->bind_to_any_port(host) : (http_->bind_to_port(host, port) ? port : -1);
    if (bound <= 0) {
        const int reason = errno;
        error = "cannot listen on " + host + ":" + std::to_string(port) + ": " +
                (reason == EADDRINUSE ? std::string("the port is already in use")
                 : reason != 0        ? std::string(std::strerror(reason))
                                      : std::string("bind failed"));
        return std::nullopt;
    }
    pictures_.set_base_url("https://localhost:" + std::to_string(bound) + "/pictures/");
    return bound;
}

bool Server::start() {
    auto ended = std::make_shared<std::atomic<bool>>(false);
    serving_ = std::thread([this, ended] {
        http_->listen_after_bind();
        *ended = true;
    });
    while (!http_->is_running() && !*ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return !*ended;
}

void Server::stop() {
    if (!serving_.joinable()) return;
    http_->stop();
    serving_.join();
}

void Server::post(const httplib::Request& request, httplib::Response& response, const httplib::ContentReader& reader) {
    // The whole body is read (up to the payload limit) before anything is answered, so that a
    // kept-alive connection never holds an unread rest.
    std::string body;
    Upload upload;
    upload.multipart = request.is_multipart_form_data();
    const bool read = upload.multipart
        ? reader(
              [&](const httplib::MultipartFormData& part) {
                  upload.parts.push_back({part.name, part.filename, {}});
                  return true;
              },
              [&](const char* data, std::size_t size) {
                  if (!upload.parts.empty()) upload.parts.back().content.append(data, size);
                  return true;
              })
        : reader([&](const char* data, std::size_t size) {
              body.append(data, size);
              return true;
          });
    if (!read) {
        // httplib has set 413 for a body over the limit; anything else is a broken request.
        if (response.status < 400) response.status = 400;
        return;
    }
    if (!key_matches(request.get_header_value("Authorization"), settings_.service_key))
        return send(response, refuse(Refusal::WrongServiceKey));

    const std::string& prefix = operation_prefix();
    const bool under_prefix = request.path.compare(0, prefix.size(), prefix) == 0;
    const std::string name = under_prefix ? request.path.substr(prefix.size()) : std::string();
    try {
        if (name == "uploadpict") {
            upload.module = request.get_header_value("Module");
            upload.shop_id = request.get_header_value("Shopid");
            return send(response, uploadpict(context_, upload));
        }
        auto found = operations_.find(name);
        if (found == operations_.end()) {
            response.status = 404;
            return send(response, refuse(Refusal::UnknownOperation));
        }
        send(response, run_operation(found->second, body));
    } catch (const std::exception& e) {
        log_.line("internal error in " + printable(name) + ": " + e.what());
        response.status = 500;
        send(response, refuse(Refusal::InternalError));
    }
}

Reply Server::run_operation(const OperationEntry& entry, const std::string& body) {
    // The app labels the body "application/x-www-form-urlencoded" although it is JSON, so the
    // content type is not looked at.
    auto object = parse_object(body);
    if (!object) return refuse(Refusal::BodyNotJson);
    Fields in(*object);
    Call call{in};
    if (entry.sign_in == SignIn::Needed)
        if (auto refusal = refuse_unless_signed_in(in, call.agent_id)) return *refusal;
    return entry.run(context_, call);
}

std::optional<Reply> Server::refuse_unless_signed_in(Fields& in, std::int64_t& agent_id) {
    auto memid = in.integer("memid");
    auto token = in.nonempty_text("token");
    if (auto problem = in.problem()) return problem;
    // Only token hashes are stored; looking one up by its hash tells nothing about other tokens.
    std::int64_t owner = 0;
    store_->transaction([&](Db& db) {
        db.first("SELECT agent_id FROM tokens WHERE token_hash = ?1", {sha256_hex(*token)},
                 [&](const Row& row) { owner = row.integer(0); });
    });
    if (owner == 0 || owner != *memid) return refuse(Refusal::WrongToken);
    agent_id = owner;
    return std::nullopt;
}

void Server::get_picture(const httplib::Request& request, httplib::Response& response) {
    const std::string name = request.matches.size() > 1 ? request.matches[1].str() : std::string();
    if (!valid_picture_name(name)) {
        response.status = 400;
        return send(response, refuse(Refusal::BadPictureName));
    }
    auto bytes = pictures_.read(name);
    if (!bytes) {
        response.status = 404;
        return send(response, refuse(Refusal::UnknownPicture));
    }
    const char* type = picture_kind(*bytes) == PictureKind::Png ? "image/png" : "image/jpeg";
    response.set_content(std::move(*bytes), type);
}

void Server::write_log(const httplib::Request& request, const httplib::Response& response) {
    const bool envelope = response.get_header_value("Content-Type") == kJson;
    log_.line(request.method + " " + printable(request.path) + " " + std::to_string(response.status) + " " +
              std::string(envelope ? return_code(response.body) : "-"));
}

}  // namespace standin
