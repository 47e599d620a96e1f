// A small HTTP server on 127.0.0.1 for the tests, plain or over TLS. It records every byte it
// reads (after decryption) and answers each complete request (headers and a Content-Length
// body) with the fixed reply; with `answer` off it reads and never answers.
#pragma once

#include "test_certificates.h"

#include <QByteArray>
#include <QTcpServer>
#include <QUrl>

#include <optional>

class TestServer : public QTcpServer {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        bool answer = true;
    };

    explicit TestServer(Reply reply, std::optional<TestCertificates> tls = std::nullopt);

    QUrl url(const QString& path = "/") const;
    const QByteArray& received() const { return received_; }
    int connections() const { return connections_; }
    // Connections that ended, however (handshake refused, reply sent, client gone).
    int closed() const { return closed_; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    Reply reply_;
    std::optional<TestCertificates> tls_;
    QByteArray received_;
    int connections_ = 0;
    int closed_ = 0;
};
