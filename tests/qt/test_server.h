// A small HTTP server on 127.0.0.1 for the tests, plain or over TLS. It records every byte it
// reads (after decryption), counts the complete requests (headers and a Content-Length body),
// and meets each of them as its reply says: answers with the fixed status and body, ignores
// it, or closes the connection without a byte of reply, after `delayMs`.
#pragma once

#include "test_certificates.h"

#include <QByteArray>
#include <QTcpServer>
#include <QUrl>

#include <optional>

class TestServer : public QTcpServer {
public:
    enum class Behaviour { Answer, Ignore, Close };
    struct Reply {
        int status = 200;
        QByteArray body;
        Behaviour behaviour = Behaviour::Answer;
        int delayMs = 0;
        QByteArray headers;  // more header lines, each ending in "\r\n"
    };

    explicit TestServer(Reply reply, std::optional<TestCertificates> tls = std::nullopt);

    QUrl url(const QString& path = "/") const;
    const QByteArray& received() const { return received_; }
    int requests() const { return requests_; }
    int connections() const { return connections_; }
    // Connections that ended, however (handshake refused, reply sent, client gone).
    int closed() const { return closed_; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    Reply reply_;
    std::optional<TestCertificates> tls_;
    QByteArray received_;
    int requests_ = 0;
    int connections_ = 0;
    int closed_ = 0;
};
