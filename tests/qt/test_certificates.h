// Certificates made for a test run: a CA and a server certificate that it signed for
// 127.0.0.1 and localhost, as the stand-in service makes its own.
#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>

struct TestCertificates {
    QByteArray caPem;
    QSslCertificate server;
    QSslKey serverKey;

    static TestCertificates make();
};
