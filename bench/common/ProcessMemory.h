#pragma once

// What the process holds, for the benchmarks that measure memory.

// the resident memory of the process, in KiB
double residentKiB();
// the bytes the program holds, whatever the allocator keeps resident for later, in KiB
double heapInUseKiB();
