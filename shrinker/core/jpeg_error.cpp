/*
 * Turns libjpeg's fatal errors into a longjmp back to Guarded, which throws JpegError with the
 * message code; warnings and output are dropped.
 */
#include "jpeg_error.h"

#include <string>

namespace ambrell {
namespace {

[[noreturn]] void JumpToGuard(j_common_ptr codec) {
  // codec->err points at the trap's first member, so the cast recovers the trap.
  std::longjmp(reinterpret_cast<JpegErrorTrap*>(codec->err)->jump, 1);
}

void IgnoreMessage(j_common_ptr, int) {}
void IgnoreOutput(j_common_ptr) {}

}  // namespace

JpegError::JpegError(int messageCode)
    : std::runtime_error("JPEG error #" + std::to_string(messageCode)), code_(messageCode) {}

JpegErrorTrap::JpegErrorTrap() : manager{}, jump{} {
  jpeg_std_error(&manager);
  manager.error_exit = JumpToGuard;
  manager.emit_message = IgnoreMessage;
  manager.output_message = IgnoreOutput;
}

}  // namespace ambrell
