#include "virelon/app/ProgramFolder.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace virelon::app {
namespace {

std::filesystem::path& overrideFolder() {
  static std::filesystem::path folder;
  return folder;
}

}  // namespace

std::filesystem::path programFolder() {
  if (!overrideFolder().empty()) return overrideFolder();
  static const std::filesystem::path folder = [] {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path(".") : exe.parent_path();
  }();
  return folder;
}

void setProgramFolder(std::filesystem::path folder) { overrideFolder() = std::move(folder); }

std::optional<std::filesystem::path> resolveInProgramFolder(std::string_view relative) {
  const std::filesystem::path path(relative);
  if (relative.empty() || path.is_absolute() || path.has_root_name()) return std::nullopt;
  for (const auto& part : path) {
    if (part == "..") return std::nullopt;
  }
  return programFolder() / path;
}

std::string getConfigText(std::string_view relative) {
  const auto path = resolveInProgramFolder(relative);
  if (!path) return {};
  std::ifstream in(*path, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace virelon::app
