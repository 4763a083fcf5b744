/*
 * Builds PictureError values. The exception text joins heading and reason with ". ", and the
 * factories fill in fixed headings and reasons, with sizes given in whole megabytes.
 */
#include "picture_error.h"

namespace ambrell {
namespace {

// This rounds up to whole MiB: 1 byte gives "1 MB", and 1048577 bytes give "2 MB".
std::string Megabytes(size_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB"; }

}  // namespace

PictureError::PictureError(std::string heading, std::string reason)
    : std::runtime_error(heading + ". " + reason), heading_(std::move(heading)), reason_(std::move(reason)) {}

PictureError DamagedPicture(std::string reason) { return PictureError("Damaged picture", std::move(reason)); }

PictureError NotEnoughMemory(size_t needed, size_t budget) {
  return PictureError("Not enough memory for picture",
                      "It needs " + Megabytes(needed) + ", more than the memory budget of " + Megabytes(budget));
}

PictureError OutOfMemory() { return PictureError("Not enough memory for picture", "The system has no more to give"); }

}  // namespace ambrell
