#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "file_io.h"
#include "size_rules.h"

namespace ambrell {

// Encodes target rows on a thread of its own while the caller goes on decoding, so that
// one picture keeps two cores busy. Rows pass through a small ring; the bytes and any
// error of the encoder come back from Finish.
class EncodingThread {
 public:
  // With `file`, the encoder writes into it (see JpegEncoder).
  EncodingThread(PictureSize size, OutputFile* file);
  ~EncodingThread();
  EncodingThread(const EncodingThread&) = delete;
  EncodingThread& operator=(const EncodingThread&) = delete;

  // Hands over the next row, three bytes a pixel; waits while the ring is full.
  void Put(const uint8_t* row);
  // Waits for the encoder and returns the encoded picture, or throws its error.
  std::vector<uint8_t> Finish();

 private:
  void Encode();
  void Stop();

  const PictureSize size_;
  OutputFile* const file_;
  const size_t stride_;
  std::vector<uint8_t> ring_;
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t produced_ = 0;
  size_t consumed_ = 0;
  bool abandoned_ = false;
  std::exception_ptr error_;
  std::vector<uint8_t> encoded_;
  std::thread thread_;
};

}  // namespace ambrell
