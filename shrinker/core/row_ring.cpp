/*
 * Hands rows from producer threads to one consumer through a fixed ring, with one mutex and
 * condition variable over all state. Slot waits for room, and Publish records which row a slot
 * holds and whether it is flat. Take marks the rows before it taken and waits for its own row.
 * Fail and Abandon wake every waiter.
 */
#include "row_ring.h"

namespace ambrell {

RowRing::RowRing(size_t rowBytes, size_t capacity)
    : rowBytes_(rowBytes),
      capacity_(capacity),
      rows_(new uint8_t[rowBytes * capacity]),
      rowInSlot_(capacity, -1),
      flatInSlot_(capacity, false) {}

uint8_t* RowRing::Slot(size_t row) {
  std::unique_lock lock(mutex_);
  // The row taken last stays valid until the next Take, so it keeps its slot.
  changed_.wait(lock, [&] { return abandoned_ || row + 1 < taking_ + capacity_ || (taking_ == 0 && row < capacity_); });
  if (abandoned_) return nullptr;
  return rows_.get() + (row % capacity_) * rowBytes_;
}

void RowRing::Publish(size_t row, bool flat) {
  const std::lock_guard lock(mutex_);
  // Stamping the row number lets Take tell this row from an older one in the same slot.
  rowInSlot_[row % capacity_] = int64_t(row);
  flatInSlot_[row % capacity_] = flat;
  changed_.notify_all();
}

void RowRing::Fail(std::exception_ptr error) {
  const std::lock_guard lock(mutex_);
  // Only the first failure is kept.
  if (!error_) error_ = error;
  changed_.notify_all();
}

const uint8_t* RowRing::Take(size_t row, bool& flat) {
  std::unique_lock lock(mutex_);
  // Moving taking_ to row + 1 frees the slot of the row taken before, and producers waiting for
  // room are woken.
  taking_ = row + 1;
  changed_.notify_all();
  changed_.wait(lock, [&] { return error_ || rowInSlot_[row % capacity_] == int64_t(row); });
  // If the wait ended on an error without the row, the error is rethrown; a row already published
  // is still returned after a failure.
  if (rowInSlot_[row % capacity_] != int64_t(row)) std::rethrow_exception(error_);
  flat = flatInSlot_[row % capacity_];
  return rows_.get() + (row % capacity_) * rowBytes_;
}

void RowRing::Abandon() {
  const std::lock_guard lock(mutex_);
  abandoned_ = true;
  changed_.notify_all();
}

bool RowRing::abandoned() {
  const std::lock_guard lock(mutex_);
  return abandoned_;
}

}  // namespace ambrell
