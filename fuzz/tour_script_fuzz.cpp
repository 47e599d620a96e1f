// The tour script reader with any text: it never fails on its input, numbers the lines it keeps
// in order and within the text, and keeps no line without words.
#include "platform/qt/tour_script.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const qtplatform::ParsedTour tour = qtplatform::parseTour(text);
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    int previous = 0;
    for (const qtplatform::TourLine& line : tour.lines) {
        require(line.number > previous && line.number <= lines, "lines numbered in order within the text");
        require(!line.words.empty(), "a kept line has words");
        previous = line.number;
    }
    if (!tour.error.empty())
        require(tour.errorAt.number > previous && tour.errorAt.number <= lines, "the failing line comes after the kept ones");
    return 0;
}
