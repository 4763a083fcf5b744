#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// A program the test starts, killed and reaped when the object goes.
class ChildProcess {
 public:
  // Starts `argv` with this process's environment changed by `environment`: "NAME=value"
  // sets a variable, a bare "NAME" removes it. Standard output and error go to the files;
  // it runs in `workingFolder`, or in this process's.
  ChildProcess(std::vector<std::string> argv, const std::vector<std::string>& environment,
               const std::string& standardOutput, const std::string& standardError,
               const std::string& workingFolder = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The exit status (128 + signal for a killed one), or nothing if it still runs after `limit`.
  std::optional<int> WaitFor(std::chrono::milliseconds limit);
  void Kill();
  void Signal(int signal);

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

std::string ReadText(const std::string& path);
// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text);

// Waits until the file's text contains `wanted`; false after `limit`.
bool WaitForText(const std::string& path, const std::string& wanted, std::chrono::milliseconds limit);

}  // namespace testing_support
