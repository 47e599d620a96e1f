#include "log.h"

#include <cstdio>

namespace standin {

Log::Log()
    : sink_([](std::string_view line) {
          std::fwrite(line.data(), 1, line.size(), stderr);
          std::fputc('\n', stderr);
          std::fflush(stderr);
      }) {}

Log::Log(Sink sink) : sink_(std::move(sink)) {}

void Log::line(std::string_view text) {
    std::lock_guard lock(mutex_);
    sink_(text);
}

void Log::sms(std::string_view mobile, std::string_view text) {
    line("SMS to " + printable(mobile) + ": " + std::string(text));
}

std::string printable(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c < 0x20 || c > 0x7e) c = '?';
    return out;
}

}  // namespace standin
