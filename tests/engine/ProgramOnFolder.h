#pragma once
// The program started headless on a game folder (a packed game), as its own start-up does:
// configuration from the folder's config/game-config.json, input, the asset library, then the
// engine. stopProgram forgets all of it again.
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "virelon/Config.h"
#include "virelon/input/Input.h"
#include "virelon/app/ApplicationMain.h"
#include "virelon/app/HeadlessHost.h"
#include "virelon/app/ProgramFolder.h"
#include "virelon/app/Universal.h"
#include "virelon/models/Media.h"

namespace enginetest {

inline std::unique_ptr<virelon::app::HeadlessHost> startProgramOn(const std::filesystem::path& folder) {
  using namespace virelon;
  app::setProgramFolder(folder);
  auto host = std::make_unique<app::HeadlessHost>(folder);
  app::Universal::host = host.get();
  std::ifstream config(folder / "config/game-config.json");
  std::stringstream text;
  text << config.rdbuf();
  Config::loadFromString(text.str());
  Input::loadInputConfig();
  app::ApplicationMain::installConfigHooks();
  models::Media::assets = host->assetsPtr();
  Input::joysticks = host->joysticks();
  app::ApplicationMain::create(core::Value());
  return host;
}

inline void stopProgram(std::unique_ptr<virelon::app::HeadlessHost>& host) {
  using namespace virelon;
  app::ApplicationMain::resetForTests();
  Config::resetStatics();
  Input::joysticks = nullptr;
  Input::store = nullptr;
  app::setProgramFolder({});
  host.reset();
}

}  // namespace enginetest
