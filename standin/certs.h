// The stand-in's TLS certificates, made on the first start and reused afterwards.
//
// In the data folder: `ca.pem` (a self-made CA, the one file the app's dev build trusts),
// `ca.key`, `server.pem` (signed by that CA, for DNS:localhost and IP:127.0.0.1, and for the
// address the stand-in listens on when that is another) and `server.key`. The keys are EC P-256 and readable by the owner only (0600).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace standin {

struct CertificateFiles {
    std::filesystem::path ca;
    std::filesystem::path server_certificate;
    std::filesystem::path server_key;
};

// The certificates in `folder`, made anew when missing, unreadable, not matching each other,
// close to their end or not naming `address` (an IPv4 address); nothing, with `error` set, when
// they cannot be made. A server certificate made anew keeps a usable CA.
std::optional<CertificateFiles> ensure_certificates(const std::filesystem::path& folder, std::string& error,
                                                    const std::string& address = "127.0.0.1");

}  // namespace standin
