#pragma once

#include <string>
#include <vector>

#include "processing_log.h"

namespace ambrell {

// Keeps the lines a shrink reports, in order.
class RecordingLog : public ProcessingLog {
 public:
  void Append(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

}  // namespace ambrell
