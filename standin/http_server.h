// The HTTPS listener on 127.0.0.1: a few I/O threads run every connection (http_session.h)
// and a small worker pool runs the service's work, so the number of open connections costs
// memory, never threads. Connections beyond the caps (per client address, in all) are closed
// as soon as they are accepted.
//
// Usage: construct, bind, start; stop ends serving (connections are dropped) and is final.
#pragma once

#include "http_service.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace standin {

struct HttpServerSettings {
    std::filesystem::path certificate;
    std::filesystem::path private_key;
    HttpLimits limits;
    std::size_t io_threads = 4;
    // 0: the service's work runs on the I/O threads.
    std::size_t workers = 4;
    // Threads for heavy requests apart from the others; 0: they share the workers.
    std::size_t heavy_workers = 2;
    // The IPv4 address to listen on.
    std::string address = "127.0.0.1";
};

class HttpServer {
public:
    // Loads the certificate and key; nothing, with `error` set, when they do not load.
    static std::unique_ptr<HttpServer> open(HttpService& service, const HttpServerSettings& settings,
                                            std::string& error);
    ~HttpServer();

    // Listens on the settings' address and `port` (0 picks a free port): the port, or nothing
    // with `error` set.
    std::optional<int> bind(int port, std::string& error);
    void start();
    void stop();

private:
    struct State;
    explicit HttpServer(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace standin
