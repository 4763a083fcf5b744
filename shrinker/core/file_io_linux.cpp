// Files on Linux: everything relative to descriptors of the folders involved, so that paths
// of any length work and no path is looked up twice.
#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "file_io.h"
#include "picture_folder.h"

namespace ambrell {
namespace {

constexpr int kMostLinksFollowed = 40;
constexpr char kNotRegular[] = "Not a regular file";
constexpr char kProtectedLink[] = "A symbolic link of another user in a sticky world-writable folder is not followed";
// Extended attributes that grant privileges are never given to a new file.
constexpr char kCapabilities[] = "security.capability";

// A failure of the system, by its error number or in words of our own.
struct Failure {
  int code = 0;
  const char* reason = nullptr;
  std::string Text() const { return reason ? reason : SystemErrorText(code); }
};

[[noreturn]] void ThrowErrno() { throw Failure{errno}; }

class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int Release() { return std::exchange(fd_, -1); }
  // Closes now, reporting what closing reports.
  int Close() { return fd_ < 0 ? 0 : ::close(std::exchange(fd_, -1)); }

 private:
  int fd_ = -1;
};

struct Place {
  std::string folder;
  std::string name;
};

Place Split(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Opens `path` relative to `base`. A path too long for one call is walked one folder at a
// time, so that any path the system lets a user make can be reached.
Descriptor OpenAt(int base, const std::string& path, int flags) {
  Descriptor whole(::openat(base, path.c_str(), flags | O_CLOEXEC, 0));
  if (whole.valid() || errno != ENAMETOOLONG) return whole;
  const Place place = Split(path);
  Descriptor folder(::openat(base, path.starts_with('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  for (size_t at = 0; folder.valid() && at < place.folder.size();) {
    const size_t end = std::min(place.folder.find('/', at), place.folder.size());
    if (end > at)
      folder = Descriptor(
          ::openat(folder.get(), place.folder.substr(at, end - at).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    at = end + 1;
  }
  if (!folder.valid()) return folder;
  return Descriptor(::openat(folder.get(), place.name.c_str(), flags | O_CLOEXEC, 0));
}

Descriptor OpenFolder(int base, const std::string& path) {
  Descriptor folder = OpenAt(base, path, O_PATH | O_DIRECTORY);
  if (!folder.valid()) ThrowErrno();
  return folder;
}

struct stat Status(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) ThrowErrno();
  return status;
}

std::string SelfPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The kernel's rule for links in sticky world-writable folders: such a link is followed
// only for its owner, or when the folder's owner owns it too.
void RefuseProtectedLink(int folder, const struct stat& link) {
  const struct stat status = Status(folder);
  if ((status.st_mode & S_ISVTX) && (status.st_mode & S_IWOTH) && link.st_uid != ::geteuid() &&
      link.st_uid != status.st_uid)
    throw Failure{0, kProtectedLink};
}

std::string ReadLinkAt(int folder, const std::string& name) {
  std::vector<char> target(PATH_MAX);
  const ssize_t length = ::readlinkat(folder, name.c_str(), target.data(), target.size());
  if (length < 0) ThrowErrno();
  if (size_t(length) >= target.size()) throw Failure{ENAMETOOLONG};
  return {target.data(), size_t(length)};
}

std::string TemporaryName() {
  static std::mt19937_64 generator{std::random_device{}()};
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = ".ambrell-";
  for (int i = 0; i < 12; ++i) name += kLetters[generator() % (sizeof kLetters - 1)];
  return name + ".tmp";
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes = bytes.subspan(size_t(written));
  }
  return true;
}

// Gives the new file the extended attributes (access lists among them) of the one at
// `source`, as far as the file system and the user's rights allow.
void CopyExtendedAttributes(const std::string& source, int fd) {
  const ssize_t listed = ::listxattr(source.c_str(), nullptr, 0);
  if (listed <= 0) return;
  std::vector<char> names(static_cast<size_t>(listed));
  const ssize_t length = ::listxattr(source.c_str(), names.data(), names.size());
  for (size_t at = 0; length > 0 && at < size_t(length); at += std::strlen(&names[at]) + 1) {
    const char* name = &names[at];
    if (std::strcmp(name, kCapabilities) == 0) continue;
    const ssize_t size = ::getxattr(source.c_str(), name, nullptr, 0);
    if (size < 0) continue;
    std::vector<char> value(static_cast<size_t>(size));
    if (::getxattr(source.c_str(), name, value.data(), value.size()) == size)
      ::fsetxattr(fd, name, value.data(), value.size(), 0);
  }
}

}  // namespace

const char kFolderSeparator = '/';

bool IsFolderSeparator(char c) { return c == '/'; }

std::string SystemErrorText(int errorCode) {
  static const locale_t english = ::newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
  return ::strerror_l(errorCode, english);
}

bool IsFolder(const std::string& path) { return OpenAt(AT_FDCWD, path, O_PATH | O_DIRECTORY).valid(); }

std::vector<FolderEntry> ReadFolder(const std::string& folder) {
  Descriptor opened = OpenAt(AT_FDCWD, folder, O_RDONLY | O_DIRECTORY);
  if (!opened.valid()) ThrowCannotOpen(folder, SystemErrorText(errno));
  const int fd = opened.get();
  DIR* listing = ::fdopendir(opened.Release());
  if (!listing) {
    ::close(fd);
    ThrowCannotOpen(folder, SystemErrorText(errno));
  }
  std::vector<FolderEntry> entries;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // Files through their links; folders only as themselves.
    struct stat status {};
    FolderEntry::Kind kind = FolderEntry::Kind::Other;
    if (::fstatat(fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode))
      kind = FolderEntry::Kind::Folder;
    else if (::fstatat(fd, name.c_str(), &status, 0) == 0 && S_ISREG(status.st_mode))
      kind = FolderEntry::Kind::File;
    entries.push_back({name, kind, name.starts_with('.')});
  }
  ::closedir(listing);
  return entries;
}

SourceFile::SourceFile(const std::string& path) : path_(path), handle_(-1) {
  // Without waiting: a FIFO with no writer would otherwise block the open for ever.
  Descriptor file = OpenAt(AT_FDCWD, path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (!file.valid()) ThrowCannotOpen(path, errno == ENXIO ? kNotRegular : SystemErrorText(errno));
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) ThrowCannotOpen(path, SystemErrorText(errno));
  if (S_ISDIR(status.st_mode)) ThrowCannotOpen(path, SystemErrorText(EISDIR));
  if (!S_ISREG(status.st_mode)) ThrowCannotOpen(path, kNotRegular);
  size_ = uint64_t(status.st_size);
  handle_ = file.Release();
}

SourceFile::~SourceFile() {
  if (handle_ >= 0) ::close(int(handle_));
}

size_t SourceFile::Read(uint64_t offset, std::span<uint8_t> bytes) const {
  if (offset >= size_) return 0;
  const size_t wanted = size_t(std::min<uint64_t>(bytes.size(), size_ - offset));
  for (;;) {
    const ssize_t got = ::pread(int(handle_), bytes.data(), wanted, off_t(offset));
    if (got >= 0) return size_t(got);
    if (errno != EINTR) ThrowCannotOpen(path_, SystemErrorText(errno));
  }
}

struct OutputFile::Native {
  Descriptor folder;  // the folder the output goes into, links followed
  std::string name;   // the output's name in it
  Descriptor file;    // the new file
  std::string temporaryName;
  bool replacing = false;

  void Resolve(const std::string& path);
  void OpenTemporary();
  void KeepWhatTheReplacedFileHad();
  void PutInPlace();
  void Discard() noexcept;
};

// Finds the folder and name of the file to write, following the links the name is.
void OutputFile::Native::Resolve(const std::string& path) {
  Place place = Split(path);
  folder = OpenFolder(AT_FDCWD, place.folder);
  for (int followed = 0;; ++followed) {
    name = place.name;
    if (name.empty()) throw Failure{EISDIR};
    struct stat entry {};
    if (::fstatat(folder.get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) return;
      ThrowErrno();
    }
    if (S_ISREG(entry.st_mode)) return;
    if (S_ISDIR(entry.st_mode)) throw Failure{EISDIR};
    if (!S_ISLNK(entry.st_mode)) throw Failure{0, kNotRegular};
    if (followed == kMostLinksFollowed) throw Failure{ELOOP};
    RefuseProtectedLink(folder.get(), entry);
    const std::string target = ReadLinkAt(folder.get(), name);
    place = Split(target);
    folder = OpenFolder(target.starts_with('/') ? AT_FDCWD : folder.get(), place.folder);
  }
}

// An unnamed file in the folder; where the file system has none, a named one.
void OutputFile::Native::OpenTemporary() {
  file = Descriptor(::openat(folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  if (file.valid()) return;
  if (errno != EOPNOTSUPP && errno != EISDIR) ThrowErrno();
  for (;;) {
    std::string candidate = TemporaryName();
    file = Descriptor(::openat(folder.get(), candidate.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666));
    if (file.valid()) {
      temporaryName = std::move(candidate);
      return;
    }
    if (errno != EEXIST) ThrowErrno();
  }
}

// What `cp -p` keeps: owner and group where permitted, the permission bits (set-uid and
// set-gid only with the owner and group), and the extended attributes.
void OutputFile::Native::KeepWhatTheReplacedFileHad() {
  const Descriptor replaced(::openat(folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!replaced.valid()) {
    if (errno == ENOENT) return;
    ThrowErrno();
  }
  const struct stat old = Status(replaced.get());
  if (!S_ISREG(old.st_mode)) throw Failure{0, kNotRegular};
  replacing = true;
  if (::fchown(file.get(), old.st_uid, old.st_gid) != 0) (void)::fchown(file.get(), uid_t(-1), old.st_gid);
  const struct stat now = Status(file.get());
  mode_t mode = old.st_mode & 07777;
  if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) mode &= ~mode_t(S_ISUID | S_ISGID);
  if (::fchmod(file.get(), mode) != 0) ThrowErrno();
  CopyExtendedAttributes(SelfPath(replaced.get()), file.get());
}

// A new file takes its name in one step. An existing one is replaced by renaming over it,
// so the finished file carries a temporary name for the few system calls in between.
void OutputFile::Native::PutInPlace() {
  if (temporaryName.empty()) {
    const std::string self = SelfPath(file.get());
    if (!replacing) {
      if (::linkat(AT_FDCWD, self.c_str(), folder.get(), name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        if (file.Close() != 0) ThrowErrno();
        return;
      }
      if (errno != EEXIST) ThrowErrno();
    }
    for (;;) {
      std::string candidate = TemporaryName();
      if (::linkat(AT_FDCWD, self.c_str(), folder.get(), candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        temporaryName = std::move(candidate);
        break;
      }
      if (errno != EEXIST) ThrowErrno();
    }
  }
  if (file.Close() != 0) ThrowErrno();
  struct stat entry {};
  if (::fstatat(folder.get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(entry.st_mode))
    throw Failure{0, kNotRegular};
  if (::renameat(folder.get(), temporaryName.c_str(), folder.get(), name.c_str()) != 0) ThrowErrno();
  temporaryName.clear();
}

void OutputFile::Native::Discard() noexcept {
  file.Close();
  if (!temporaryName.empty()) ::unlinkat(folder.get(), std::exchange(temporaryName, {}).c_str(), 0);
}

OutputFile::OutputFile(const std::string& path) : path_(path), native_(std::make_unique<Native>()) {
  try {
    native_->Resolve(path);
    native_->OpenTemporary();
  } catch (const Failure& failure) {
    native_->Discard();
    ThrowCannotCreate(path_, failure.Text());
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
  if (!writeError_ && !WriteAll(native_->file.get(), bytes)) writeError_ = errno;
  return !writeError_;
}

void OutputFile::Fail(int errorCode) const { ThrowCannotCreate(path_, SystemErrorText(errorCode)); }

void OutputFile::Commit() {
  try {
    if (writeError_) throw Failure{writeError_};
    native_->KeepWhatTheReplacedFileHad();
    if (::fdatasync(native_->file.get()) != 0) ThrowErrno();
    native_->PutInPlace();
  } catch (const Failure& failure) {
    native_->Discard();
    ThrowCannotCreate(path_, failure.Text());
  }
}

}  // namespace ambrell
