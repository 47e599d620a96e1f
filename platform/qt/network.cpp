#include "network.h"

#include "tls.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QSaveFile>
#include <QSslError>

#include <memory>

namespace qtplatform {

namespace {

// Errors that Qt reports for an HTTP status the server sent (4xx, 5xx): the exchange itself
// completed. Everything else (connection, time-out, TLS, proxy, a cut-off reply) did not.
bool isHttpStatusError(QNetworkReply::NetworkError error) {
    const int code = error;
    return code == QNetworkReply::NoError || (code >= 201 && code <= 299) ||
           code == QNetworkReply::ProtocolInvalidOperationError || (code >= 401 && code <= 499);
}

engine::HttpResponse responseOf(QNetworkReply& reply) {
    engine::HttpResponse response;
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || !isHttpStatusError(reply.error())) {
        response.error = reply.errorString().toStdString();
        return response;
    }
    response.completed = true;
    response.status = status.toInt();
    response.body = reply.readAll().toStdString();
    response.hasBody = !response.body.empty();
    return response;
}

std::string quoted(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return '"' + escaped + '"';
}

}  // namespace

Network::Network(Deliver deliver, Log log, const QString& extraCaFile)
    : extraCaFile_(extraCaFile), deliver_(std::move(deliver)), log_(std::move(log)) {}

QNetworkRequest Network::prepare(const QUrl& url) {
    if (!tls_) tls_ = tlsConfiguration(extraCaFile_);
    QNetworkRequest request(url);
    request.setSslConfiguration(*tls_);
    return request;
}

void Network::watchTls(QNetworkReply* reply, const QString& url) {
    // Reported, never ignored: the request then fails as the handshake did.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [this, url](const QList<QSslError>& errors) {
        for (const QSslError& error : errors)
            log_(("tls error for " + url + ": " + error.errorString()).toStdString());
    });
}

void Network::request(engine::HttpRequest request, std::function<void(const engine::HttpProgress&)> progress,
                      std::function<void(const engine::HttpResponse&)> done) {
    const QString url = QString::fromStdString(request.url);
    QNetworkRequest qrequest = prepare(QUrl(url));
    for (const auto& header : request.headers) {
        // The multipart body brings its own Content-Type with the boundary.
        if (request.upload && QString::fromStdString(header.name).compare("Content-Type", Qt::CaseInsensitive) == 0)
            continue;
        qrequest.setRawHeader(QByteArray::fromStdString(header.name), QByteArray::fromStdString(header.value));
    }
    if (request.timeoutMs) qrequest.setTransferTimeout(*request.timeoutMs);
    const QByteArray method = QByteArray::fromStdString(request.method);

    QNetworkReply* reply = nullptr;
    if (request.upload) {
        const engine::UploadFile& upload = *request.upload;
        auto file = std::make_unique<QFile>(QString::fromStdString(upload.path.string()));
        if (!file->open(QIODevice::ReadOnly)) {
            engine::HttpResponse failed;
            failed.error = "cannot read " + upload.path.string();
            deliver_([done = std::move(done), failed] { done(failed); });
            return;
        }
        auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QString::fromStdString("form-data; name=" + quoted(upload.fieldName) +
                                              "; filename=" + quoted(upload.fileName)));
        part.setHeader(QNetworkRequest::ContentTypeHeader, QString::fromStdString(upload.contentType));
        part.setBodyDevice(file.get());
        file.release()->setParent(form);
        form->append(part);
        reply = manager_.sendCustomRequest(qrequest, method, form);
        form->setParent(reply);
    } else {
        reply = manager_.sendCustomRequest(qrequest, method, QByteArray::fromStdString(request.body));
    }
    watchTls(reply, url);

    if (progress) {
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [this, progress](qint64 sent, qint64 total) {
            // Qt closes an upload with (0, 0), which would read as a restart.
            if (sent == 0 && total <= 0) return;
            deliver_([progress, sent, total] { progress({sent, total}); });
        });
    }
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, url, method, done = std::move(done)] {
        const engine::HttpResponse response = responseOf(*reply);
        log_("http " + method.toStdString() + " " + url.toStdString() + ": " +
             (response.completed ? std::to_string(response.status) : "failed, " + response.error));
        reply->deleteLater();
        deliver_([done, response] { done(response); });
    });
}

void Network::download(const std::string& url, const std::filesystem::path& target,
                       std::function<void(const engine::DownloadEvent&)> listener) {
    using Phase = engine::DownloadEvent::Phase;
    const std::string fileName = target.filename().string();
    auto send = [this, listener, fileName](Phase phase, bool isError) {
        deliver_([listener, event = engine::DownloadEvent{phase, isError, fileName}] { listener(event); });
    };

    const QUrl address(QString::fromStdString(url));
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != "http" && scheme != "https") || address.host().isEmpty()) {
        log_("download " + url + ": not a web address");
        send(Phase::Ended, true);
        return;
    }
    auto* file = new QSaveFile(QString::fromStdString(target.string()));
    if (!file->open(QIODevice::WriteOnly)) {
        log_("download " + url + ": cannot write " + target.string());
        delete file;
        send(Phase::Ended, true);
        return;
    }
    QNetworkReply* reply = manager_.get(prepare(address));
    file->setParent(reply);
    watchTls(reply, address.toString());
    send(Phase::Began, false);

    QObject::connect(reply, &QNetworkReply::readyRead, file, [reply, file] { file->write(reply->readAll()); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [send](qint64, qint64) { send(Phase::Progress, false); });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, file, url, send] {
        bool ok = reply->error() == QNetworkReply::NoError;
        if (ok) {
            file->write(reply->readAll());
            ok = file->commit();
        } else {
            file->cancelWriting();
        }
        log_("download " + url + (ok ? ": done" : ": failed, " + reply->errorString().toStdString()));
        reply->deleteLater();
        send(Phase::Ended, !ok);
    });
}

}  // namespace qtplatform
