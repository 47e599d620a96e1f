#include "memory.h"

#include <malloc.h>

#include <fstream>
#include <string>

namespace bench {

namespace {

// A "Name:   1234 kB" line of /proc/self/status; -1 when it is not there.
long statusKb(const std::string& name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
    return -1;
}

}  // namespace

long residentKb() { return statusKb("VmRSS"); }

long peakResidentKb() { return statusKb("VmHWM"); }

bool resetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

std::size_t heapInUseBytes() { return mallinfo2().uordblks; }

}  // namespace bench
