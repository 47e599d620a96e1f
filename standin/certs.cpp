#include "certs.h"

#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace standin {

namespace {

// One deleter for the OpenSSL types held here, so early returns release them.
struct Free {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(X509_STORE* p) const { X509_STORE_free(p); }
    void operator()(X509_STORE_CTX* p) const { X509_STORE_CTX_free(p); }
    void operator()(BIO* p) const { BIO_free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Free>;
using Cert = std::unique_ptr<X509, Free>;

constexpr long kDay = 24L * 60 * 60;
constexpr long kCaDays = 3650;
constexpr long kServerDays = 825;
// A server certificate this close to its end is made anew at start.
constexpr long kRenewDays = 30;

Key new_key() { return Key(EVP_EC_gen("P-256")); }

// A missing file and one that does not parse both give null, which the caller treats as a reason
// to make a new key.
Key read_key(const std::filesystem::path& file) {
    std::unique_ptr<BIO, Free> bio(BIO_new_file(file.c_str(), "r"));
    if (!bio) return nullptr;
    return Key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
}

Cert read_cert(const std::filesystem::path& file) {
    std::unique_ptr<BIO, Free> bio(BIO_new_file(file.c_str(), "r"));
    if (!bio) return nullptr;
    return Cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

// Writes the PEM text through a file created with the given mode, then renames it into place.
template <class WritePem>
bool write_file(const std::filesystem::path& file, mode_t mode, WritePem write_pem) {
    // In the same folder as the target, since a rename replaces a file in one step only within a
    // file system.
    const auto partial = std::filesystem::path(file.string() + ".part");
    ::unlink(partial.c_str());
    // With O_EXCL the open fails if the name exists again after the unlink, so the text goes into
    // a file created here. The umask may take bits from the mode at creation; fchmod then sets it
    // exactly.
    int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
    if (fd < 0) return false;
    ::fchmod(fd, mode);
    FILE* stream = ::fdopen(fd, "w");
    if (!stream) {
        ::close(fd);
        return false;
    }
    // BIO_CLOSE hands the stream over: from here the BIO closes it, and with it the descriptor.
    // Until this succeeds, each failure path has to close what it holds.
    std::unique_ptr<BIO, Free> bio(BIO_new_fp(stream, BIO_CLOSE));
    if (!bio) {
        std::fclose(stream);
        return false;
    }
    // The flush brings a write error, such as a full disk, to light before the old file is
    // replaced.
    bool written = write_pem(bio.get()) == 1 && BIO_flush(bio.get()) == 1;
    // Closes the file before it is renamed or removed.
    bio.reset();
    if (!written || ::rename(partial.c_str(), file.c_str()) != 0) {
        ::unlink(partial.c_str());
        return false;
    }
    return true;
}

bool write_key(const std::filesystem::path& file, EVP_PKEY* key) {
    return write_file(file, 0600, [key](BIO* bio) {
        return PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    });
}

bool write_cert(const std::filesystem::path& file, X509* cert) {
    return write_file(file, 0644, [cert](BIO* bio) { return PEM_write_bio_X509(bio, cert); });
}

bool add_extension(X509* cert, X509V3_CTX* context, int nid, const char* value) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, context, nid, value);
    if (!extension) return false;
    // X509_add_ext stores a copy, so the extension made here is freed whether or not adding
    // worked.
    bool added = X509_add_ext(cert, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

bool set_random_serial(X509* cert) {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return false;
    // Clearing the top bit leaves 127 random bits.
    bytes[0] &= 0x7f;  // a positive serial number
    BIGNUM* number = BN_bin2bn(bytes, sizeof bytes, nullptr);
    if (!number) return false;
    // Writes into the certificate's own serial number, which must not be freed here.
    bool set = BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert)) != nullptr;
    BN_free(number);
    return set;
}

Cert make_cert(EVP_PKEY* key, const char* common_name, long days, X509* issuer, EVP_PKEY* issuer_key, bool is_ca,
               const std::string& address = {}) {
    std::string names = "DNS:localhost,IP:127.0.0.1";
    if (!address.empty() && address != "127.0.0.1") names += ",IP:" + address;
    Cert cert(X509_new());
    if (!cert || X509_set_version(cert.get(), X509_VERSION_3) != 1 || !set_random_serial(cert.get())) return nullptr;
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -kDay);  // a little slack for clocks behind
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), days * kDay);
    if (X509_set_pubkey(cert.get(), key) != 1) return nullptr;
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Orvani stand-in"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
    X509* signer = issuer ? issuer : cert.get();
    if (X509_set_issuer_name(cert.get(), X509_get_subject_name(signer)) != 1) return nullptr;

    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, signer, cert.get(), nullptr, nullptr, 0);
    bool extended = is_ca
        ? add_extension(cert.get(), &context, NID_basic_constraints, "critical,CA:TRUE,pathlen:0") &&
              add_extension(cert.get(), &context, NID_key_usage, "critical,keyCertSign,cRLSign") &&
              add_extension(cert.get(), &context, NID_subject_key_identifier, "hash")
        : add_extension(cert.get(), &context, NID_basic_constraints, "critical,CA:FALSE") &&
              add_extension(cert.get(), &context, NID_key_usage, "critical,digitalSignature") &&
              add_extension(cert.get(), &context, NID_ext_key_usage, "serverAuth") &&
              add_extension(cert.get(), &context, NID_subject_alt_name, names.c_str()) &&
              add_extension(cert.get(), &context, NID_subject_key_identifier, "hash") &&
              add_extension(cert.get(), &context, NID_authority_key_identifier, "keyid:always");
    if (!extended) return nullptr;
    if (X509_sign(cert.get(), issuer_key, EVP_sha256()) <= 0) return nullptr;
    return cert;
}

