#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace ambrell {

// Rows of a picture handed from the threads that decode them, in any order, to the one
// that takes them in order: a ring of `capacity` rows. A producer waits while its row would
// be more than `capacity` rows ahead of the one being taken.
class RowRing {
 public:
  RowRing(size_t rowBytes, size_t capacity);

  // Producers: the slot for `row`, waiting for room; nullptr once the ring is abandoned.
  uint8_t* Slot(size_t row);
  // The row is in its slot; `flat`: it and every later row are the same.
  void Publish(size_t row, bool flat);
  // Ends the rows with a producer's failure, which the consumer then meets.
  void Fail(std::exception_ptr error);

  // The consumer: waits for `row`, which stays valid until the next Take. Rethrows a
  // producer's failure. `flat` as published.
  const uint8_t* Take(size_t row, bool& flat);
  // The consumer gives up: producers stop.
  void Abandon();
  bool abandoned();

 private:
  const size_t rowBytes_;
  const size_t capacity_;
  std::unique_ptr<uint8_t[]> rows_;  // not cleared: every row is written before it is read
  std::vector<int64_t> rowInSlot_;   // the row whose data a slot holds, or -1
  std::vector<bool> flatInSlot_;
  size_t taking_ = 0;  // rows below are taken
  bool abandoned_ = false;
  std::exception_ptr error_;
  std::mutex mutex_;
  std::condition_variable changed_;
};

}  // namespace ambrell
