#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ambrell {

// The system's text for an errno value, in English whatever the user's locale.
std::string SystemErrorText(int errorNumber);

// The whole file; throws "Cannot open file "…". <reason>" when it cannot be read.
std::vector<uint8_t> ReadWholeFile(const std::string& path);

// A file that is to replace the one at `path` once it is complete. It is written unnamed
// in the same folder, so nothing of it can be seen before Commit, and it is gone without
// a trace when never committed. A symbolic link is written through to its target, and the
// replaced file keeps its permission bits. Every failure throws
// "Cannot create file "…". <reason>" and leaves the earlier file untouched.
class OutputFile {
 public:
  explicit OutputFile(const std::string& path);
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  ~OutputFile();

  // Appends the bytes; after a failure nothing more is written and the error is kept.
  bool Write(std::span<const uint8_t> bytes);
  int WriteError() const { return writeError_; }
  [[noreturn]] void Fail(int errorNumber) const;

  // Flushes the file to the disk and puts it in place of the earlier one in one step.
  void Commit();

 private:
  void Discard() noexcept;

  std::string path_;    // as given, for the error texts
  std::string target_;  // the file to replace, links followed
  std::string named_;   // a temporary name the file has, if any
  int fd_ = -1;
  int writeError_ = 0;
};

}  // namespace ambrell
