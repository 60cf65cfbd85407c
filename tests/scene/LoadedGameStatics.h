#pragma once
// What a loaded game leaves in static state (the game model, the data registry, sound
// bookkeeping, fonts, the media services, the engine's statics), cleared between tests.
#include "virelon/Data.h"
#include "virelon/engine/Engine.h"
#include "virelon/models/Font.h"
#include "virelon/models/GameModel.h"
#include "virelon/models/Media.h"
#include "virelon/models/Sound.h"

namespace scenetest {

inline void resetLoadedGameStatics() {
  virelon::models::GameModel::resetStatics();
  virelon::Data::resetStatics();
  virelon::models::SoundChannel::resetStatics();
  virelon::models::SoundChannel::channels.clear();
  virelon::models::Font::resetStatics();
  virelon::models::Media::assets = nullptr;
  virelon::models::Media::audio = nullptr;
  virelon::Engine::resetStatics();
}

}  // namespace scenetest
