// The text of a tour: one command per line, blank lines and lines starting with '#' skipped,
// arguments split as a shell would on spaces, with double quotes around texts that hold
// spaces (\" and \\ inside them for a quote and a backslash). Texts are UTF-8.
#pragma once

#include <string>
#include <vector>

namespace tour {

struct TourLine {
    int number = 0;     // 1-based line in the file
    std::string text;   // the command as written, for messages (without what `type` types or a
                        // character key that `tap key` presses)
    std::vector<std::string> words;
};

struct ParsedTour {
    std::vector<TourLine> lines;
    // Empty when every line could be split; otherwise the first line that could not.
    std::string error;
    TourLine errorAt;
};

// The words of one line, or nothing when a quote is left open.
bool splitWords(const std::string& line, std::vector<std::string>& words);
ParsedTour parseTour(const std::string& text);

}  // namespace tour
