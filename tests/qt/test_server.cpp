#include "test_server.h"

#include <QPointer>
#include <QSslSocket>
#include <QTimer>

namespace {

// A request is complete once its headers and as many body bytes as Content-Length say are in.
bool complete(const QByteArray& request) {
    const int end = request.indexOf("\r\n\r\n");
    if (end < 0) return false;
    qsizetype length = 0;
    for (const QByteArray& line : request.left(end).split('\n')) {
        const QByteArray header = line.trimmed();
        // 15 is the length of "content-length:". Without that header the length stays 0, and the
        // request is complete at the blank line.
        if (header.toLower().startsWith("content-length:")) length = header.mid(15).trimmed().toLongLong();
    }
    return request.size() >= end + 4 + length;
}

}  // namespace

TestServer::TestServer(Reply reply, std::optional<TestCertificates> tls) : reply_(std::move(reply)), tls_(std::move(tls)) {
    // No port is given, so the system picks a free one, which url() then asks for.
    listen(QHostAddress::LocalHost);
}

QUrl TestServer::url(const QString& path) const {
    return QUrl(QString("%1://127.0.0.1:%2%3").arg(tls_ ? "https" : "http").arg(serverPort()).arg(path));
}

void TestServer::incomingConnection(qintptr descriptor) {
    ++connections_;
    auto* socket = new QSslSocket(this);
    socket->setSocketDescriptor(descriptor);
    auto request = std::make_shared<QByteArray>();
    connect(socket, &QSslSocket::readyRead, socket, [this, socket, request] {
        const QByteArray bytes = socket->readAll();
        received_ += bytes;
        *request += bytes;
        if (!complete(*request)) return;
        request->clear();
        ++requests_;
        if (reply_.behaviour == Behaviour::Ignore) return;
        QTimer::singleShot(reply_.delayMs, socket, [this, socket = QPointer<QSslSocket>(socket)] {
            if (!socket) return;
            if (reply_.behaviour == Behaviour::Answer)
                socket->write("HTTP/1.1 " + QByteArray::number(reply_.status) + " Reply\r\nContent-Length: " +
                              QByteArray::number(reply_.body.size()) + "\r\nConnection: close\r\n" + reply_.headers + "\r\n" +
                              reply_.body);
            socket->disconnectFromHost();
        });
    });
    connect(socket, &QSslSocket::disconnected, socket, [this, socket] {
        ++closed_;
        socket->deleteLater();
    });
    if (tls_) {
        socket->setLocalCertificate(tls_->server);
        socket->setPrivateKey(tls_->serverKey);
        socket->startServerEncryption();
    }
}
