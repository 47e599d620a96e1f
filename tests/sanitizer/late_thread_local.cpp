#include <cstdlib>

// A block of 8 bytes: malloc's first of its size, which lands 16 bytes into a page.
thread_local void* held = nullptr;

extern "C" void hold() {
    std::free(held);
    held = std::malloc(1000);
}
