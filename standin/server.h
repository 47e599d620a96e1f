// The stand-in service: the data folder (SQLite file, pictures, certificates), the HTTPS
// server on 127.0.0.1 and the routing of requests to the operations.
//
// Routes: POST /apis/<version>/<operation> (JSON body whatever the content type, and
// uploadpict as a multipart form), every POST with the service key in "Authorization";
// GET /pictures/<name> and GET /tiles/<z>/<x>/<y>.png (tiles.h) without a key; with a web
// folder, every other GET outside /apis/ is a file of the app built for the browser
// (web_files.h). Everything else is answered 404 with a refusal envelope. The key, the path and the announced size are checked
// on the head alone: a refused request's body is never read.
// Usage: open, bind, start; stop ends serving and may be called once.
#pragma once

#include "certs.h"
#include "http_server.h"
#include "log.h"
#include "operations.h"
#include "pictures.h"
#include "store.h"
#include "tiles.h"
#include "web_files.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace standin {

// "/apis/<version>/": the path of every operation is this followed by the operation's name.
const std::string& operation_prefix();

// The largest body of a JSON operation and of a picture upload (the picture with its form).
inline constexpr std::size_t kMaxJsonBytes = 1024 * 1024;
inline constexpr std::size_t kMaxBodyBytes = kMaxPictureBytes + 1024 * 1024;

struct ServerSettings {
    std::filesystem::path data_dir = "standin-data";
    // Where the certificates live; the data folder when empty. Kept apart, the CA that clients
    // trust outlives a data folder that is made afresh.
    std::filesystem::path certs_dir;
    std::string service_key;
    // The built web app's folder, served on the same address; empty for none.
    std::filesystem::path web_dir;
    // The IPv4 address to listen on; the server certificate names it too.
    std::string address = "127.0.0.1";
    Clock clock = [] { return std::chrono::system_clock::now(); };
    // Where log lines go; standard error when unset.
    Log::Sink log_sink;
    // Threads that run the operations; connections are held by `io_threads` alone.
    std::size_t threads = 4;
    std::size_t io_threads = 4;
    HttpLimits limits;
};

class Server : private HttpService {
public:
    // Makes the data folder, opens the database and makes or reuses the certificates.
    static std::unique_ptr<Server> open(ServerSettings settings, std::string& error);
    ~Server() override;

    // Binds the settings' address and `port` (0 picks a free port): the port, or nothing with
    // `error` set.
    std::optional<int> bind(int port, std::string& error);
    // Serves on threads of its own; returns once connections are being accepted.
    bool start();
    // Stops serving and waits until the serving threads have ended.
    void stop();

    Store& store() { return *store_; }
    Pictures& pictures() { return pictures_; }
    Log& log() { return log_; }
    const CertificateFiles& certificates() const { return certificates_; }

    // The service as the HTTP layer sees it (the fuzz target drives it without TLS).
    HttpService& service() { return *this; }

private:
    Server(ServerSettings settings, std::unique_ptr<Store> store, CertificateFiles certificates);

    HeadVerdict on_head(const RequestHead& head, const std::string& client) override;
    HttpReply on_request(const HttpRequest& request, const std::string& client) override;
    HttpReply on_transport_refusal(unsigned status, const RequestHead* head, const std::string& client) override;

    HttpReply post(const HttpRequest& request, const std::string& client);
    Reply run_operation(const OperationEntry& entry, const std::string& body, const std::string& client);
    std::optional<Reply> refuse_unless_signed_in(Fields& in, const std::string& client, std::int64_t& agent_id);
    HttpReply get_picture(std::string_view name);
    HttpReply get_tile(std::string_view path);
    HttpReply logged(const RequestHead& head, HttpReply reply);

    ServerSettings settings_;
    std::unique_ptr<Store> store_;
    CertificateFiles certificates_;
    Pictures pictures_;
    Log log_;
    Context context_;
    Tiles tiles_;
    std::optional<WebFiles> web_;
    std::unordered_map<std::string, OperationEntry> operations_;
    std::unique_ptr<HttpServer> http_;
};

}  // namespace standin
