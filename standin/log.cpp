/*
 * Passes log lines to a sink, stderr by default, one at a time under a lock, and appends issued
 * tokens to a file if the environment names one.
 */
#include "log.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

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

void note_issued_token(std::string_view token) {
    static std::mutex mutex;
    const char* path = std::getenv("ORVANI_STANDIN_TOKEN_FILE");
    if (!path || !*path) return;
    const std::lock_guard<std::mutex> lock(mutex);
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // Token and newline go out in a single write to a file opened for appending.
    const std::string line = std::string(token) + "\n";
    (void)!::write(fd, line.data(), line.size());
    ::close(fd);
}

std::string printable(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c < 0x20 || c > 0x7e) c = '?';
    return out;
}

}  // namespace standin
