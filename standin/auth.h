// Secrets: the service key check, PIN hashing, sign-in tokens and random codes.
//
// PINs and shop passwords are stored only as salted PBKDF2-HMAC-SHA256 hashes; tokens and
// OTPs only as SHA-256 hashes. Every comparison of a secret runs in constant time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

// Whether the "Authorization" header holds exactly the service key.
bool key_matches(std::string_view given, std::string_view key);

struct SecretHash {
    std::vector<unsigned char> salt;
    std::vector<unsigned char> hash;
    int iterations = 0;
};

// A build setting only so that the fuzz build can make sign-ins cheap; every other build keeps
// the default.
#ifndef ORVANI_STANDIN_PIN_ITERATIONS
#define ORVANI_STANDIN_PIN_ITERATIONS 120000
#endif
inline constexpr int kPinIterations = ORVANI_STANDIN_PIN_ITERATIONS;

// A salted slow hash of a PIN or password, with a fresh random salt.
SecretHash hash_secret(std::string_view secret, int iterations = kPinIterations);
bool secret_matches(std::string_view secret, const SecretHash& stored);

// Random bytes as lower-case hexadecimal (2 characters per byte).
std::string random_hex(std::size_t bytes);
// `count` random decimal digits, each digit equally likely.
std::string random_digits(std::size_t count);
// `count` random characters of `alphabet`, each equally likely.
std::string random_text(std::size_t count, std::string_view alphabet);

// Whether ORVANI_STANDIN_OTP_REFS=counted is set: an OTP's reference code, which the app shows
// beside the OTP field, is then counted in the order the codes are made ("AAAA", "AAAB", …)
// instead of drawn at random, for tours whose screenshots show it. The OTP itself, like every
// secret, stays random.
bool counted_otp_refs();
// The n-th (from 0) text of `count` characters of `alphabet` in counting order ("AAAA", "AAAB", …).
std::string counted_text(std::uint64_t n, std::size_t count, std::string_view alphabet);

// SHA-256 of `text`, as lower-case hexadecimal.
std::string sha256_hex(std::string_view text);
bool equal_in_constant_time(std::string_view a, std::string_view b);

}  // namespace standin
