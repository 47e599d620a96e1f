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

// For the end-to-end test's search of what the app leaves on the phone: when the environment
// variable ORVANI_STANDIN_TOKEN_FILE names a file, each sign-in token issued is appended to it
// as a line of its own (the file made 0600), before the reply goes out. Tokens go nowhere else.
void note_issued_token(std::string_view token);

// `text` with every byte outside printable ASCII replaced by '?', for paths and other
// values that come from outside and must not break or forge log lines.
std::string printable(std::string_view text);

}  // namespace standin
