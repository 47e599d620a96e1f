// A stand-in running in this process on a free port, with its own data folder, a clock the
// test moves by hand and a log the test can read, and a real HTTPS client that trusts only
// the stand-in's own CA (certificate checks on).
#pragma once

#include "server.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace standin::testing {

inline constexpr const char* kTestKey = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
inline constexpr const char* kFirstMobile = "0812345678";
inline constexpr const char* kSecondMobile = "0898765432";

// A folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class ManualClock {
public:
    std::chrono::system_clock::time_point now() const { return start_ + std::chrono::seconds(offset_.load()); }
    void advance(std::chrono::seconds by) { offset_ += by.count(); }

private:
    std::chrono::system_clock::time_point start_ = std::chrono::system_clock::now();
    std::atomic<long long> offset_{0};
};

struct Session {
    std::string memid;
    std::string token;
};

class RunningStandin {
public:
    enum class Seed { Demo, None };
    // `web_dir`: the folder of a web app to serve as well (empty for none).
    explicit RunningStandin(const std::filesystem::path& data_dir, Seed seed = Seed::Demo, HttpLimits limits = {},
                            const std::filesystem::path& web_dir = {});
    ~RunningStandin();

    int port() const { return port_; }
    Server& server() { return *server_; }
    const std::filesystem::path& ca() const { return server_->certificates().ca; }
    ManualClock& clock() { return *clock_; }
    std::vector<std::string> log_lines() const;
    // The last log line that holds `marker`, or "".
    std::string last_log_line_with(const std::string& marker) const;

    // A client that trusts the stand-in's CA, with certificate verification on.
    std::unique_ptr<httplib::SSLClient> client() const;

    // POSTs `body` to the operation with the test key; the decoded reply (null when not JSON).
    nlohmann::json call(const std::string& operation, const nlohmann::json& body) const;
    nlohmann::json call(const std::string& operation, const nlohmann::json& body, const Session& session) const;
    httplib::Result post_raw(const std::string& operation, const std::string& body,
                             const httplib::Headers& headers) const;

    Session sign_in(const std::string& mobile, const std::string& pin) const;

private:
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    std::shared_ptr<std::vector<std::string>> log_ = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<std::mutex> log_mutex_ = std::make_shared<std::mutex>();
    std::unique_ptr<Server> server_;
    int port_ = 0;
};

// A connection at the byte level, for what no well-behaved client sends: TLS checked against
// the stand-in's CA, or plain TCP that never starts TLS.
class RawConnection {
public:
    enum class Kind { Tls, Tcp };
    // `source`: the local address to connect from (another client on loopback, 127.0.0.2 say).
    explicit RawConnection(const RunningStandin& standin, Kind kind = Kind::Tls, const char* source = nullptr);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // Connected, and for TLS the handshake done.
    bool ok() const { return ok_; }
    bool send(std::string_view bytes);
    // One HTTP reply (head and a body of its Content-Length) as it arrived, or what came
    // before the connection ended or `limit` passed.
    std::string read_reply(std::chrono::milliseconds limit);
    // Whether the stand-in ends the connection within `limit`.
    bool closed_within(std::chrono::milliseconds limit);

private:
    // Up to `size` bytes; 0 at the end of the connection, -1 when nothing came by `until`.
    long read_some(char* into, std::size_t size, std::chrono::steady_clock::time_point until);

    int fd_ = -1;
    void* tls_context_ = nullptr;
    void* tls_ = nullptr;
    bool ok_ = false;
};

// A request head with the given lines (each without its line end) after the request line.
std::string request_head(const std::string& request_line, const std::vector<std::string>& lines);

// POSTs `body` to the operation with the test key from the local address `source`; the
// decoded reply (null when there is none or it is not JSON).
nlohmann::json call_from(const RunningStandin& standin, const char* source, const std::string& operation,
                         const nlohmann::json& body);

// Uploads `bytes` as the picture of kind `module` for shop `shop` from the local address
// `source`; the reply's returnCode and, on success, the picture's name.
std::pair<std::string, std::string> upload_from(const RunningStandin& standin, const char* source, const std::string& shop,
                                                const std::string& bytes, const std::string& module = "02");

// `session` merged into `body` (memid, token).
nlohmann::json with_session(nlohmann::json body, const Session& session);

// The six-digit OTP in the log's SMS line for `mobile`, or "".
std::string otp_from_log(const RunningStandin& standin, const std::string& mobile);
// The new four-digit PIN in the log's SMS line for `mobile`, or "".
std::string pin_from_log(const RunningStandin& standin, const std::string& mobile);

// The shop identifier (text) of the signed-in agent's shop called `name`, or "".
std::string shop_id_named(const RunningStandin& standin, const Session& session, const std::string& name);

// A small valid PNG, and one of about `bytes` bytes (the picture padded with a private chunk).
std::string tiny_png();
std::string padded_png(std::size_t bytes);
// A small valid JPEG.
std::string tiny_jpeg();

}  // namespace standin::testing
