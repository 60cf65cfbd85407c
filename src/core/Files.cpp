#include "core/Files.h"

#include <cstdio>
#include <memory>

namespace core {

std::optional<std::vector<uint8_t>> readWholeFile(const std::filesystem::path& path) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) return std::nullopt;
  std::vector<uint8_t> bytes;
  // The size as the file system reports it, then whatever more there is (a file still growing,
  // or one whose size is not known in advance).
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec && size > 0 && size < (uint64_t(1) << 40)) bytes.resize(size_t(size));
  size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f.get());
  bytes.resize(got);
  uint8_t chunk[65536];
  while (size_t n = std::fread(chunk, 1, sizeof chunk, f.get())) bytes.insert(bytes.end(), chunk, chunk + n);
  if (std::ferror(f.get())) return std::nullopt;
  return bytes;
}

}  // namespace core
