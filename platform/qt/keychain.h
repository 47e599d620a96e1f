// The one secret kept on the phone (the PIN), in the system keychain through QtKeychain
// (Secret Service on Linux). The store calls are synchronous: each waits for its job in a
// local event loop (the engine driver keeps the engine out of that loop). No plain-text
// fallback: without a keychain the calls fail.
#pragma once

#include "engine/platform.h"

#include <QString>

namespace qtplatform {

class Keychain {
public:
    explicit Keychain(QString service) : service_(std::move(service)) {}

    engine::SecretRead read(const std::string& key) const;
    bool write(const std::string& key, const std::string& value) const;
    // Deleting a secret that is not there succeeds.
    bool remove(const std::string& key) const;

private:
    QString service_;
};

}  // namespace qtplatform
