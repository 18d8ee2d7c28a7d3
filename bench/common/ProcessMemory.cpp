#include "ProcessMemory.h"

#include <malloc.h>
#include <unistd.h>

#include <fstream>

double residentKiB()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024.0);
}

double heapInUseKiB()
{
    const struct mallinfo2 m = mallinfo2();
    return (m.uordblks + m.hblkhd) / 1024.0;
}
