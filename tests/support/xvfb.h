#pragma once

#include <memory>
#include <string>

#include "child_process.h"

namespace testing_support {

// A private X server for one test, on a display number it picks itself; it does not reset
// when its last client leaves.
class Xvfb {
 public:
  // Writes the server's output into files in `folder`; throws when it does not start.
  explicit Xvfb(const std::string& folder);
  // "DISPLAY=:N", for a child's environment.
  const std::string& DisplayVariable() const { return display_; }

 private:
  std::unique_ptr<ChildProcess> server_;
  std::string display_;
};

}  // namespace testing_support
