#pragma once

#include <csetjmp>
#include <cstdio>
#include <stdexcept>

// After <cstdio>: libjpeg's header uses FILE.
#include <jpeglib.h>

namespace ambrell {

// A failure reported by libjpeg, carrying its message number.
class JpegError : public std::runtime_error {
 public:
  explicit JpegError(int messageCode);
  int code() const { return code_; }

 private:
  int code_;
};

// libjpeg's error manager for one codec object. Its error exit jumps back into Guarded,
// the only frame between the jump target and libjpeg, which then throws JpegError;
// warnings and trace messages are dropped.
struct JpegErrorTrap {
  jpeg_error_mgr manager;  // first member: libjpeg hands back a pointer to it
  std::jmp_buf jump;

  JpegErrorTrap();
};

// Runs one libjpeg call. `call` must keep no object with a destructor alive, since the
// error exit leaves it by longjmp.
template <class Call>
auto Guarded(JpegErrorTrap& trap, Call&& call) -> decltype(call()) {
  if (setjmp(trap.jump) != 0) throw JpegError(trap.manager.msg_code);
  return call();
}

}  // namespace ambrell
