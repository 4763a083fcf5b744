// Files on Windows: paths stay UTF-8 until they reach the system, which gets them as UTF-16
// through the wide calls only, with the long-path prefix, so that any name and any length
// works whatever the system's code page.

#include <windows.h>

#include <algorithm>
#include <random>
#include <utility>

#include "file_io.h"
#include "picture_folder.h"
#include "utf16.h"

namespace ambrell {
namespace {

constexpr char kNotRegular[] = "Not a regular file.";

// The path as the wide calls take it: absolute, with backslashes and the prefix that lifts
// the limit of 260 characters.
std::wstring SystemPath(const std::string& path) {
  // The UTF-8 path becomes UTF-16 and every slash a backslash, since the prefixed form below
  // reaches the system without that conversion.
  std::wstring wide = Utf16(path);
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';
  if (wide.starts_with(L"\\\\?\\")) return wide;
  // Asked with no buffer, GetFullPathNameW gives the length needed, null included; when it fails,
  // the path goes on unprefixed.
  const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return wide;
  std::wstring full(length, L'\0');
  // Given a buffer, it returns the length without the null, so the resize drops the trailing null
  // character.
  full.resize(GetFullPathNameW(wide.c_str(), length, full.data(), nullptr));
  // A network path such as \\server\share\a.jpg becomes \\?\UNC\server\share\a.jpg, its two
  // leading backslashes giving way to the UNC prefix.
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

// A name of twelve random letters or digits in `folder`; on a clash the caller draws again.
std::wstring TemporaryPath(const std::wstring& folder) {
  static std::mt19937_64 generator{std::random_device{}()};
  static constexpr wchar_t kLetters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
  std::wstring name = folder + L"\\.ambrell-";
  for (int i = 0; i < 12; ++i) name += kLetters[generator() % (sizeof kLetters / sizeof kLetters[0] - 1)];
  return name + L".tmp";
}

}  // namespace

const char kFolderSeparator = '\\';

bool IsFolderSeparator(char c) { return c == '\\' || c == '/'; }

std::string SystemErrorText(int errorCode) {
  wchar_t* text = nullptr;
  // The system allocates the text itself and puts its pointer in `text`; on failure the length is
  // 0, which leads to the numbered fallback.
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                     nullptr, DWORD(errorCode), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message(text, length);
  LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
    message.pop_back();
  return message.empty() ? "Error " + std::to_string(DWORD(errorCode)) : Utf8(message);
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(SystemPath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<FolderEntry> ReadFolder(const std::string& folder) {
  WIN32_FIND_DATAW found;
  // The basic level leaves out the short 8.3 names, and the large fetch asks the system for bigger
  // batches of entries.
  const HANDLE search = FindFirstFileExW((SystemPath(folder) + L"\\*").c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) ThrowCannotOpen(folder, SystemErrorText(int(GetLastError())));
  std::vector<FolderEntry> entries;
  // A do-while, because FindFirstFileExW already returned the first entry; the loop ends when
  // FindNextFileW fails, for lack of entries or any other error.
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const DWORD attributes = found.dwFileAttributes;
    // Folders only as themselves, not through links or junctions.
    FolderEntry::Kind kind = FolderEntry::Kind::File;
    // Anything that is not a folder, a link to a file among them, counts as a file; a folder that
    // is a reparse point, such as a junction or symbolic link, is reported as Other.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
      kind = attributes & FILE_ATTRIBUTE_REPARSE_POINT ? FolderEntry::Kind::Other : FolderEntry::Kind::Folder;
    entries.push_back({Utf8(name), kind, (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0});
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return entries;
}

SourceFile::SourceFile(const std::string& path) : path_(path), handle_(intptr_t(INVALID_HANDLE_VALUE)) {
  // Shared for deleting too, so that the output may replace the source while it is read.
  const HANDLE file =
      CreateFileW(SystemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) ThrowCannotOpen(path, SystemErrorText(int(GetLastError())));
  handle_ = intptr_t(file);
  LARGE_INTEGER size{};
  if (GetFileType(file) != FILE_TYPE_DISK) ThrowCannotOpen(path, kNotRegular);
  if (!GetFileSizeEx(file, &size)) ThrowCannotOpen(path, SystemErrorText(int(GetLastError())));
  // The size is read once here, and Read never goes past it, so a file that grows is read only as
  // far as it was.
  size_ = uint64_t(size.QuadPart);
}

SourceFile::~SourceFile() {
  if (HANDLE(handle_) != INVALID_HANDLE_VALUE) CloseHandle(HANDLE(handle_));
}

size_t SourceFile::Read(uint64_t offset, std::span<uint8_t> bytes) const {
  if (offset >= size_) return 0;
  // The offset goes into the two halves of OVERLAPPED, so each read names its own position instead
  // of relying on the handle's file pointer.
  OVERLAPPED at{};
  at.Offset = DWORD(offset);
  at.OffsetHigh = DWORD(offset >> 32);
  DWORD got = 0;
  // Capped at the bytes left and at 1 GiB: asking for 3 GiB at offset 0 of a 2 GiB file reads at
  // most 1 GiB.
  const DWORD wanted = DWORD(std::min<uint64_t>({uint64_t(bytes.size()), size_ - offset, uint64_t(1) << 30}));
  if (!ReadFile(HANDLE(handle_), bytes.data(), wanted, &got, &at) && GetLastError() != ERROR_HANDLE_EOF)
    ThrowCannotOpen(path_, SystemErrorText(int(GetLastError())));
  return got;
}

struct OutputFile::Native {
  std::wstring target;
  std::wstring temporary;
  HANDLE file = INVALID_HANDLE_VALUE;

  void Close() noexcept {
    if (file != INVALID_HANDLE_VALUE) CloseHandle(std::exchange(file, INVALID_HANDLE_VALUE));
  }
  // The handle is closed before the deletion, because the file was opened without sharing.
  void Discard() noexcept {
    Close();
    if (!temporary.empty()) DeleteFileW(std::exchange(temporary, {}).c_str());
  }
};

OutputFile::OutputFile(const std::string& path) : path_(path), native_(std::make_unique<Native>()) {
  native_->target = SystemPath(path);
  const DWORD attributes = GetFileAttributesW(native_->target.c_str());
  // A folder at the output path is refused at once; a missing output is fine, since Commit moves
  // the new file there.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) Fail(ERROR_ACCESS_DENIED);
  const std::wstring folder = FolderOf(native_->target);
  for (;;) {
    std::wstring candidate = TemporaryPath(folder);
    // No sharing keeps others out while it is written; CREATE_NEW fails with ERROR_FILE_EXISTS on
    // a taken name, and only then is another name drawn.
    native_->file =
        CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (native_->file != INVALID_HANDLE_VALUE) {
      native_->temporary = std::move(candidate);
      return;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) Fail(int(GetLastError()));
  }
}

OutputFile::OutputFile(OutputFile&& other) noexcept = default;

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    if (native_) native_->Discard();
    path_ = std::move(other.path_);
    native_ = std::move(other.native_);
    writeError_ = other.writeError_;
  }
  return *this;
}

OutputFile::~OutputFile() {
  if (native_) native_->Discard();
}

bool OutputFile::Write(std::span<const uint8_t> bytes) {
  // WriteFile takes a DWORD count, so pieces of at most 1 GiB go out until none are left; after a
  // failure, this and every later call write nothing.
  while (!writeError_ && !bytes.empty()) {
    DWORD written = 0;
    const DWORD piece = DWORD(std::min<size_t>(bytes.size(), 1u << 30));
    if (!WriteFile(native_->file, bytes.data(), piece, &written, nullptr))
      writeError_ = int(GetLastError());
    else
      bytes = bytes.subspan(written);
  }
  return !writeError_;
}

void OutputFile::Fail(int errorCode) const {
  if (native_) native_->Discard();
  ThrowCannotCreate(path_, SystemErrorText(errorCode));
}

// A new file is moved into place; an existing one is replaced in one step that gives the
// new file the replaced one's attributes and access list.
void OutputFile::Commit() {
  if (writeError_) Fail(writeError_);
  // The data reaches the disk before the new file takes the old one's place; the handle is then
  // closed, since a file opened without sharing cannot be moved.
  if (!FlushFileBuffers(native_->file)) Fail(int(GetLastError()));
  native_->Close();
  // Any failure to read the attributes, not only a missing file, picks the plain move.
  const DWORD attributes = GetFileAttributesW(native_->target.c_str());
  const bool replaced = attributes == INVALID_FILE_ATTRIBUTES
                            ? MoveFileExW(native_->temporary.c_str(), native_->target.c_str(), MOVEFILE_WRITE_THROUGH)
                            : ReplaceFileW(native_->target.c_str(), native_->temporary.c_str(), nullptr,
                                           REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
  if (!replaced) Fail(int(GetLastError()));
  native_->temporary.clear();
}

}  // namespace ambrell
