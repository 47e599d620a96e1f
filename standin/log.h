// The stand-in's log: plain lines to standard error, one per request and one per notable event.
//
// No line may hold the service key, a PIN, a token or an OTP, with two exceptions that stand
// for the SMS the real service would send (there is no SMS here): the OTP of a registration
// and a PIN or shop password the service has just generated. Those lines are written by
// `sms`, so that they are easy to find and to keep apart.
#pragma once

#include <functional>
#include <mutex>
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

// `text` with every byte outside printable ASCII replaced by '?', for paths and other
// values that come from outside and must not break or forge log lines.
std::string printable(std::string_view text);

}  // namespace standin
