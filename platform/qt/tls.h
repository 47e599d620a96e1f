// The TLS settings of every transfer: the system's CA certificates plus, in builds that name
// one, an extra CA file (the stand-in's); the peer's certificate and host name are always
// verified. There is no way to turn verification off, and certificate errors are never ignored.
#pragma once

#include <curl/curl.h>

#include <string>
#include <vector>

typedef struct x509_st X509;

namespace qtplatform {

class TrustedAuthorities {
public:
    // `extraCaFile` empty, missing or without a certificate: the system's certificates alone.
    // The file is read at the first transfer, on the thread that runs the transfers.
    explicit TrustedAuthorities(std::string extraCaFile);
    ~TrustedAuthorities();
    TrustedAuthorities(const TrustedAuthorities&) = delete;
    TrustedAuthorities& operator=(const TrustedAuthorities&) = delete;

    // Sets the verification of `easy`; called on the transfer thread only.
    void apply(CURL* easy);

private:
    static CURLcode addExtra(CURL* easy, void* sslContext, void* self);

    std::string extraCaFile_;
    bool loaded_ = false;
    std::vector<X509*> extra_;
};

}  // namespace qtplatform
