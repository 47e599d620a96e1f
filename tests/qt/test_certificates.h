// Certificates made for a test run: a CA and a server certificate that it signed for
// 127.0.0.1 and localhost, as the stand-in service makes its own (or for the names given).
#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>

struct TestCertificates {
    QByteArray caPem;
    QSslCertificate server;
    QSslKey serverKey;

    // `names`: the server certificate's subject alternative names, in OpenSSL's notation.
    static TestCertificates make(const char* names = "DNS:localhost,IP:127.0.0.1");
};
