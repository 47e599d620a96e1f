// Loads the module named on the command line, lets the main thread keep memory in the module's
// thread-local pointer, and exits: the leak check at exit must neither crash nor call the memory
// lost, since the pointer still holds it.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("usage: %s MODULE\nLoads MODULE, keeps memory in its thread-local pointer and exits.\n", argv[0]);
        return 0;
    }
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, argc == 2 ? "unknown option: %s\n" : "usage: %s MODULE\n", argv[argc == 2 ? 1 : 0]);
        return 2;
    }
    void* module = dlopen(argv[1], RTLD_NOW);
    if (!module) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    auto* hold = reinterpret_cast<void (*)()>(dlsym(module, "hold"));
    if (!hold) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    // The module's block is 8 bytes, like the chunks taken here until the last one ends a page:
    // the allocator hands out the next chunk of that size, the block, 16 bytes into a page.
    std::vector<void*> taken;
    taken.reserve(4096);
    while (taken.size() < 4096) {
        taken.push_back(std::malloc(8));
        if (reinterpret_cast<std::uintptr_t>(taken.back()) % 4096 == 4096 - 16) break;
    }
    hold();
    for (void* chunk : taken) std::free(chunk);
    return 0;
}
