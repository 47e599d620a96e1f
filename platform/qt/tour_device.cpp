// The tour's commands for what the phone itself does: its position, its photo library and the
// SMS with a one-time password, which the stand-in writes to its log.
#include "tour.h"

#include "coordinates.h"
#include "tour_files.h"

#include <fstream>
#include <sstream>

namespace qtplatform {

namespace {

// A file word that names a variable must find it set before the tour starts.
std::optional<std::string> checkFile(const std::string& word) {
    // The folder cannot change whether a word resolves, so "." stands in for the tour's own and
    // the path made here is dropped; only the error counts.
    const TourPath resolved = resolveTourPath(word, ".");
    if (!resolved.error.empty()) return resolved.error;
    return std::nullopt;
}

// Binary mode keeps the bytes as they are in the file. A file that cannot be opened gives nothing,
// while an empty one gives an empty text.
std::optional<std::string> readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// Three answers: nothing when the command is not one of these, an empty string when the line is
// good, otherwise the message to show. Whether a named file exists is not checked here.
std::optional<std::string> checkDeviceLine(const TourLine& line) {
    const auto& w = line.words;
    const std::string& command = w.front();
    if (command == "position") {
        if (w.size() == 2 && w[1] == "none") return std::string();
        if (w.size() != 3) return "usage: position LAT LON | position none";
        if (!parseGeoPoint(w[1], w[2])) return "the position is no latitude (±90) and longitude (±180) in degrees";
        return std::string();
    }
    if (command == "pick") {
        if (w.size() != 2) return "usage: pick FILE | pick cancel";
        if (w[1] == "cancel") return std::string();
        // checkFile says "no complaint" with nothing, which here would mean "not my command", so
        // it is turned into the empty string.
        return checkFile(w[1]).value_or(std::string());
    }
    if (command == "typeotp") {
        if (w.size() != 3) return "usage: typeotp \"PLACEHOLDER\" FILE or typeotp #N FILE";
        return checkFile(w[2]).value_or(std::string());
    }
    return std::nullopt;
}

// Tells whether the command was one of these, not whether it worked: a path that cannot be made
// calls fail and still returns true. Words are indexed and the parsed point is dereferenced
// unchecked, so the line must have passed checkDeviceLine.
bool Tour::runDevice(const TourLine& line) {
    const auto& w = line.words;
    const std::string& command = w[0];
    if (command == "position") {
        PositionSource source;
        if (w[1] != "none") source = {PositionSource::Kind::Fixed, *parseGeoPoint(w[1], w[2]), {}};
        platform_.setPositionSource(source);
        afterEvents();
    } else if (command == "pick") {
        // Left empty for "pick cancel", which hands the library no file.
        std::optional<std::filesystem::path> chosen;
        if (w[1] != "cancel") {
            const TourPath file = resolveTourPath(w[1], folder_);
            if (!file.error.empty()) {
                fail(file.error);
                return true;
            }
            chosen = file.path;
        }
        platform_.photoLibrary().choose(chosen);
        afterEvents();
    } else if (command == "typeotp") {
        const TourPath log = resolveTourPath(w[2], folder_);
        if (!log.error.empty()) {
            fail(log.error);
            return true;
        }
        // Both callbacks hold these by shared pointer: the condition fills in the field and the
        // digits, and the action reads them after this call's own variables are gone.
        auto field = std::make_shared<std::shared_ptr<engine::TextField>>();
        auto otp = std::make_shared<std::string>();
        when(
            [this, which = w[1], file = log.path, field, otp]() -> std::optional<std::string> {
                if (auto why = shownField(which, *field)) return why;
                // Read anew each time the condition runs, so a message logged since the last look
                // is found.
                const auto text = readFile(file);
                if (!text) return "cannot read " + file.string();
                const auto found = lastOtp(*text);
                if (!found) return file.string() + " has no OTP message";
                *otp = *found;
                return std::nullopt;
            },
            [this, field, otp] {
                // The digits are a secret like a PIN: only their number is shown.
                say("typing an OTP of " + std::to_string(otp->size()) + " digits");
                window_.canvas().fields().typeAsAgent(**field, *otp);
                afterEvents();
            });
    } else {
        return false;
    }
    return true;
}

}  // namespace qtplatform
