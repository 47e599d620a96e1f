// The picture-header reader with any bytes as the file: it reads no further than the file, never
// fails, and gives a size only as whole non-negative numbers.
#include "engine/display.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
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

// One file in memory for every input, reached by a path as the reader wants it.
int memoryFile() {
    static const int fd = memfd_create("picture", 0);
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int fd = memoryFile();
    require(fd >= 0 && ftruncate(fd, 0) == 0, "the memory file");
    require(size == 0 || pwrite(fd, data, size, 0) == static_cast<ssize_t>(size), "the memory file");
    const auto picture = engine::pictureSize("/proc/self/fd/" + std::to_string(fd));
    if (picture) {
        for (double side : {picture->width, picture->height})
            require(std::isfinite(side) && side >= 0 && side == std::floor(side), "a size of whole numbers");
    }
    return 0;
}
