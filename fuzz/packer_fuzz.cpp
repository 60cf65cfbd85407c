// Feeds a folder of game descriptions made from arbitrary bytes to the content packer. It must
// never crash, hang or allocate without bound: a fault is a PackError (or a refused path), and the
// output folder is only ever the packed game or absent.
//
// The input is a sequence of files, each introduced by a line "--- <path>" followed by its bytes up
// to the next such line. Paths are kept to the description's own folders: a path that leaves them
// is dropped, so the fuzzer never writes outside its scratch folder.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "packer/Packer.h"

namespace fs = std::filesystem;

namespace {

bool safePath(std::string_view path) {
  if (path.empty() || path.size() > 64 || path.front() == '/' || path.find("..") != std::string_view::npos) return false;
  for (char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                       c == '-' || c == '.' || c == '/' || c == '@';
    if (!plain) return false;
  }
  return true;
}

const fs::path& scratch() {
  static const fs::path root = fs::temp_directory_path() / ("vosk-packer-fuzz-" + std::to_string(::getpid()));
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const fs::path src = scratch() / "src", out = scratch() / "out";
  std::error_code ec;
  fs::remove_all(scratch(), ec);
  fs::create_directories(src);

  constexpr std::string_view kMark = "--- ";
  size_t at = input.rfind(kMark, 0) == 0 ? 0 : input.find(std::string("\n") + std::string(kMark));
  int files = 0;
  while (at != std::string_view::npos && files < 32) {
    if (input[at] == '\n') ++at;
    const size_t nameEnd = input.find('\n', at);
    if (nameEnd == std::string_view::npos) break;
    const std::string_view path = input.substr(at + kMark.size(), nameEnd - at - kMark.size());
    const size_t next = input.find(std::string("\n") + std::string(kMark), nameEnd);
    const std::string_view body = input.substr(nameEnd + 1, next == std::string_view::npos ? std::string_view::npos
                                                                                             : next - nameEnd - 1);
    if (safePath(path)) {
      const fs::path file = src / std::string(path);
      fs::create_directories(file.parent_path(), ec);
      std::ofstream(file, std::ios::binary | std::ios::trunc) << body;
      ++files;
    }
    at = next;
  }
  try {
    packer::pack(src, out);
  } catch (const packer::PackError&) {
  } catch (const fs::filesystem_error&) {
    // A path the fuzzer made that the file system refuses (a file where a folder must be).
  }
  fs::remove_all(scratch(), ec);
  return 0;
}
