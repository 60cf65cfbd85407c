#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {

// The most bytes a regular file read whole may hold: the game's data files, a scene's files, a
// sound and a save store are each far smaller. A longer file is refused before any of it is read,
// so a damaged or wrong file costs no memory of its size.
inline constexpr std::uintmax_t kMaxWholeFileBytes = std::uintmax_t{64} << 20;
// Why a file of `size` bytes is not read whole: "<size> bytes, more than the 64 MiB ...".
std::string tooLargeToRead(std::uintmax_t size);

// The whole content of a file, read in one go; none when it cannot be opened or read.
std::optional<std::vector<uint8_t>> readWholeFile(const std::filesystem::path& path);
// The same for a regular file (after symbolic links) of at most kMaxWholeFileBytes: none for
// anything else.
std::optional<std::vector<uint8_t>> readRegularFile(const std::string& path);
// The same, setting `why` to the reason there is none: the system's ("No such file or
// directory", "Permission denied", ...), what the path is instead ("a folder, not a file") or
// the file's size above the bound (tooLargeToRead).
std::optional<std::vector<uint8_t>> readRegularFile(const std::string& path, std::string& why);
// Why a file cannot be read, in a few words ("no such file", "permission denied", "a folder, not
// a file", "cannot be read", or a regular file's size above kMaxWholeFileBytes, which
// readRegularFile refuses); empty when it can be opened for reading.
std::string unreadableReason(const std::filesystem::path& path);

// A stdio stream that is closed when it goes, with the buffer it reads through.
class FileStream {
 public:
  FileStream() = default;
  FileStream(std::FILE* file, std::unique_ptr<char[]> buffer) : buffer_(std::move(buffer)), file_(file) {}
  std::FILE* get() const { return file_.get(); }
  explicit operator bool() const { return file_ != nullptr; }

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<char[]> buffer_;  // declared first: the stream closes before its buffer goes
  std::unique_ptr<std::FILE, Closer> file_;
};
// A regular file (after symbolic links) opened for reading from its start through a buffer of
// up to 64 KiB (the file's size when smaller), for a reader that takes a file's bytes as it
// goes instead of all at once; empty for anything else or when it cannot be opened.
FileStream openRegularFile(const std::string& path);

}  // namespace core
