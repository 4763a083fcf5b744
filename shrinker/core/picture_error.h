#pragma once

#include <stdexcept>
#include <string>

namespace ambrell {

// A picture that cannot be shrunk for a reason the program finds itself (libjpeg's own
// failures are JpegError): damaged beyond what decoding it could be worth, or needing more
// memory than it may have. Its text names the picture once the file is known.
class PictureError : public std::runtime_error {
 public:
  PictureError(std::string heading, std::string reason);
  // "<heading> "<path>". <reason>", in the style of the file errors.
  std::string ForFile(const std::string& path) const { return heading_ + " \"" + path + "\". " + reason_; }

 private:
  std::string heading_;
  std::string reason_;
};

// "Damaged picture"
PictureError DamagedPicture(std::string reason);
// "Not enough memory for picture": it needs `needed` bytes, the budget holds `budget`.
PictureError NotEnoughMemory(size_t needed, size_t budget);
// "Not enough memory for picture": the system has none left to give.
PictureError OutOfMemory();

}  // namespace ambrell
