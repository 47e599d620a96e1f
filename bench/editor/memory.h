// The process's memory as the kernel and the allocator count it (Linux, glibc).
#pragma once

#include <cstddef>

namespace bench {

// Resident memory now (VmRSS), in kB.
long residentKb();
// The most resident memory since the start or since the last resetPeak (VmHWM), in kB.
long peakResidentKb();
// Starts the peak afresh from the memory resident now, so that a peak belongs to one phase.
// False when the kernel does not allow it; the peak then counts from the start.
bool resetPeak();
// Bytes handed out by malloc and not freed: grows with leaks long before the resident memory.
std::size_t heapInUseBytes();

}  // namespace bench
