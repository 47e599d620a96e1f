// The keychain through QtKeychain. These need a Secret Service on the session bus, e.g.
//   dbus-run-session -- sh -c 'echo -n x | gnome-keyring-daemon --unlock --components=secrets; ...'
#include "platform/qt/keychain.h"

#include <gtest/gtest.h>

#include <QUuid>

namespace {

class KeychainTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "no session bus (DBUS_SESSION_BUS_ADDRESS is not set), so no Secret Service";
    }
    // A service of its own, so that the app's secrets are never touched.
    qtplatform::Keychain keychain{"orvani-agent-test"};
    const std::string key = "password-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
};

TEST_F(KeychainTest, StoresReadsAndDeletesTheSecret) {
    ASSERT_TRUE(keychain.write(key, "4321"));
    engine::SecretRead read = keychain.read(key);
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.value, std::optional<std::string>("4321"));

    ASSERT_TRUE(keychain.write(key, "ศูนย์หนึ่ง"));
    EXPECT_EQ(keychain.read(key).value, std::optional<std::string>("ศูนย์หนึ่ง"));

    EXPECT_TRUE(keychain.remove(key));
    read = keychain.read(key);
    EXPECT_TRUE(read.ok);
    EXPECT_FALSE(read.value.has_value());
}

TEST_F(KeychainTest, AMissingSecretReadsAsNothingAndDeletesFine) {
    const engine::SecretRead read = keychain.read(key);
    EXPECT_TRUE(read.ok);
    EXPECT_FALSE(read.value.has_value());
    EXPECT_TRUE(keychain.remove(key));
}

}  // namespace
