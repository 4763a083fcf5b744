
/*
 * Physical memory on Windows comes from GlobalMemoryStatusEx, which needs dwLength set first; the
 * result is 4 GiB when the query fails.
 */
#include <windows.h>

#include "memory_budget.h"

namespace ambrell {

size_t PhysicalMemory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  return GlobalMemoryStatusEx(&status) ? size_t(status.ullTotalPhys) : size_t(1) << 32;
}

}  // namespace ambrell
