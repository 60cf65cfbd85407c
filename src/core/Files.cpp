#include "core/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace core {

namespace {

// Closes the descriptor when it goes.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// Reads up to n bytes, retrying an interrupted call; -1 on an error.
ssize_t readSome(int fd, uint8_t* to, size_t n) {
  for (;;) {
    const ssize_t got = ::read(fd, to, n);
    if (got >= 0 || errno != EINTR) return got;
  }
}

// Reads an opened file to its end. With a `limit`, a file the file system reports as longer is
// refused unread and one that grows past it while it is read is refused too (`tooLarge` set).
std::optional<std::vector<uint8_t>> readOpened(int fd, const struct stat& info, std::uintmax_t limit = UINTMAX_MAX,
                                               bool* tooLarge = nullptr) {
  if (S_ISREG(info.st_mode) && info.st_size >= 0 && std::uintmax_t(info.st_size) > limit) {
    if (tooLarge != nullptr) *tooLarge = true;
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  // The size as the file system reports it, and one byte more: a regular file that gives less
  // than asked has ended, so a file of the size it reports takes one read. Whatever more there
  // is (a file still growing, or one whose size is not known in advance) is read after it.
  const bool sized = S_ISREG(info.st_mode) && info.st_size >= 0 && uint64_t(info.st_size) < (uint64_t(1) << 40);
  size_t want = sized ? size_t(info.st_size) + 1 : 65536;
  size_t have = 0;
  for (;;) {
    bytes.resize(have + want);
    const ssize_t got = readSome(fd, bytes.data() + have, want);
    if (got < 0) return std::nullopt;
    have += size_t(got);
    if (have > limit) {
      if (tooLarge != nullptr) *tooLarge = true;
      return std::nullopt;
    }
    if (got == 0 || (sized && size_t(got) < want)) break;
    want = 65536;
  }
  bytes.resize(have);
  return bytes;
}

std::optional<std::vector<uint8_t>> readFile(const char* path, bool regularOnly) {
  // Not blocking on the open: a pipe asked for as a regular file is refused, not waited on.
  Descriptor file{::open(path, O_RDONLY | O_CLOEXEC | (regularOnly ? O_NONBLOCK : 0))};
  if (file.fd < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) return std::nullopt;
  if (S_ISDIR(info.st_mode) || (regularOnly && !S_ISREG(info.st_mode))) return std::nullopt;
  return regularOnly ? readOpened(file.fd, info, kMaxWholeFileBytes) : readOpened(file.fd, info);
}

}  // namespace

std::string tooLargeToRead(std::uintmax_t size) {
  return std::to_string(size) + " bytes, more than the " + std::to_string(kMaxWholeFileBytes >> 20) +
         " MiB a file read whole may hold";
}

std::optional<std::vector<uint8_t>> readWholeFile(const std::filesystem::path& path) {
  return readFile(path.c_str(), false);
}

std::optional<std::vector<uint8_t>> readRegularFile(const std::string& path) { return readFile(path.c_str(), true); }

std::optional<std::vector<uint8_t>> readRegularFile(const std::string& path, std::string& why) {
  Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  struct stat info {};
  if (file.fd < 0 || ::fstat(file.fd, &info) != 0) {
    why = std::strerror(errno);
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) {
    why = S_ISDIR(info.st_mode)    ? "a folder, not a file"
          : S_ISFIFO(info.st_mode) ? "a named pipe, not a file"
                                   : "not a regular file";
    return std::nullopt;
  }
  // A file that grew past the bound while it was read holds at least one byte more.
  bool tooLarge = false;
  errno = 0;
  auto bytes = readOpened(file.fd, info, kMaxWholeFileBytes, &tooLarge);
  if (!bytes) why = tooLarge ? tooLargeToRead(std::max(std::uintmax_t(std::max<off_t>(info.st_size, 0)), kMaxWholeFileBytes + 1)) : std::strerror(errno);
  return bytes;
}

FileStream openRegularFile(const std::string& path) {
  Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (file.fd < 0) return {};
  struct stat info {};
  if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return {};
  // The whole of a small file in one read, a large one in a few.
  constexpr off_t kMostBuffered = 65536;
  const size_t size = size_t(std::clamp<off_t>(info.st_size + 1, 1, kMostBuffered));
  std::unique_ptr<char[]> buffer(new char[size]);
  std::FILE* stream = ::fdopen(file.fd, "rb");
  if (stream == nullptr) return {};
  file.fd = -1;  // the stream owns it now
  if (std::setvbuf(stream, buffer.get(), _IOFBF, size) != 0) {
    std::fclose(stream);
    return {};
  }
  return FileStream(stream, std::move(buffer));
}

std::string unreadableReason(const std::filesystem::path& path) {
  Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (file.fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return "no such file";
    if (errno == EACCES) return "permission denied";
    return "cannot be read";
  }
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) return "cannot be read";
  if (S_ISDIR(info.st_mode)) return "a folder, not a file";
  if (S_ISREG(info.st_mode) && std::uintmax_t(info.st_size) > kMaxWholeFileBytes) return tooLargeToRead(info.st_size);
  return {};
}

}  // namespace core
