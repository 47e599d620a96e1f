// The stand-in service: the data folder (SQLite file, pictures, certificates), the HTTPS
// server on 127.0.0.1 and the routing of requests to the operations.
//
// Routes: POST /apis/<version>/<operation> (JSON body whatever the content type, and
// uploadpict as a multipart form), every POST with the service key in "Authorization";
// GET /pictures/<name> without a key. Everything else is answered 404 with a refusal
// envelope. Usage: open, bind, start; stop ends serving and may be called once.
#pragma once

#include "certs.h"
#include "log.h"
#include "operations.h"
#include "pictures.h"
#include "store.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>

namespace httplib {
class SSLServer;
class ContentReader;
struct Request;
struct Response;
}  // namespace httplib

namespace standin {

// "/apis/<version>/": the path of every operation is this followed by the operation's name.
const std::string& operation_prefix();

inline constexpr std::size_t kMaxBodyBytes = kMaxPictureBytes + 1024 * 1024;

struct ServerSettings {
    std::filesystem::path data_dir = "standin-data";
    // Where the certificates live; the data folder when empty. Kept apart, the CA that clients
    // trust outlives a data folder that is made afresh.
    std::filesystem::path certs_dir;
    std::string service_key;
    Clock clock = [] { return std::chrono::system_clock::now(); };
    // Where log lines go; standard error when unset.
    Log::Sink log_sink;
    // Worker threads. A kept-alive connection holds a worker, so this is also the number of
    // connections served at once.
    std::size_t threads = 64;
};

class Server {
public:
    // Makes the data folder, opens the database and makes or reuses the certificates.
    static std::unique_ptr<Server> open(ServerSettings settings, std::string& error);
    ~Server();

    // Binds 127.0.0.1:port (0 picks a free port): the port, or nothing with `error` set.
    std::optional<int> bind(int port, std::string& error);
    // Serves on a thread of its own; returns once connections are being accepted.
    bool start();
    // Stops serving and waits until the serving thread has ended.
    void stop();

    Store& store() { return *store_; }
    Pictures& pictures() { return pictures_; }
    Log& log() { return log_; }
    const CertificateFiles& certificates() const { return certificates_; }

private:
    Server(ServerSettings settings, std::unique_ptr<Store> store, CertificateFiles certificates);
    void route();
    void post(const httplib::Request& request, httplib::Response& response, const httplib::ContentReader& reader);
    void get_picture(const httplib::Request& request, httplib::Response& response);
    Reply run_operation(const OperationEntry& entry, const std::string& body);
    std::optional<Reply> refuse_unless_signed_in(Fields& in, std::int64_t& agent_id);
    void write_log(const httplib::Request& request, const httplib::Response& response);

    ServerSettings settings_;
    std::unique_ptr<Store> store_;
    CertificateFiles certificates_;
    Pictures pictures_;
    Log log_;
    Context context_;
    std::unordered_map<std::string, OperationEntry> operations_;
    std::unique_ptr<httplib::SSLServer> http_;
    std::thread serving_;
};

}  // namespace standin
