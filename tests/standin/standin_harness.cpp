#include "standin_harness.h"

#include "png.h"
#include "seed.h"

#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <stdexcept>
#include <stdlib.h>

namespace standin::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "standin-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

RunningStandin::RunningStandin(const std::filesystem::path& data_dir, Seed seed) {
    // The stand-in closes connections whose bodies it refuses to read; a client still writing
    // one gets EPIPE, which must not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    ServerSettings settings;
    settings.data_dir = data_dir;
    settings.service_key = kTestKey;
    settings.clock = [clock = clock_] { return clock->now(); };
    settings.log_sink = [log = log_, mutex = log_mutex_](std::string_view line) {
        std::lock_guard lock(*mutex);
        log->emplace_back(line);
    };
    settings.threads = 16;
    std::string error;
    server_ = Server::open(settings, error);
    if (!server_) throw std::runtime_error("cannot open the stand-in: " + error);
    if (seed == Seed::Demo) seed_demo(server_->store(), server_->pictures(), built_in_demo_pins());
    auto port = server_->bind(0, error);
    if (!port) throw std::runtime_error("cannot bind: " + error);
    port_ = *port;
    if (!server_->start()) throw std::runtime_error("cannot start serving");
}

RunningStandin::~RunningStandin() { server_->stop(); }

std::vector<std::string> RunningStandin::log_lines() const {
    std::lock_guard lock(*log_mutex_);
    return *log_;
}

std::string RunningStandin::last_log_line_with(const std::string& marker) const {
    auto lines = log_lines();
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        if (line->find(marker) != std::string::npos) return *line;
    return {};
}

std::unique_ptr<httplib::SSLClient> RunningStandin::client() const {
    auto client = std::make_unique<httplib::SSLClient>("localhost", port_);
    client->set_ca_cert_path(server_->certificates().ca.c_str());
    client->enable_server_certificate_verification(true);
    client->set_connection_timeout(5);
    client->set_read_timeout(20);
    client->set_write_timeout(20);
    return client;
}

httplib::Result RunningStandin::post_raw(const std::string& operation, const std::string& body,
                                         const httplib::Headers& headers) const {
    return client()->Post((operation_prefix() + operation).c_str(), headers, body, "application/x-www-form-urlencoded");
}

nlohmann::json RunningStandin::call(const std::string& operation, const nlohmann::json& body) const {
    auto result = post_raw(operation, body.dump(), {{"Authorization", kTestKey}, {"Accept-Language", "en-US"}});
    if (!result) {
        ADD_FAILURE() << operation << ": no reply (" << httplib::to_string(result.error()) << ")";
        return nullptr;
    }
    auto reply = nlohmann::json::parse(result->body, nullptr, false);
    return reply.is_discarded() ? nlohmann::json() : reply;
}

nlohmann::json RunningStandin::call(const std::string& operation, const nlohmann::json& body,
                                    const Session& session) const {
    return call(operation, with_session(body, session));
}

Session RunningStandin::sign_in(const std::string& mobile, const std::string& pin) const {
    auto reply = call("memberlogin", {{"username", mobile}, {"password", pin}, {"app_version", "1.0.10"},
                                      {"osmobile", "android"}, {"deviceid", "test-device"}});
    if (reply.value("returnCode", "") != "0000") {
        ADD_FAILURE() << "sign-in of " << mobile << " refused: " << reply.dump();
        return {};
    }
    const auto& member = reply["returnInfo"].back();
    return {member.value("memId", ""), member.value("memToken", "")};
}

nlohmann::json with_session(nlohmann::json body, const Session& session) {
    body["memid"] = session.memid;
    body["token"] = session.token;
    return body;
}

namespace {

std::string code_from_sms(const RunningStandin& standin, const std::string& mobile, const std::string& pattern) {
    const std::string line = standin.last_log_line_with("SMS to " + mobile + ":");
    std::smatch match;
    if (!std::regex_search(line, match, std::regex(pattern))) return {};
    return match[1].str();
}

}  // namespace

std::string otp_from_log(const RunningStandin& standin, const std::string& mobile) {
    return code_from_sms(standin, mobile, "OTP[^0-9]*([0-9]{6})");
}

std::string pin_from_log(const RunningStandin& standin, const std::string& mobile) {
    return code_from_sms(standin, mobile, "([0-9]{4})$");
}

std::string shop_id_named(const RunningStandin& standin, const Session& session, const std::string& name) {
    auto reply = standin.call("myshoplist", {}, session);
    for (const auto& shop : reply.value("returnInfo", nlohmann::json::array()))
        if (shop.value("shopName", "") == name) return shop.value("shopId", "");
    return {};
}

std::string tiny_png() { return encode_png(2, 2, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}}); }

}  // namespace standin::testing
