#include "virelon/app/ProgramFolder.h"

#include "virelon/utils/Utils.h"

// The start-up's names for the utilities' program folder and configuration reader, so that the
// configuration, the assets and every file helper resolve against one folder.
namespace virelon::app {

std::filesystem::path programFolder() { return utils::Utils::programFolder(); }

void setProgramFolder(std::filesystem::path folder) { utils::Utils::setProgramFolder(std::move(folder)); }

std::optional<std::filesystem::path> resolveInProgramFolder(std::string_view relative) {
  return utils::Utils::resolveInside(utils::Utils::programFolder(), relative);
}

std::string getConfigText(std::string_view relative) { return utils::Utils::getConfigText(relative); }

}  // namespace virelon::app
