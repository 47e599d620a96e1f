#include "log.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace standin {

namespace {

class RotatingFile {
public:
    RotatingFile(std::filesystem::path path, std::uint64_t limit, int keep, bool as_standard_error)
        : path_(std::move(path)), limit_(limit), keep_(keep), as_standard_error_(as_standard_error) {}
    ~RotatingFile() {
        if (fd_ >= 0) ::close(fd_);
    }

    bool open(std::string& error) {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            error = "cannot open the log " + path_.string() + ": " + std::strerror(errno);
            return false;
        }
        ::fchmod(fd, 0600);
        struct stat info {};
        size_ = ::fstat(fd, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
        if (as_standard_error_) ::dup2(fd_, STDERR_FILENO);
        return true;
    }

    // Called under the log's lock.
    void write(std::string_view line) {
        if (size_ > 0 && size_ + line.size() + 1 > limit_) rotate();
        if (fd_ < 0) return;
        std::string text(line);
        text += '\n';
        const ssize_t written = ::write(fd_, text.data(), text.size());
        if (written > 0) size_ += static_cast<std::uint64_t>(written);
    }

private:
    std::filesystem::path numbered(int n) const { return path_.string() + "." + std::to_string(n); }

    void rotate() {
        std::error_code ignored;
        std::filesystem::remove(numbered(keep_), ignored);
        for (int n = keep_ - 1; n >= 1; --n) std::filesystem::rename(numbered(n), numbered(n + 1), ignored);
        if (keep_ > 0) std::filesystem::rename(path_, numbered(1), ignored);
        else std::filesystem::remove(path_, ignored);
        std::string error;
        if (!open(error)) {
            ::close(fd_);
            fd_ = -1;
        }
    }

    const std::filesystem::path path_;
    const std::uint64_t limit_;
    const int keep_;
    const bool as_standard_error_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

}  // namespace

std::optional<Log::Sink> rotating_file(const std::filesystem::path& path, std::uint64_t limit, int keep,
                                       bool as_standard_error, std::string& error) {
    auto file = std::make_shared<RotatingFile>(path, limit, keep, as_standard_error);
    if (!file->open(error)) return std::nullopt;
    return Log::Sink([file](std::string_view line) { file->write(line); });
}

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
