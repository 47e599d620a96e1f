// The stand-in's own certificates: made once, trusted through ca.pem alone, by name and address.

#include "standin_harness.h"

#include <gtest/gtest.h>

#include <fstream>

namespace standin::testing {
namespace {

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as empty, so two
// missing files would compare equal.
std::string file_text(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

httplib::Result get_root(int port, const std::string& host, const std::filesystem::path* ca) {
    httplib::SSLClient client(host, port);
    if (ca) client.set_ca_cert_path(ca->c_str());
    client.enable_server_certificate_verification(true);
    client.set_connection_timeout(5);
    return client.Get("/pictures/avatar_default.png");
}

TEST(Certificates, TheServerIsTrustedThroughItsCaByNameAndByAddress) {
    TempDir dir;
    RunningStandin standin(dir.path());
    const auto ca = standin.server().certificates().ca;
    for (const std::string host : {"localhost", "127.0.0.1"}) {
        auto result = get_root(standin.port(), host, &ca);
        // The result is dereferenced next, so a failed request has to end the test here and say
        // why.
        ASSERT_TRUE(result) << host << ": " << httplib::to_string(result.error());
        EXPECT_EQ(result->status, 200) << host;
    }
    auto untrusted = get_root(standin.port(), "localhost", nullptr);
    EXPECT_FALSE(untrusted) << "without ca.pem the certificate must not verify";
}

TEST(Certificates, AreMadeOnceAndAMissingServerCertificateIsMadeAnewUnderTheSameCa) {
    TempDir dir;
    std::string ca, server;
    {
        // The inner scope stops this server before the next one opens the same directory.
        RunningStandin standin(dir.path(), RunningStandin::Seed::None);
        ca = file_text(standin.server().certificates().ca);
        server = file_text(standin.server().certificates().server_certificate);
    }
    {
        RunningStandin again(dir.path(), RunningStandin::Seed::None);
        EXPECT_EQ(file_text(again.server().certificates().ca), ca);
        EXPECT_EQ(file_text(again.server().certificates().server_certificate), server);
    }
    // Only the server's certificate goes; the authority stays, so clients that already trust
    // ca.pem need no new copy.
    std::filesystem::remove(dir.path() / "server.pem");
    RunningStandin renewed(dir.path());
    EXPECT_EQ(file_text(renewed.server().certificates().ca), ca);
    EXPECT_NE(file_text(renewed.server().certificates().server_certificate), server);
    const auto ca_file = renewed.server().certificates().ca;
    // A different certificate is not enough: it must also verify under the authority from the
    // first run.
    auto result = get_root(renewed.port(), "localhost", &ca_file);
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, 200);
}

TEST(Certificates, AnotherListenAddressGetsAServerCertificateNamingItUnderTheSameCa) {
    TempDir dir;
    std::string ca, server;
    {
        RunningStandin standin(dir.path(), RunningStandin::Seed::None);
        ca = file_text(standin.server().certificates().ca);
        server = file_text(standin.server().certificates().server_certificate);
    }
    ServerSettings settings;
    settings.data_dir = dir.path();
    settings.service_key = kTestKey;
    settings.address = "127.0.0.2";
    settings.log_sink = [](std::string_view) {};
    std::string error;
    auto other = Server::open(settings, error);
    ASSERT_TRUE(other) << error;
    auto port = other->bind(0, error);
    ASSERT_TRUE(port) << error;
    ASSERT_TRUE(other->start());
    EXPECT_EQ(file_text(other->certificates().ca), ca) << "a phone that trusts the CA goes on trusting it";
    EXPECT_NE(file_text(other->certificates().server_certificate), server);
    const auto ca_file = other->certificates().ca;
    auto result = get_root(*port, "127.0.0.2", &ca_file);
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, 404);
    EXPECT_FALSE(get_root(*port, "127.0.0.1", &ca_file)) << "it listens on the address it was given alone";
    EXPECT_EQ(other->pictures().url("p1.png"), "https://127.0.0.2:" + std::to_string(*port) + "/pictures/p1.png");
}

}  // namespace
}  // namespace standin::testing
