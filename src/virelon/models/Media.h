#pragma once
// Where the scene model and the resources find their files and their sound device: the asset
// library of the running program (images, data and sound files by relative path) and the audio
// device sounds are decoded for and played on. Start-up installs both; tests install their own.
// Either may be absent: a resource then loads nothing and a sound plays nothing.
#include <memory>

#include "platform/audio/Audio.h"
#include "platform/headless/AssetLibrary.h"

namespace virelon::models {

struct Media {
  static inline std::shared_ptr<platform::AssetLibrary> assets;
  static inline std::shared_ptr<platform::AudioDevice> audio;
};

}  // namespace virelon::models
