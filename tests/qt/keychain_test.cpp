// The keychain through QtKeychain. These need a Secret Service on the session bus, e.g.
//   dbus-run-session -- sh -c 'echo -n x | gnome-keyring-daemon --unlock --components=secrets; ...'
#include "platform/qt/keychain.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QUuid>

#include <deque>
#include <functional>
#include <memory>

namespace {

// Runs real keychain calls against the session's Secret Service and checks both the stored secret
// and the way results come back. The keychain hands over each result as a function, which the
// fixture queues and the test runs itself through awaitResult(). read(), write() and remove()
// start one call, wait for its event and return what the callback stored, so they expect no other
// result to be pending. Without a session bus the tests are skipped.
class KeychainTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "no session bus (DBUS_SESSION_BUS_ADDRESS is not set), so no Secret Service";
    }

    // A service of its own, so that the app's secrets are never touched. What it delivers is
    // queued here, as the engine driver would queue it.
    std::unique_ptr<qtplatform::Keychain> makeKeychain() {
        return std::make_unique<qtplatform::Keychain>("orvani-agent-test", [this](std::function<void()> event) {
            // Once false it stays false, so one delivery on another thread is enough to fail the
            // check at the end of the first test.
            onEventThread_ = onEventThread_ && QThread::currentThread() == QCoreApplication::instance()->thread();
            delivered_.push_back(std::move(event));
        });
    }

    // Runs the event loop until the keychain has delivered something, then runs that.
    void awaitResult() {
        QElapsedTimer waited;
        waited.start();
        while (delivered_.empty() && waited.elapsed() < 25000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_FALSE(delivered_.empty()) << "the keychain never answered";
        // Taken out of the queue before it runs, so an event that leads to another delivery
        // doesn't disturb it. One call runs one event, the oldest.
        auto event = std::move(delivered_.front());
        delivered_.pop_front();
        event();
    }

    engine::SecretRead read(qtplatform::Keychain& keychain) {
        // Starts as a failed read, so a result that never comes isn't taken for a missing secret.
        engine::SecretRead result{false, std::nullopt};
        keychain.read(key, [&result](const engine::SecretRead& read) { result = read; });
        awaitResult();
        return result;
    }
    bool write(qtplatform::Keychain& keychain, const std::string& value) {
        bool written = false;
        keychain.write(key, value, [&written](bool ok) { written = ok; });
        awaitResult();
        return written;
    }
    bool remove(qtplatform::Keychain& keychain) {
        bool removed = false;
        keychain.remove(key, [&removed](bool ok) { removed = ok; });
        awaitResult();
        return removed;
    }

    // Random for each test, as each gets a new fixture: secrets left by an interrupted run can't
    // be found by a later one.
    const std::string key = "password-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    std::deque<std::function<void()>> delivered_;
    bool onEventThread_ = true;
};

TEST_F(KeychainTest, StoresReadsAndDeletesTheSecretWithEachResultDeliveredOnTheEventThread) {
    auto keychain = makeKeychain();
    bool answered = false;
    // Called directly, not through write(), to look at the queue before the event loop has run.
    keychain->write(key, "4321", [&answered](bool) { answered = true; });
    EXPECT_TRUE(delivered_.empty() && !answered) << "nothing is answered inside the call";
    awaitResult();
    EXPECT_TRUE(answered);

    engine::SecretRead secret = read(*keychain);
    EXPECT_TRUE(secret.ok);
    EXPECT_EQ(secret.value, std::optional<std::string>("4321"));

    // Replaces the existing value, with text outside ASCII.
    ASSERT_TRUE(write(*keychain, "ศูนย์หนึ่ง"));
    EXPECT_EQ(read(*keychain).value, std::optional<std::string>("ศูนย์หนึ่ง"));

    EXPECT_TRUE(remove(*keychain));
    // A deleted secret reads as ok without a value; `ok` would be false only for a read that
    // failed.
    secret = read(*keychain);
    EXPECT_TRUE(secret.ok);
    EXPECT_FALSE(secret.value.has_value());
    EXPECT_TRUE(onEventThread_);
}

TEST_F(KeychainTest, AMissingSecretReadsAsNothingAndDeletesFine) {
    auto keychain = makeKeychain();
    const engine::SecretRead secret = read(*keychain);
    EXPECT_TRUE(secret.ok);
    EXPECT_FALSE(secret.value.has_value());
    EXPECT_TRUE(remove(*keychain));
}

TEST_F(KeychainTest, CallsMadeBeforeTheKeychainGoesAreCarriedOutInOrderButAnswerNobody) {
    auto keychain = makeKeychain();
    bool answered = false;
    keychain->write(key, "1111", [&answered](bool) { answered = true; });
    keychain->write(key, "2222", [&answered](bool) { answered = true; });
    // Destroys the keychain while both writes are still unanswered.
    keychain.reset();
    // Gives a late answer the chance to arrive, so the two checks below mean something.
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
    EXPECT_TRUE(delivered_.empty());

    // Another object with the same service name and key, so it sees what the first one stored.
    auto again = makeKeychain();
    EXPECT_EQ(read(*again).value, std::optional<std::string>("2222")) << "the last write counts";
    // Leaves no test secret behind in the keychain.
    EXPECT_TRUE(remove(*again));
}

}  // namespace
