#include "file_io.h"

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <random>
#include <stdexcept>
#include <utility>

namespace ambrell {
namespace {

constexpr int kMaxLinksFollowed = 40;

[[noreturn]] void ThrowFileError(const char* what, const std::string& path, int errorNumber) {
  throw std::runtime_error(std::string(what) + " \"" + path + "\". " + SystemErrorText(errorNumber));
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows the symbolic links that `path` itself names, so that the file written is the
// link's final target; a missing or dangling target is returned as the name to create.
std::string FinalTarget(std::string path) {
  for (int followed = 0; followed < kMaxLinksFollowed; ++followed) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    if (length < 0 || size_t(length) >= sizeof target) return path;
    const std::string link(target, size_t(length));
    path = link.starts_with('/') ? link : FolderOf(path) + "/" + link;
  }
  return path;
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

std::string TemporaryName(const std::string& folder) {
  static std::mt19937_64 generator{std::random_device{}()};
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = folder + "/.ambrell-";
  for (int i = 0; i < 12; ++i) name += kLetters[generator() % (sizeof kLetters - 1)];
  return name + ".tmp";
}

int LinkUnnamedFile(int fd, const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
}

// Gives the finished unnamed file a temporary name beside the target.
std::string LinkUnnamedFileBeside(int fd, const std::string& folder) {
  for (;;) {
    std::string name = TemporaryName(folder);
    if (LinkUnnamedFile(fd, name) == 0) return name;
    if (errno != EEXIST) return {};
  }
}

// Opens an unnamed file in `folder`; where the file system has none, a named one that
// `namedTemporary` receives.
int OpenTemporary(const std::string& folder, std::string& namedTemporary) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) return fd;
  for (;;) {
    std::string name = TemporaryName(folder);
    const int named = ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (named >= 0) namedTemporary = std::move(name);
    if (named >= 0 || errno != EEXIST) return named;
  }
}

}  // namespace

std::string SystemErrorText(int errorNumber) {
  static const locale_t english = ::newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
  return ::strerror_l(errorNumber, english);
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) ThrowFileError("Cannot open file", path, errno);
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) ThrowFileError("Cannot open file", path, errno);
  // One byte more than the file holds, so that meeting its end needs no larger buffer.
  std::vector<uint8_t> bytes((S_ISREG(status.st_mode) ? size_t(status.st_size) : 0) + 1);
  size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) bytes.resize(bytes.size() + 64 * 1024);
    const ssize_t got = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowFileError("Cannot open file", path, errno);
    }
    if (got == 0) break;
    filled += size_t(got);
  }
  bytes.resize(filled);
  return bytes;
}

OutputFile::OutputFile(const std::string& path) : path_(path), target_(FinalTarget(path)) {
  fd_ = OpenTemporary(FolderOf(target_), named_);
  if (fd_ < 0) Fail(errno);
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : path_(std::move(other.path_)),
      target_(std::move(other.target_)),
      named_(std::exchange(other.named_, {})),
      fd_(std::exchange(other.fd_, -1)),
      writeError_(other.writeError_) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    Discard();
    path_ = std::move(other.path_);
    target_ = std::move(other.target_);
    named_ = std::exchange(other.named_, {});
    fd_ = std::exchange(other.fd_, -1);
    writeError_ = other.writeError_;
  }
  return *this;
}

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Discard() noexcept {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!named_.empty()) ::unlink(std::exchange(named_, {}).c_str());
}

bool OutputFile::Write(std::span<const uint8_t> bytes) {
  if (!writeError_ && !WriteAll(fd_, bytes)) writeError_ = errno;
  return !writeError_;
}

void OutputFile::Fail(int errorNumber) const { ThrowFileError("Cannot create file", path_, errorNumber); }

void OutputFile::Commit() {
  int error = writeError_;
  struct stat replaced {};
  if (!error && ::stat(target_.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode) &&
      ::fchmod(fd_, replaced.st_mode & 07777) != 0)
    error = errno;
  if (!error && ::fdatasync(fd_) != 0) error = errno;
  // A new file takes its name in one step. An existing one is replaced by renaming over it,
  // so the finished file carries a temporary name for the few system calls in between.
  bool inPlace = false;
  if (!error && named_.empty()) {
    if (LinkUnnamedFile(fd_, target_) == 0) {
      inPlace = true;
    } else if (errno != EEXIST) {
      error = errno;
    } else {
      named_ = LinkUnnamedFileBeside(fd_, FolderOf(target_));
      if (named_.empty()) error = errno;
    }
  }
  if (::close(std::exchange(fd_, -1)) != 0 && !error) error = errno;
  if (!error && !inPlace && ::rename(named_.c_str(), target_.c_str()) != 0) error = errno;
  if (error) Fail(error);  // the destructor removes a temporary name
  named_.clear();
}

}  // namespace ambrell
