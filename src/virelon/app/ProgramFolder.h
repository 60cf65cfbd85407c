#pragma once
// The program's own folder, against which the configuration and the assets are resolved (never
// the working directory, so starting the program from elsewhere cannot swap its files).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace virelon::app {

// The folder holding the running executable.
std::filesystem::path programFolder();
// Replaces the folder (tests); an empty path goes back to the executable's.
void setProgramFolder(std::filesystem::path folder);

// The file at a path relative to the program folder; none for an absolute path or one that
// climbs out of the folder.
std::optional<std::filesystem::path> resolveInProgramFolder(std::string_view relative);

// The whole text of a file relative to the program folder; empty text when it is missing.
std::string getConfigText(std::string_view relative);

}  // namespace virelon::app
