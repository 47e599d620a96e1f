#include "tls.h"

#include <QFileInfo>
#include <QSslCertificate>

namespace qtplatform {

QSslConfiguration tlsConfiguration(const QString& extraCaFile) {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> authorities = QSslConfiguration::systemCaCertificates();
    if (!extraCaFile.isEmpty() && QFileInfo(extraCaFile).isFile())
        authorities += QSslCertificate::fromPath(extraCaFile, QSsl::Pem);
    config.setCaCertificates(authorities);
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return config;
}

}  // namespace qtplatform
