#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/BitmapData.h"
#include "platform/display/Png.h"

namespace platform {

// A sound file found in the library: where it is and its undecoded bytes. Decoding belongs to
// the sound back end.
struct SoundAsset {
  std::string path;
  std::vector<uint8_t> bytes;
};

// Assets served from one folder by their relative path ("assets/data/game.mbs"). An absent
// asset gives none; so does a path that is absolute or climbs out of the folder with "..".
class AssetLibrary {
 public:
  explicit AssetLibrary(std::filesystem::path root);

  const std::filesystem::path& root() const { return root_; }
  bool exists(std::string_view id) const;
  // The file behind an id (for streaming readers), none when absent or refused.
  std::optional<std::string> getPath(std::string_view id) const;
  std::optional<std::vector<uint8_t>> getBytes(std::string_view id) const;
  std::optional<std::string> getText(std::string_view id) const;
  // A decoded image. With useCache the image is kept and the same object is returned by later
  // cached calls; without it every call decodes a fresh image.
  // None sets `why` (where given) to the reason: the file's ("no such file", ...) or the PNG's.
  std::shared_ptr<BitmapData> getBitmapData(std::string_view id, bool useCache = true, std::string* why = nullptr);
  // An image decoded from its file as it is read into an image the caller lays out (see
  // decodePngFramed), never cached: none when the file is absent, refused or malformed.
  std::shared_ptr<BitmapData> getBitmapDataFramed(std::string_view id, const PngFrame& frame,
                                                  std::string* why = nullptr) const;
  std::optional<SoundAsset> getSound(std::string_view id) const;
  void clearCache() { cache_.clear(); }

 private:
  // The file an id names below the folder, whether there or not; none for an id that is empty,
  // absolute or climbs out with "..".
  std::optional<std::string> locate(std::string_view id) const;
  std::optional<std::filesystem::path> resolve(std::string_view id) const;

  std::filesystem::path root_;
  std::map<std::string, std::shared_ptr<BitmapData>, std::less<>> cache_;
};

}  // namespace platform
