/*
 * Runs a JpegEncoder on a thread of its own, fed through a ring of kRingRows rows guarded by one
 * mutex and condition variable. Put copies a row into slot produced_ modulo the ring size, then
 * counts it. Encode waits for each row, encodes it outside the lock and advances consumed_. An
 * encoder error is stored and rethrown from Put or Finish, and Stop makes the thread leave early.
 */
#include "encoding_thread.h"

#include <algorithm>
#include <cstring>

#include "jpeg_encoder.h"

namespace ambrell {
namespace {

constexpr size_t kRingRows = 64;
// Each side wakes the other only every so many rows, which keeps the handing over cheap.
constexpr size_t kRowsPerWake = 16;

}  // namespace

EncodingThread::EncodingThread(PictureSize size, OutputFile* file)
    : size_(size), file_(file), stride_(size_t(size.width) * 3), ring_(kRingRows * stride_), thread_([this] {
        Encode();
      }) {}

EncodingThread::~EncodingThread() { Stop(); }

void EncodingThread::Stop() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    abandoned_ = true;
    changed_.notify_all();
  }
  thread_.join();
}

void EncodingThread::Put(const uint8_t* row) {
  std::unique_lock lock(mutex_);
  // Waits while all 64 slots hold rows not yet encoded, and gives up at once once the encoder has
  // failed.
  changed_.wait(lock, [&] { return error_ || produced_ - consumed_ < kRingRows; });
  if (error_) std::rethrow_exception(error_);
  const size_t slot = produced_ % kRingRows;
  lock.unlock();
  std::memcpy(&ring_[slot * stride_], row, stride_);
  lock.lock();
  ++produced_;
  // The last row always wakes the encoder, because a height that is not a multiple of 16 would
  // otherwise leave it waiting for ever.
  if (produced_ % kRowsPerWake == 0 || produced_ == size_t(size_.height)) changed_.notify_all();
}

std::vector<uint8_t> EncodingThread::Finish() {
  thread_.join();
  if (error_) std::rethrow_exception(error_);
  return std::move(encoded_);
}

void EncodingThread::Encode() {
  try {
    JpegEncoder encoder(size_, file_);
    for (size_t row = 0; row < size_t(size_.height); ++row) {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return abandoned_ || produced_ > row; });
      if (abandoned_) return;
      lock.unlock();
      encoder.WriteRow(&ring_[(row % kRingRows) * stride_]);
      lock.lock();
      consumed_ = row + 1;
      if (consumed_ % kRowsPerWake == 0) changed_.notify_all();
    }
    encoded_ = encoder.Finish();
  } catch (...) {
    const std::lock_guard lock(mutex_);
    error_ = std::current_exception();
    changed_.notify_all();
  }
}

}  // namespace ambrell
