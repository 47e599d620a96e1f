#include "auth.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <cstdlib>
#include <stdexcept>

namespace standin {

namespace {

void fill_random(unsigned char* out, std::size_t size) {
    if (RAND_bytes(out, static_cast<int>(size)) != 1) throw std::runtime_error("no random bytes from OpenSSL");
}

std::string to_hex(const unsigned char* data, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        // High half first, so the byte 0x3f gives "3f".
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 0x0f];
    }
    return out;
}

std::vector<unsigned char> pbkdf2(std::string_view secret, const std::vector<unsigned char>& salt, int iterations) {
    // 32 bytes is the full output of SHA-256, so PBKDF2 needs just one block.
    std::vector<unsigned char> out(32);
    if (PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()), salt.data(), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), static_cast<int>(out.size()), out.data()) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}

}  // namespace

bool equal_in_constant_time(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        // Spend the same time as for a match, then refuse: the length is no secret, the content is.
        (void)CRYPTO_memcmp(b.data(), b.data(), b.size());
        return false;
    }
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool key_matches(std::string_view given, std::string_view key) {
    // An empty key matches nothing; without this test an empty header would equal it.
    return !key.empty() && equal_in_constant_time(given, key);
}

SecretHash hash_secret(std::string_view secret, int iterations) {
    SecretHash out;
    out.salt.resize(16);
    fill_random(out.salt.data(), out.salt.size());
    // Kept with the hash, so hashes made with another count can still be checked after the default
    // changes.
    out.iterations = iterations;
    out.hash = pbkdf2(secret, out.salt, iterations);
    return out;
}

bool secret_matches(std::string_view secret, const SecretHash& stored) {
    // A record that was never filled in matches no secret.
    if (stored.iterations <= 0 || stored.salt.empty() || stored.hash.empty()) return false;
    auto computed = pbkdf2(secret, stored.salt, stored.iterations);
    return computed.size() == stored.hash.size() &&
           CRYPTO_memcmp(computed.data(), stored.hash.data(), computed.size()) == 0;
}

std::string random_hex(std::size_t bytes) {
    std::vector<unsigned char> buffer(bytes);
    fill_random(buffer.data(), buffer.size());
    return to_hex(buffer.data(), buffer.size());
}

std::string random_text(std::size_t count, std::string_view alphabet) {
    // Rejection sampling keeps every character equally likely.
    const unsigned limit = 256 - 256 % alphabet.size();
    std::string out;
    while (out.size() < count) {
        unsigned char byte = 0;
        fill_random(&byte, 1);
        // With 10 characters the limit is 250, and bytes 250 to 255 are drawn again. Taking them
        // too would give the first six characters 26 chances in 256 and the others 25.
        if (byte < limit) out += alphabet[byte % alphabet.size()];
    }
    return out;
}

std::string random_digits(std::size_t count) { return random_text(count, "0123456789"); }

bool counted_otp_refs() {
    const char* refs = std::getenv("ORVANI_STANDIN_OTP_REFS");
    return refs && std::string_view(refs) == "counted";
}

std::string counted_text(std::uint64_t n, std::size_t count, std::string_view alphabet) {
    std::string out(count, alphabet.front());
    for (std::size_t i = count; i-- > 0 && n > 0; n /= alphabet.size()) out[i] = alphabet[n % alphabet.size()];
    return out;
}

std::string sha256_hex(std::string_view text) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    return to_hex(digest, sizeof digest);
}

}  // namespace standin
