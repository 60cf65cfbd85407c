#pragma once
// Where the scene model and the resources find their files and their sound device: the asset
// library of the running program (images, data and sound files by relative path) and the audio
// device sounds are decoded for and played on. Start-up installs both; tests install their own.
// Either may be absent: a resource then loads nothing and a sound plays nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/audio/Audio.h"
#include "platform/headless/AssetLibrary.h"

namespace virelon::models {

struct Media {
  static inline std::shared_ptr<platform::AssetLibrary> assets;
  static inline std::shared_ptr<platform::AudioDevice> audio;

  // Where a file that is missing or broken, but that the game can run without, is named: the
  // host's standard error, installed at start-up; none (nothing said) until then.
  static inline std::function<void(std::string_view line)> warn;
  // Names the file once a run (until forgotten): "Warning: <file>: <problem> (<use>)".
  static inline std::set<std::string> warned;
  static void warnOnce(const std::string& file, std::string_view problem, std::string_view use) {
    if (!warn || !warned.insert(file).second) return;
    warn("Warning: " + file + ": " + std::string(problem) + " (" + std::string(use) + ")");
  }

  // A packed image decoded afresh (none when absent or broken: the file, why and `use`, what it
  // is for, are then named once), which knows how to decode itself again the same way from the
  // same file: a texture holding its pixels lets its CPU copy go until read.
  static std::shared_ptr<platform::BitmapData> readImage(const std::string& path, std::string_view use) {
    return readImage(assets, path, use);
  }
  static std::shared_ptr<platform::BitmapData> readImage(const std::shared_ptr<platform::AssetLibrary>& library,
                                                         const std::string& path, std::string_view use) {
    if (!library) return nullptr;
    std::string why;
    std::shared_ptr<platform::BitmapData> image = library->getBitmapData(path, false, &why);
    if (image) {
      image->setSource([library, path] { return library->getBitmapData(path, false); });
    } else {
      imageFailed(*library, path, why, use);
    }
    return image;
  }
  // What a resource's image is for, as a warning names it: `background 211 "Title"`.
  static std::string resourceUse(std::string_view kind, int32_t id, std::string_view name) {
    return std::string(kind) + " " + std::to_string(id) + " \"" + std::string(name) + "\"";
  }
  // Names an image that could not be read (once, see warnOnce).
  static void imageFailed(const platform::AssetLibrary& library, const std::string& path, std::string_view why,
                          std::string_view use) {
    warnOnce((library.root() / path).string(), why, use);
  }
};

}  // namespace virelon::models
