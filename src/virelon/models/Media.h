#pragma once
// Where the scene model and the resources find their files and their sound device: the asset
// library of the running program (images, data and sound files by relative path) and the audio
// device sounds are decoded for and played on. Start-up installs both; tests install their own.
// Either may be absent: a resource then loads nothing and a sound plays nothing.
#include <memory>
#include <string>

#include "platform/audio/Audio.h"
#include "platform/headless/AssetLibrary.h"

namespace virelon::models {

struct Media {
  static inline std::shared_ptr<platform::AssetLibrary> assets;
  static inline std::shared_ptr<platform::AudioDevice> audio;

  // A packed image decoded afresh (none when absent), which knows how to decode itself again the
  // same way from the same file: a texture holding its pixels lets its CPU copy go until read.
  static std::shared_ptr<platform::BitmapData> readImage(const std::string& path) {
    return readImage(assets, path);
  }
  static std::shared_ptr<platform::BitmapData> readImage(const std::shared_ptr<platform::AssetLibrary>& library,
                                                         const std::string& path) {
    std::shared_ptr<platform::BitmapData> image = library ? library->getBitmapData(path, false) : nullptr;
    if (image) image->setSource([library, path] { return library->getBitmapData(path, false); });
    return image;
  }
};

}  // namespace virelon::models
