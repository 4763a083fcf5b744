// ambrell-shrink's start on Windows: the words arrive as UTF-16 and become UTF-8. Texts
// for a console are written to it as UTF-16, which shows them whatever its code page is;
// texts for a file or a pipe are written as UTF-8 bytes, as the Linux program writes them.
// Ctrl+C and Ctrl+Break stop it after the pictures in hand, with status 130.

#include <windows.h>

#include "ambrell_shrink.h"
#include "utf16.h"

namespace {

void Print(DWORD which, const std::string& text) {
  const HANDLE handle = GetStdHandle(which);
  DWORD mode = 0, written = 0;
  if (GetConsoleMode(handle, &mode)) {
    const std::wstring wide = ambrell::Utf16(text);
    WriteConsoleW(handle, wide.data(), DWORD(wide.size()), &written, nullptr);
  } else {
    WriteFile(handle, text.data(), DWORD(text.size()), &written, nullptr);
  }
}

std::stop_source stop;

BOOL WINAPI Interrupted(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  stop.request_stop();
  return TRUE;
}

}  // namespace

void PrintOut(const std::string& text) { Print(STD_OUTPUT_HANDLE, text); }

void PrintError(const std::string& text) { Print(STD_ERROR_HANDLE, text); }

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) words.push_back(ambrell::Utf8(argv[i]));
  SetConsoleCtrlHandler(Interrupted, TRUE);
  const int status = AmbrellShrink(words, stop.get_token());
  return status == kStopped ? 130 : status;
}
