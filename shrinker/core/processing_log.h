#pragma once

#include <string>

namespace ambrell {

// Where ShrinkPicture reports: one line for each picture written or refused.
class ProcessingLog {
 public:
  virtual ~ProcessingLog() = default;
  virtual void Append(const std::string& line) = 0;
};

// The two lines, as the processing panel shows them.
std::string WrittenLine(const std::string& outputPath);
std::string RefusedLine(const std::string& sourcePath);

}  // namespace ambrell
