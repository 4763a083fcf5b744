#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace ambrell {

// The separator the program puts between a folder and a name (a slash, on Windows a
// backslash), and whether a character separates the parts of a path (a slash, on Windows a
// backslash as well).
extern const char kFolderSeparator;
bool IsFolderSeparator(char c);

// The system's text for one of its error codes, in English whatever the user's locale.
std::string SystemErrorText(int errorCode);

// "Cannot open file "…". <reason>" and "Cannot create file "…". <reason>".
[[noreturn]] void ThrowCannotOpen(const std::string& path, const std::string& reason);
[[noreturn]] void ThrowCannotCreate(const std::string& path, const std::string& reason);

// A picture file opened for reading. Only a regular file is opened (a FIFO, a device, a
// socket or a folder fails at once), and only the bytes it held when it was opened are
// read: a file that grows meanwhile does not make the read grow. It is read piece by piece,
// never held in memory whole. Every failure throws "Cannot open file "…". <reason>".
class SourceFile {
 public:
  explicit SourceFile(const std::string& path);
  ~SourceFile();
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;

  const std::string& path() const { return path_; }
  uint64_t size() const { return size_; }
  // Reads into `bytes` from `offset`; how many were read, 0 at the end it had when opened.
  size_t Read(uint64_t offset, std::span<uint8_t> bytes) const;

 private:
  std::string path_;
  intptr_t handle_;
  uint64_t size_ = 0;
};

// A file that is to replace the one at `path` once it is complete. It is written unnamed
// (or under a temporary name) in the output's folder, so nothing of it can be seen before
// Commit, and it is gone without a trace when never committed. A symbolic link is written
// through only to a regular file, and only where the system's rule for links in sticky
// world-writable folders lets it be followed; nothing but a regular file is ever replaced.
// The replaced file's owner, group, permission bits and extended attributes are kept where
// the system permits, and when the owner cannot be kept neither are set-uid and set-gid.
// Every failure throws "Cannot create file "…". <reason>" and leaves the earlier file as
// it was.
class OutputFile {
 public:
  explicit OutputFile(const std::string& path);
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  ~OutputFile();

  // Appends the bytes; after a failure nothing more is written and the error is kept.
  bool Write(std::span<const uint8_t> bytes);
  int WriteError() const { return writeError_; }
  [[noreturn]] void Fail(int errorCode) const;

  // Flushes the file to the disk and puts it in place of the earlier one in one step.
  void Commit();

 private:
  struct Native;

  std::string path_;  // as given, for the error texts
  std::unique_ptr<Native> native_;
  int writeError_ = 0;
};

}  // namespace ambrell
