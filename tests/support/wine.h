#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "xvfb.h"

namespace testing_support {

// A Wine prefix of its own in `folder`, on a private X server, for running the Windows
// programs; made ready (wineboot) before the constructor returns, its server stopped after.
class Wine {
 public:
  explicit Wine(const std::filesystem::path& folder);
  ~Wine();
  Wine(const Wine&) = delete;
  Wine& operator=(const Wine&) = delete;

  // The changes to a child's environment that run it in this prefix and on its display.
  const std::vector<std::string>& environment() const { return environment_; }
  const std::string& display() const { return xvfb_->DisplayVariable(); }
  const std::filesystem::path& prefix() const { return prefix_; }
  // Stops the prefix's server, so that the next program starts it again with the settings
  // of the registry as they are now.
  void Restart();
  // The command line that runs `program` under Wine with `arguments`.
  static std::vector<std::string> Command(const std::string& program, std::vector<std::string> arguments = {});
  // The name Wine's programs know a file of this system by.
  static std::string WindowsPath(const std::filesystem::path& path);

 private:
  std::filesystem::path prefix_;
  std::unique_ptr<Xvfb> xvfb_;
  std::vector<std::string> environment_;
};

}  // namespace testing_support
