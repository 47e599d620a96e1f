#include "files.h"

#include <cctype>
#include <cstdlib>

namespace tour {

namespace {

const std::string kOtpSaid = "รหัส OTP ของคุณคือ ";
constexpr std::size_t kOtpDigits = 6;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::optional<std::string> otpIn(const std::string& line) {
    for (auto at = line.find(kOtpSaid); at != std::string::npos; at = line.find(kOtpSaid, at + 1)) {
        const std::size_t start = at + kOtpSaid.size();
        std::size_t end = start;
        while (end < line.size() && isDigit(line[end])) ++end;
        if (end - start == kOtpDigits) return line.substr(start, kOtpDigits);
    }
    return std::nullopt;
}

}  // namespace

TourPath resolveTourPath(const std::string& word, const std::filesystem::path& folder) {
    if (word.empty()) return {{}, "no file is named"};
    std::string text = word;
    if (text[0] == '$') {
        std::size_t end = 1;
        while (end < text.size() && isNameChar(text[end])) ++end;
        const std::string name = text.substr(1, end - 1);
        if (name.empty()) return {{}, "no variable name after $ in " + word};
        const char* value = std::getenv(name.c_str());
        if (!value || !*value) return {{}, "the environment variable " + name + " is not set"};
        text = value + text.substr(end);
    }
    std::filesystem::path path(text);
    if (path.is_relative()) path = folder / path;
    return {path.lexically_normal(), {}};
}

std::optional<std::string> lastOtp(const std::string& log) {
    std::optional<std::string> found;
    std::size_t begin = 0;
    while (begin <= log.size()) {
        const std::size_t end = std::min(log.find('\n', begin), log.size());
        if (auto otp = otpIn(log.substr(begin, end - begin))) found = std::move(otp);
        begin = end + 1;
    }
    return found;
}

}  // namespace tour
