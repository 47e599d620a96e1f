#include "script.h"

#include <sstream>

namespace tour {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string trimmed(const std::string& line) {
    size_t begin = 0, end = line.size();
    while (begin < end && isBlank(line[begin])) ++begin;
    while (end > begin && isBlank(line[end - 1])) --end;
    return line.substr(begin, end - begin);
}

// One UTF-8 character: a lead byte and only continuation bytes after it.
bool isOneCharacter(const std::string& text) {
    if (text.empty()) return false;
    for (size_t i = 1; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return false;
    return true;
}

}  // namespace

bool splitWords(const std::string& line, std::vector<std::string>& words) {
    words.clear();
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                word += line[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                word += c;
            }
        } else if (c == '"') {
            quoted = true;
            inWord = true;
        } else if (isBlank(c)) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) return false;
    if (inWord) words.push_back(word);
    return true;
}

ParsedTour parseTour(const std::string& text) {
    ParsedTour tour;
    std::istringstream in(text);
    std::string raw;
    for (int number = 1; std::getline(in, raw); ++number) {
        const std::string line = trimmed(raw);
        if (line.empty() || line[0] == '#') continue;
        TourLine parsed{number, line, {}};
        if (!splitWords(line, parsed.words)) {
            tour.error = "a quote is not closed";
            tour.errorAt = std::move(parsed);
            return tour;
        }
        // What is typed may be a PIN: messages show only how long it is, and no character key.
        if (parsed.words.size() == 3 && parsed.words[0] == "type")
            parsed.text = "type " + parsed.words[1] + " (" + std::to_string(parsed.words[2].size()) + " bytes)";
        if (parsed.words.size() == 3 && parsed.words[0] == "tap" && parsed.words[1] == "key" &&
            isOneCharacter(parsed.words[2]))
            parsed.text = "tap key (a character)";
        tour.lines.push_back(std::move(parsed));
    }
    return tour;
}

}  // namespace tour
