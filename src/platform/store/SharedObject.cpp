#include "platform/store/SharedObject.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/Files.h"
#include "core/Trace.h"

namespace platform {
namespace {

constexpr size_t kMaxFileName = 240;  // leaves room for ".sol" and a temporary suffix under 255

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

constexpr std::string_view kTemporaryMark = ".tmp-";
// A store file longer than the bound of every file read whole is not read; it is set aside like a
// damaged one (as is anything at the store's path that is not a regular file).
constexpr std::uintmax_t kMaxFileBytes = core::kMaxWholeFileBytes;

enum class ReadResult { Missing, Read, Unreadable };

// Reads a store file: only a regular file of bounded size is read. Anything else at the store's
// path (a folder, a device, a pipe, a file too long) is unreadable and treated as damaged; the
// file is opened without blocking, so a pipe with no writer never holds the program up.
ReadResult readFile(const std::filesystem::path& file, std::string& text) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Unreadable;
  struct stat info {};
  ReadResult result = ReadResult::Unreadable;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && std::uintmax_t(info.st_size) <= kMaxFileBytes) {
    // Read at most one byte past the bound, so a file that grows while it is read is still refused.
    text.clear();
    char buffer[65536];
    result = ReadResult::Read;
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        result = ReadResult::Unreadable;
        break;
      }
      if (n == 0) break;
      text.append(buffer, size_t(n));
      if (text.size() > kMaxFileBytes) {
        result = ReadResult::Unreadable;
        break;
      }
    }
  }
  ::close(fd);
  return result;
}

// Removes what interrupted flushes of this file left: its temporary files.
void removeLeftovers(const std::filesystem::path& file) {
  const std::string prefix = file.filename().string() + std::string(kTemporaryMark);
  std::error_code error;
  std::filesystem::directory_iterator it(file.parent_path(), error);
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    if (it->path().filename().string().rfind(prefix, 0) != 0) continue;
    std::error_code ignored;
    std::filesystem::remove(it->path(), ignored);
  }
}

// Moves a damaged file aside under the first free name of "<file>.damaged", "<file>.damaged-2", ...
// so that an earlier damaged copy is never replaced. The path it now has, or none when it stays.
std::optional<std::filesystem::path> setAside(const std::filesystem::path& file) {
  constexpr int kMaxCopies = 1000;
  for (int n = 1; n <= kMaxCopies; ++n) {
    const std::filesystem::path keep = file.string() + ".damaged" + (n == 1 ? "" : "-" + std::to_string(n));
    // link() fails instead of replacing an existing name, so no copy is lost to a race either.
    if (::link(file.c_str(), keep.c_str()) == 0) {
      ::unlink(file.c_str());
      return keep;
    }
    if (errno == EEXIST) continue;
    // A file system without hard links: rename, having checked the name is free.
    std::error_code error;
    if (std::filesystem::exists(keep, error) || error) continue;
    std::filesystem::rename(file, keep, error);
    if (!error) return keep;
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  const std::filesystem::path temporary = file.string() + std::string(kTemporaryMark) + std::to_string(::getpid());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || std::rename(temporary.c_str(), file.c_str()) != 0) {
    const int why = errno;  // the failure's, for a caller to name; not the clean-up's
    std::filesystem::remove(temporary, error);
    errno = why;
    return false;
  }
  // The rename itself reaches the disk with the folder's entry.
  const int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

SharedObject::SharedObject(std::string name, std::filesystem::path file, const SharedObjectStore& owner)
    : name_(std::move(name)), file_(std::move(file)), owner_(&owner), data_(std::make_shared<core::Map>()) {}

FlushStatus SharedObject::flush() {
  if (data_->empty()) return FlushStatus::FLUSHED;
  std::string text;
  try {
    text = owner_->codec().encode(*data_);
  } catch (const StoreTextRefused& e) {
    // Writing it would replace the last good save with one the next start sets aside.
    core::trace("Save store \"" + name_ + "\" was not written, as it could not be read back (" + e.what() +
                "); its file keeps the last save");
    return FlushStatus::PENDING;
  }
  if (writeFileAtomically(file_, text)) {
    failureTold_ = false;
    return FlushStatus::FLUSHED;
  }
  const std::string reason = std::strerror(errno);
  if (!failureTold_ && owner_->writeFailure()) {
    failureTold_ = true;
    owner_->writeFailure()(file_, reason);
  }
  return FlushStatus::PENDING;
}

SharedObjectStore::SharedObjectStore(std::filesystem::path folder, std::shared_ptr<const StoreCodec> codec)
    : folder_(std::move(folder)), codec_(std::move(codec)) {}

std::optional<std::string> SharedObjectStore::fileNameFor(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  if (name.empty()) return std::nullopt;
  std::string file;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '_' || c == '-' || (c == '.' && i > 0);
    if (plain) {
      file += static_cast<char>(c);
    } else {
      file += '%';
      file += kHex[c >> 4];
      file += kHex[c & 15];
    }
  }
  if (file.size() > kMaxFileName) return std::nullopt;
  return file + ".sol";
}

std::filesystem::path SharedObjectStore::defaultFolder(std::string_view appFolder) {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  std::filesystem::path base;
  if (dataHome != nullptr && dataHome[0] == '/') {
    base = dataHome;
  } else {
    const char* home = std::getenv("HOME");
    base = std::filesystem::path(home != nullptr && home[0] == '/' ? home : "/tmp") / ".local" / "share";
  }
  return base / std::string(appFolder);
}

std::shared_ptr<SharedObject> SharedObjectStore::getLocal(std::string_view name) {
  if (const auto it = stores_.find(name); it != stores_.end()) return it->second;
  const std::optional<std::string> fileName = fileNameFor(name);
  if (!fileName) throw StoreError();
  const std::filesystem::path file = folder_ / *fileName;
  std::shared_ptr<SharedObject> store(new SharedObject(std::string(name), file, *this));
  removeLeftovers(file);
  std::string text;
  const ReadResult read = readFile(file, text);
  if (read == ReadResult::Missing || (read == ReadResult::Read && text.empty())) {
    // No save yet: the store starts empty.
  } else if (std::optional<core::MapRef> data = read == ReadResult::Read ? codec_->decode(text) : std::nullopt;
             data && *data) {
    store->data_ = std::move(*data);
  } else {
    // Keep the damaged file for the player (or a later version) instead of letting the next
    // flush replace it.
    if (const std::optional<std::filesystem::path> keep = setAside(file)) {
      core::trace("Save store \"" + std::string(name) + "\" could not be read; its file is kept as " +
                  keep->string() + " and the store starts empty");
    } else {
      core::trace("Save store \"" + std::string(name) + "\" could not be read nor set aside; the store starts empty");
    }
  }
  stores_.emplace(std::string(name), store);
  return store;
}

bool SharedObjectStore::flushAll(const FlushFailure& failed) {
  bool all = true;
  for (auto& [name, store] : stores_) {
    try {
      all = store->flush() == FlushStatus::FLUSHED && all;
    } catch (const std::exception& error) {
      all = false;
      if (failed) failed(name, error);
    }
  }
  return all;
}

}  // namespace platform
