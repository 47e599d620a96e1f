// Files that a tour names: a picture for the photo library, the stand-in's log with the
// one-time passwords it "sent".
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tour {

struct TourPath {
    std::filesystem::path path;
    std::string error;  // empty when the path could be made
};

// `word` as a path: a leading $NAME is the value of that environment variable (so that the
// runs that keep their files in different places can play one tour), and a relative path
// starts in `folder`, the tour's own.
TourPath resolveTourPath(const std::string& word, const std::filesystem::path& folder);

// The six digits of the last line of a log that says "รหัส OTP ของคุณคือ NNNNNN".
std::optional<std::string> lastOtp(const std::string& log);

}  // namespace tour
