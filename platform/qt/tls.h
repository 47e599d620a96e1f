// The TLS settings of every request: the system's CA certificates plus, in builds that name
// one, an extra CA file (the stand-in's); the peer is always verified. There is no way to turn
// verification off, and certificate errors are never ignored.
#pragma once

#include <QSslConfiguration>
#include <QString>

namespace qtplatform {

// `extraCaFile` empty or missing: the system's certificates alone.
QSslConfiguration tlsConfiguration(const QString& extraCaFile);

}  // namespace qtplatform
