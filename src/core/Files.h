#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace core {

// The whole content of a file, read in one go; none when it cannot be opened or read.
std::optional<std::vector<uint8_t>> readWholeFile(const std::filesystem::path& path);
// The same for a regular file only (after symbolic links): none for anything else.
std::optional<std::vector<uint8_t>> readRegularFile(const std::string& path);

}  // namespace core
