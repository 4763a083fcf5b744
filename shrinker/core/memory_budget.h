#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <stop_token>
#include <utility>

namespace ambrell {

// The memory that the pictures shrunk at once may take beyond the few rows that streaming
// needs: the coefficients of pictures coded in several scans, and turned pictures held
// whole. A picture takes its share before it starts and gives it back when it is done;
// while others hold too much of the budget it waits.
class MemoryBudget {
 public:
  explicit MemoryBudget(size_t bytes) : bytes_(bytes), available_(bytes) {}
  MemoryBudget(const MemoryBudget&) = delete;
  MemoryBudget& operator=(const MemoryBudget&) = delete;

  size_t bytes() const { return bytes_; }

  class Share {
   public:
    Share(MemoryBudget& budget, size_t bytes) : budget_(&budget), bytes_(bytes) {}
    Share(Share&& other) noexcept : budget_(std::exchange(other.budget_, nullptr)), bytes_(other.bytes_) {}
    Share& operator=(Share&&) = delete;
    ~Share();
    size_t bytes() const { return bytes_; }

   private:
    MemoryBudget* budget_;
    size_t bytes_;
  };

  // Takes `bytes`, waiting until they are free. Throws NotEnoughMemory for more than the
  // whole budget, and Abandoned when `stop` is asked for while it waits.
  Share Take(size_t bytes, std::stop_token stop = {});

 private:
  const size_t bytes_;
  size_t available_;
  std::mutex mutex_;
  std::condition_variable_any returned_;
};

// A quarter of the machine's memory, at most 1 GiB.
size_t DefaultMemoryBudget();

// The machine's physical memory, in bytes.
size_t PhysicalMemory();

}  // namespace ambrell
