/*
 * Sets up certificate checking on curl handles, adding the certificates of an extra PEM file to
 * those curl loads itself. apply() reads the file on first use and registers addExtra(), which
 * curl calls with the OpenSSL context it prepares. The object must outlive those transfers, as the
 * callback reads extra_.
 */
#include "tls.h"

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <memory>

namespace qtplatform {

namespace {

// The caller owns the returned certificates. Reading ends at the end of the file or at the first
// block that does not parse; those before it are kept.
std::vector<X509*> readCertificates(const std::string& file) {
    std::vector<X509*> certificates;
    if (file.empty()) return certificates;
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_file(file.c_str(), "r"), &BIO_free);
    if (!bio) return certificates;
    while (X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr))
        certificates.push_back(certificate);
    return certificates;
}

}  // namespace

TrustedAuthorities::TrustedAuthorities(std::string extraCaFile) : extraCaFile_(std::move(extraCaFile)) {}

TrustedAuthorities::~TrustedAuthorities() {
    for (X509* certificate : extra_) X509_free(certificate);
}

void TrustedAuthorities::apply(CURL* easy) {
    // Set even when nothing was read, so the file is tried once.
    if (!loaded_) {
        extra_ = readCertificates(extraCaFile_);
        loaded_ = true;
    }
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // The system's bundle alone (no hashed folder besides), so that curl parses it once and
    // keeps it for every later connection instead of reading it at each handshake.
    curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    if (extra_.empty()) return;
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &TrustedAuthorities::addExtra);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, this);
}

CURLcode TrustedAuthorities::addExtra(CURL*, void* sslContext, void* self) {
    // The store takes its own reference to a certificate; the destructor still has to free ours.
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    for (X509* certificate : static_cast<TrustedAuthorities*>(self)->extra_)
        if (X509_STORE_add_cert(store, certificate) != 1) return CURLE_SSL_CACERT_BADFILE;
    return CURLE_OK;
}

}  // namespace qtplatform
