/*
 * Builds the texts that open and create failures throw as std::runtime_error, with the quoted path
 * before the reason.
 */
#include "file_io.h"

#include <stdexcept>

namespace ambrell {

void ThrowCannotOpen(const std::string& path, const std::string& reason) {
  throw std::runtime_error("Cannot open file \"" + path + "\". " + reason);
}

void ThrowCannotCreate(const std::string& path, const std::string& reason) {
  throw std::runtime_error("Cannot create file \"" + path + "\". " + reason);
}

}  // namespace ambrell
