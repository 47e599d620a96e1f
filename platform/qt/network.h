// HTTP requests and downloads, run by libcurl on a worker thread (curl_worker.h) with the TLS
// settings of tls.h. Every callback reaches the app through `deliver` (the engine driver), later
// and on the event thread, in the order the events happened; a request's `done` exactly once, a
// download's Ended exactly once.
//
// Each request reaches the wire once: it is never resent, whatever the connection does; a
// connection that closes before the reply is a transport failure. A request without a time-out
// of its own fails after the default one, counted from the start to the end of the exchange.
// Logs carry the method and the address only: bodies and headers hold PINs, tokens and the key.
#pragma once

#include "transfers.h"

#include "engine/platform.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace qtplatform {

class CurlWorker;
class TrustedAuthorities;

class Network final : public Transfers {
public:
    static constexpr int kDefaultTimeoutMs = 30'000;

    Network(Deliver deliver, Log log, const QString& extraCaFile, int defaultTimeoutMs = kDefaultTimeoutMs);
    ~Network() override;

    void request(engine::HttpRequest request, std::function<void(const engine::HttpProgress&)> progress,
                 std::function<void(const engine::HttpResponse&)> done) override;
    // GET url into `target` (written under a temporary name, renamed when complete). A download
    // that stalls for the default time-out fails.
    void download(const std::string& url, const std::filesystem::path& target,
                  std::function<void(const engine::DownloadEvent&)> listener) override;

    // Called on the worker thread: runs `event` on the event thread, unless this Network is gone.
    void post(std::function<void(Network&)> event);

private:
    struct Pending {
        std::function<void(const engine::HttpProgress&)> progress;
        std::function<void(const engine::HttpResponse&)> done;
        std::function<void(const engine::DownloadEvent&)> listener;
    };
    friend class RequestTransfer;
    friend class DownloadTransfer;

    void progressed(std::uint64_t id, engine::HttpProgress progress);
    void answered(std::uint64_t id, const std::string& what, engine::HttpResponse response);
    void downloadEvent(std::uint64_t id, engine::DownloadEvent event);

    Deliver deliver_;
    Log log_;
    int defaultTimeoutMs_;
    std::uint64_t nextId_ = 1;
    // The callbacks stay on the event thread; the worker knows a transfer by its id only.
    std::unordered_map<std::uint64_t, Pending> pending_;
    // Receives what the worker posts; events for a Network that is gone are dropped with it.
    QObject receiver_;
    std::unique_ptr<TrustedAuthorities> authorities_;
    std::unique_ptr<CurlWorker> worker_;  // last: stopped before anything it posts to goes
};

}  // namespace qtplatform
