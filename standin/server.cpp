#include "server.h"

#include "auth.h"
#include "schema.h"
#include "uploads.h"

#include <sys/stat.h>

namespace standin {

namespace {

namespace http = boost::beast::http;

constexpr const char* kJson = "application/json; charset=utf-8";

// The status defaults to 200 because a refusal is told by the envelope's code: a wrong service
// key, for one, is answered with HTTP 200.
HttpReply envelope(const Reply& reply, unsigned status = 200) { return HttpReply{status, kJson, envelope_text(reply)}; }

// The returnCode of an envelope written by `envelope_text` (its first member), for the log.
std::string_view return_code(const HttpReply& reply) {
    constexpr std::string_view lead = "{\"returnCode\":\"";
    const std::string& body = reply.body;
    // The lead is 15 bytes long, so a body under 19 bytes cannot hold the four-character code. The
    // view returned points into reply.body and must be used before the reply is moved.
    if (reply.content_type != kJson || body.size() < lead.size() + 4 || body.compare(0, lead.size(), lead) != 0)
        return "-";
    return std::string_view(body).substr(lead.size(), 4);
}

// The path of a request target, without its query.
std::string_view path_of(std::string_view target) { return target.substr(0, target.find('?')); }

// The operation a POST path names: "" when it is not under the operation prefix.
std::string_view operation_of(std::string_view path) {
    const std::string& prefix = operation_prefix();
    // A path shorter than the prefix also compares unequal, so substr below never starts past the
    // end.
    if (path.compare(0, prefix.size(), prefix) != 0) return {};
    return path.substr(prefix.size());
}

constexpr std::string_view kPictures = "/pictures/";
constexpr std::string_view kTiles = "/tiles/";

bool starts_with(std::string_view text, std::string_view lead) { return text.compare(0, lead.size(), lead) == 0; }

constexpr std::string_view kApis = "/apis/";

}  // namespace

const std::string& operation_prefix() {
    static const std::string prefix = std::string("/apis/") + ORVANI_STANDIN_API_VERSION + "/";
    return prefix;
}

std::unique_ptr<Server> Server::open(ServerSettings settings, std::string& error) {
    std::error_code fs_error;
    std::filesystem::create_directories(settings.data_dir, fs_error);
    if (fs_error) {
        error = "cannot make the data folder " + settings.data_dir.string() + ": " + fs_error.message();
        return nullptr;
    }
    // The folder holds the database, the pictures and the private keys: the owner's only,
    // also when it was there already (made by a script with the usual 0755, say).
    ::chmod(settings.data_dir.c_str(), 0700);
    const auto pictures = settings.data_dir / "pictures";
    std::filesystem::create_directories(pictures, fs_error);
    ::chmod(pictures.c_str(), 0700);
    for (const auto& entry : std::filesystem::directory_iterator(pictures, fs_error))
        if (entry.is_regular_file(fs_error)) ::chmod(entry.path().c_str(), 0600);

    auto store = Store::open(settings.data_dir / "standin.sqlite", error);
    if (!store) return nullptr;
    try {
        store->transaction([](Db& db) { prepare_schema(db); });
    } catch (const StoreError& e) {
        error = std::string("cannot prepare the database: ") + e.what();
        return nullptr;
    }
    const auto certs_dir = settings.certs_dir.empty() ? settings.data_dir : settings.certs_dir;
    if (certs_dir != settings.data_dir) {
        std::filesystem::create_directories(certs_dir, fs_error);
        ::chmod(certs_dir.c_str(), 0700);
    }
    auto certificates = ensure_certificates(certs_dir, error, settings.address);
    if (!certificates) return nullptr;
    std::optional<WebFiles> web;
    if (!settings.web_dir.empty() && !(web = WebFiles::open(settings.web_dir, error))) return nullptr;

    std::unique_ptr<Server> server(new Server(std::move(settings), std::move(store), *certificates));
    server->web_ = std::move(web);
    HttpServerSettings http_settings{server->certificates_.server_certificate, server->certificates_.server_key,
                                     server->settings_.limits, server->settings_.io_threads, server->settings_.threads};
    http_settings.address = server->settings_.address;
    server->http_ = HttpServer::open(*server, http_settings, error);
    if (!server->http_) return nullptr;
    return server;
}

// Members are initialised in the order the class declares them, so context_ must stay declared
// after the store, pictures, log and settings it is built from. The initialisers read settings_,
// as the parameter is already emptied. For a name listed twice, emplace keeps the first entry.
Server::Server(ServerSettings settings, std::unique_ptr<Store> store, CertificateFiles certificates)
    : settings_(std::move(settings)),
      store_(std::move(store)),
      certificates_(std::move(certificates)),
      pictures_(settings_.data_dir / "pictures"),
      log_(settings_.log_sink ? Log(settings_.log_sink) : Log()),
      context_{*store_, pictures_, log_, settings_.clock} {
    for (auto operations : {member_operations(), registration_operations(), shop_operations(), list_operations(),
                            album_operations(), income_operations()})
        for (const OperationEntry& entry : operations) operations_.emplace(std::string(entry.name), entry);
}

// Serving has to end before the members are destroyed, because the serving threads use them.
Server::~Server() { stop(); }

std::optional<int> Server::bind(int port, std::string& error) {
    auto bound = http_->bind(port, error);
    // Picture addresses name the host the clients reach: localhost on loopback, else the address.
    const std::string host = settings_.address == "127.0.0.1" ? "localhost" : settings_.address;
    if (bound) pictures_.set_base_url("https://" + host + ":" + std::to_string(*bound) + "/pictures/");
    return bound;
}

bool Server::start() {
    http_->start();
    return true;
}

void Server::stop() {
    if (http_) http_->stop();
}

HeadVerdict Server::on_head(const RequestHead& head, const std::string&) {
    const std::string_view path = path_of(head.target());
    if (head.method() == http::verb::get) {
        if (starts_with(path, kPictures) || starts_with(path, kTiles)) return {};
        if (web_ && !starts_with(path, kApis)) return {};
        return {logged(head, envelope(refuse(Refusal::UnknownOperation), 404))};
    }
    // HEAD, as any web server answers it, for the app's files alone.
    if (head.method() == http::verb::head && web_ && !starts_with(path, kApis) && !starts_with(path, kPictures) &&
        !starts_with(path, kTiles))
        return {};
    if (head.method() != http::verb::post) return {logged(head, envelope(refuse(Refusal::UnknownOperation), 404))};
    // The key first: without it nothing about the service is told, not even which paths exist.
    if (!key_matches(head[http::field::authorization], settings_.service_key))
        return {logged(head, envelope(refuse(Refusal::WrongServiceKey)))};
    const std::string_view name = operation_of(path);
    // An upload is decoded whole, the costliest work there is: it runs apart from the rest.
    if (name == "uploadpict") return {std::nullopt, kMaxBodyBytes, true};
    if (operations_.find(std::string(name)) == operations_.end())
        return {logged(head, envelope(refuse(Refusal::UnknownOperation), 404))};
    return {std::nullopt, kMaxJsonBytes};
}

// The head is null when the refusal came before a request head was available; the log line then
// has dashes for method and path.
HttpReply Server::on_transport_refusal(unsigned status, const RequestHead* head, const std::string&) {
    const Refusal refusal = status == 413 ? Refusal::BodyTooLarge
                            : status == 503 ? Refusal::ServerBusy
                                            : Refusal::UnknownOperation;
    HttpReply reply = envelope(refuse(refusal), status);
    if (head) return logged(*head, std::move(reply));
    log_.line("- - " + std::to_string(status) + " " + std::string(return_code(reply)));
    return reply;
}

HttpReply Server::on_request(const HttpRequest& request, const std::string& client) {
    const std::string_view path = path_of(request.target());
    HttpReply reply;
    try {
        if (request.method() == http::verb::post) reply = post(request, client);
        else if (starts_with(path, kTiles)) reply = get_tile(path.substr(kTiles.size()));
        else if (web_ && !starts_with(path, kPictures))
            reply = web_->get(path, request[http::field::if_none_match], request.method() == http::verb::head);
        else reply = get_picture(path.substr(kPictures.size()));
    } catch (const std::exception& e) {
        log_.line("internal error in " + printable(path) + ": " + e.what());
        reply = envelope(refuse(Refusal::InternalError), 500);
    }
    return logged(request.base(), std::move(reply));
}

HttpReply Server::post(const HttpRequest& request, const std::string& client) {
    const std::string_view name = operation_of(path_of(request.target()));
    if (name == "uploadpict") {
        Upload upload;
        upload.module = std::string(request["Module"]);
        upload.shop_id = std::string(request["Shopid"]);
        if (auto boundary = form_boundary(request[http::field::content_type])) {
            if (auto parts = parse_form(request.body(), *boundary)) {
                upload.multipart = true;
                upload.parts = std::move(*parts);
            }
        }
        upload.client = client;
        return envelope(uploadpict(context_, upload));
    }
    auto found = operations_.find(std::string(name));
    if (found == operations_.end()) return envelope(refuse(Refusal::UnknownOperation), 404);
    return envelope(run_operation(found->second, request.body(), client));
}

Reply Server::run_operation(const OperationEntry& entry, const std::string& body, const std::string& client) {
    // The app labels the body "application/x-www-form-urlencoded" although it is JSON, so the
    // content type is not looked at.
    auto object = parse_object(body);
    if (!object) return refuse(Refusal::BodyNotJson);
    Fields in(*object);
    Call call{in, 0, client};
    if (entry.sign_in == SignIn::Needed)
        if (auto refusal = refuse_unless_signed_in(in, client, call.agent_id)) return *refusal;
    return entry.run(context_, call);
}

std::optional<Reply> Server::refuse_unless_signed_in(Fields& in, const std::string& client, std::int64_t& agent_id) {
    auto memid = in.integer("memid");
    auto token = in.nonempty_text("token");
    if (auto problem = in.problem()) return problem;
    // Only token hashes are stored; looking one up by its hash tells nothing about other tokens.
    std::int64_t owner = 0;
    store_->transaction([&](Db& db) {
        db.first("SELECT agent_id FROM tokens WHERE token_hash = ?1", {sha256_hex(*token)},
                 [&](const Row& row) { owner = row.integer(0); });
        if (owner != 0 && owner == *memid) note_signed_in_from(db, owner, client, context_.now());
    });
    if (owner == 0 || owner != *memid) return refuse(Refusal::WrongToken);
    agent_id = owner;
    return std::nullopt;
}

HttpReply Server::get_picture(std::string_view name) {
    if (!valid_picture_name(name)) return envelope(refuse(Refusal::BadPictureName), 400);
    auto bytes = pictures_.read(name);
    if (!bytes) return envelope(refuse(Refusal::UnknownPicture), 404);
    // The type is judged from the bytes, not the name, and must be found before they are moved
    // into the reply.
    const char* type = picture_kind(*bytes) == PictureKind::Png ? "image/png" : "image/jpeg";
    return HttpReply{200, type, std::move(*bytes), {{"X-Content-Type-Options", "nosniff"}}};
}

HttpReply Server::get_tile(std::string_view path) {
    auto png = tiles_.png(path);
    if (!png) return envelope(refuse(Refusal::UnknownTile), 404);
    // Clients may keep a tile for 86400 seconds, which is one day.
    return HttpReply{200, "image/png", std::move(*png), {{"Cache-Control", "public, max-age=86400"}}};
}

// The query is left out of the log line. The line is written before the reply is handed back,
// while return_code can still read its body.
HttpReply Server::logged(const RequestHead& head, HttpReply reply) {
    log_.line(std::string(head.method_string()) + " " + printable(path_of(head.target())) + " " +
              std::to_string(reply.status) + " " + std::string(return_code(reply)));
    return reply;
}

}  // namespace standin
