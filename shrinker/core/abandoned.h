#pragma once

#include <exception>

namespace ambrell {

// Work given up because it was asked to stop; nothing of it is kept, and it is no error.
class Abandoned : public std::exception {
 public:
  const char* what() const noexcept override { return "abandoned"; }
};

}  // namespace ambrell
