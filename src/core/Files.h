#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace core {

// The whole content of a file, read in one go; none when it cannot be opened or read.
std::optional<std::vector<uint8_t>> readWholeFile(const std::filesystem::path& path);

}  // namespace core
