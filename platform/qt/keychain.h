// The one secret kept on the phone (the PIN), in the system keychain through QtKeychain
// (Secret Service on Linux). A keychain may take long to answer (D-Bus round trips, loading its
// library, an unlock), so the jobs run on a thread of their own, one at a time in the order of
// the calls, and each result comes back through `deliver` on the event thread. That thread is
// one for the whole process: libsecret ties its connection to the thread that first used it.
// No plain-text fallback: without a keychain the calls fail.
#pragma once

#include "services.h"

#include <QObject>
#include <QString>

#include <functional>
#include <string>

namespace qtplatform {

class Keychain final : public SecretStore {
public:
    Keychain(QString service, Deliver deliver);
    // Waits for the calls already made, so that a PIN written just before the end is kept; their
    // results are dropped.
    ~Keychain() override;
    Keychain(const Keychain&) = delete;
    Keychain& operator=(const Keychain&) = delete;

    void read(const std::string& key, std::function<void(const engine::SecretRead&)> done) override;
    void write(const std::string& key, const std::string& value, std::function<void(bool)> done) override;
    // Deleting a secret that is not there succeeds.
    void remove(const std::string& key, std::function<void(bool)> done) override;

private:
    // Runs `job` on the keychain's thread; the completion it returns goes to `deliver`.
    void run(std::function<std::function<void()>()> job);

    QString service_;
    Deliver deliver_;
    QObject receiver_;  // on the event thread: what the keychain's thread sends back arrives here
};

}  // namespace qtplatform
