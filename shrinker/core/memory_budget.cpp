/*
 * Hands out shares of a fixed memory total: Take blocks until enough is free, and a Share returns
 * its bytes on destruction and wakes the waiters.
 */
#include "memory_budget.h"

#include <algorithm>

#include "abandoned.h"
#include "picture_error.h"

namespace ambrell {

constexpr size_t kMostDefaultBudget = size_t(1) << 30;

MemoryBudget::Share::~Share() {
  if (!budget_) return;
  const std::lock_guard lock(budget_->mutex_);
  budget_->available_ += bytes_;
  budget_->returned_.notify_all();
}

MemoryBudget::Share MemoryBudget::Take(size_t bytes, std::stop_token stop) {
  // More than the whole budget could never be granted, so it fails at once instead of waiting.
  if (bytes > bytes_) throw NotEnoughMemory(bytes, bytes_);
  std::unique_lock lock(mutex_);
  // A stop request ends the wait with false.
  if (!returned_.wait(lock, stop, [&] { return available_ >= bytes; })) throw Abandoned();
  available_ -= bytes;
  return Share(*this, bytes);
}

// A quarter of physical memory, at most 1 GiB.
size_t DefaultMemoryBudget() { return std::min(PhysicalMemory() / 4, kMostDefaultBudget); }

}  // namespace ambrell
