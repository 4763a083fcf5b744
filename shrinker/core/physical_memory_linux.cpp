/*
 * Physical memory on Linux is the count of physical pages times the page size, both read from
 * sysconf.
 */
#include <unistd.h>

#include "memory_budget.h"

namespace ambrell {

size_t PhysicalMemory() { return size_t(sysconf(_SC_PHYS_PAGES)) * size_t(sysconf(_SC_PAGE_SIZE)); }

}  // namespace ambrell
