// HTTP requests and downloads through one QNetworkAccessManager, with the TLS settings of
// tls.h. Every callback reaches the app through `deliver` (the engine driver), later and in the
// order the events happened; a request's `done` exactly once, a download's Ended exactly once.
// Logs carry the method and the address only: bodies and headers hold PINs, tokens and the key.
#pragma once

#include "engine/platform.h"

#include <QNetworkAccessManager>
#include <QSslConfiguration>

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

class QNetworkReply;

namespace qtplatform {

class Network {
public:
    using Deliver = std::function<void(std::function<void()>)>;
    using Log = std::function<void(std::string_view)>;

    Network(Deliver deliver, Log log, const QString& extraCaFile);

    void request(engine::HttpRequest request, std::function<void(const engine::HttpProgress&)> progress,
                 std::function<void(const engine::HttpResponse&)> done);
    // GET url into `target` (written under a temporary name, renamed when complete).
    void download(const std::string& url, const std::filesystem::path& target,
                  std::function<void(const engine::DownloadEvent&)> listener);

private:
    QNetworkRequest prepare(const QUrl& url);
    void watchTls(QNetworkReply* reply, const QString& url);

    QNetworkAccessManager manager_;
    // Made at the first request: reading the system's CA certificates takes longer than the
    // rest of the start-up together, and nothing is sent before the splash screen's decision.
    QString extraCaFile_;
    std::optional<QSslConfiguration> tls_;
    Deliver deliver_;
    Log log_;
};

}  // namespace qtplatform
