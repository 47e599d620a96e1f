// The stand-in's log: plain lines to standard error, one per request and one per notable event.
//
// No line may hold the service key, a PIN, a token or an OTP, with two exceptions that stand
// for the SMS the real service would send (there is no SMS here): the OTP of a registration
// and a PIN or shop password the service has just generated. Those lines are written by
// `sms`, so that they are easy to find and to keep apart.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace standin {

class Log {
public:
    using Sink = std::function<void(std::string_view line)>;

    // Writes to standard error.
    Log();
    // Writes to `sink` (tests read the log this way).
    explicit Log(Sink sink);

    void line(std::string_view text);
    // A text message that the real service would send to `mobile`.
    void sms(std::string_view mobile, std::string_view text);

private:
    Sink sink_;
    std::mutex mutex_;
};

// A sink that appends lines to the file `path` (made 0600) and keeps it from growing without
// end: once a line would take it past `limit` bytes, the file becomes `path.1` (an older `.1`
// becomes `.2`, and so on up to `.keep`, the oldest being dropped) and a new file is begun. At
// most (keep + 1) × limit bytes are ever held. With `as_standard_error`, standard error is
// pointed at the current file too, so that nothing else written there escapes the limit.
// Nothing, with `error` set, when the file cannot be opened.
// The stand-in's own log file: 8 MB, and three older ones, at most 32 MB in all.
inline constexpr std::uint64_t kLogFileBytes = 8 * 1024 * 1024;
inline constexpr int kLogFilesKept = 3;
std::optional<Log::Sink> rotating_file(const std::filesystem::path& path, std::uint64_t limit, int keep,
                                       bool as_standard_error, std::string& error);

// For the end-to-end test's search of what the app leaves on the phone: when the environment
// variable ORVANI_STANDIN_TOKEN_FILE names a file, each sign-in token issued is appended to it
// as a line of its own (the file made 0600), before the reply goes out. Tokens go nowhere else.
void note_issued_token(std::string_view token);

// `text` with every byte outside printable ASCII replaced by '?', for paths and other
// values that come from outside and must not break or forge log lines.
std::string printable(std::string_view text);

}  // namespace standin