// Whether `cert` is signed by `ca`, within its dates for at least `margin_days` more.
bool still_good(X509* cert, X509* ca, long margin_days) {
    // The store holds only the given CA, so nothing the system trusts can make the check pass. For
    // the CA itself, the caller passes it as both arguments.
    std::unique_ptr<X509_STORE, Free> store(X509_STORE_new());
    std::unique_ptr<X509_STORE_CTX, Free> context(X509_STORE_CTX_new());
    if (!store || !context || X509_STORE_add_cert(store.get(), ca) != 1) return false;
    if (X509_STORE_CTX_init(context.get(), store.get(), cert, nullptr) != 1) return false;
    if (X509_verify_cert(context.get()) != 1) return false;
    // The verification above looks at today's date; this adds the margin. With 30 days, a
    // certificate that has 29 left is refused.
    time_t soon = time(nullptr) + margin_days * kDay;
    // X509_cmp_time gives 0 on an error, which counts as not good.
    return X509_cmp_time(X509_get0_notAfter(cert), &soon) > 0;
}

}  // namespace

std::optional<CertificateFiles> ensure_certificates(const std::filesystem::path& folder, std::string& error,
                                                    const std::string& address) {
    CertificateFiles files{folder / "ca.pem", folder / "server.pem", folder / "server.key"};
    const auto ca_key_file = folder / "ca.key";

    Key ca_key = read_key(ca_key_file);
    Cert ca = read_cert(files.ca);
    bool ca_usable = ca_key && ca && X509_check_private_key(ca.get(), ca_key.get()) == 1 &&
                     still_good(ca.get(), ca.get(), kRenewDays);

    Key server_key = read_key(files.server_key);
    Cert server = read_cert(files.server_certificate);
    if (ca_usable && server_key && server && X509_check_private_key(server.get(), server_key.get()) == 1 &&
        still_good(server.get(), ca.get(), kRenewDays) && X509_check_ip_asc(server.get(), address.c_str(), 0) == 1)
        return files;

    if (!ca_usable) {
        ca_key = new_key();
        if (!ca_key || !(ca = make_cert(ca_key.get(), "Orvani stand-in CA", kCaDays, nullptr, ca_key.get(), true)) ||
            !write_key(ca_key_file, ca_key.get()) || !write_cert(files.ca, ca.get())) {
            error = "cannot make the CA certificate in " + folder.string();
            return std::nullopt;
        }
    }
    server_key = new_key();
    if (!server_key || !(server = make_cert(server_key.get(), "localhost", kServerDays, ca.get(), ca_key.get(), false, address)) ||
        !write_key(files.server_key, server_key.get()) || !write_cert(files.server_certificate, server.get())) {
        error = "cannot make the server certificate in " + folder.string();
        return std::nullopt;
    }
    return files;
}

}  // namespace standin
