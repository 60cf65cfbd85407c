/*
 * Maps asset ids to files under one root folder and reads, decodes or caches what they name. An id
 * passes the text checks in locate before any disk access. The existence, path and sound lookups
 * then ask the file system through resolve, while the byte and image readers open the located path
 * directly. Decoded images are shared through cache_, which getBitmapData alone fills.
 */
#include "platform/headless/AssetLibrary.h"

#include <algorithm>

#include "core/Files.h"
#include "platform/display/Png.h"

namespace platform {

AssetLibrary::AssetLibrary(std::filesystem::path root) : root_(std::move(root)) {}

std::optional<std::string> AssetLibrary::locate(std::string_view id) const {
  if (id.empty() || id.front() == '/') return std::nullopt;
  for (size_t at = 0; at <= id.size();) {
    const size_t end = std::min(id.find('/', at), id.size());
    // Whole segments are compared: "a/../b" is refused at its second segment, while "a/..b"
    // passes.
    if (id.substr(at, end - at) == "..") return std::nullopt;
    at = end + 1;
  }
  std::string full = root_.native();
  // An empty root gets no slash, since "/" + id would name a file at the top of the file system.
  if (!full.empty() && full.back() != '/') full += '/';
  full += id;
  return full;
}

std::optional<std::filesystem::path> AssetLibrary::resolve(std::string_view id) const {
  std::optional<std::string> full = locate(id);
  if (!full) return std::nullopt;
  std::error_code ec;
  // With an error code the test does not throw, so a folder that can't be searched counts as an
  // absent file.
  if (!std::filesystem::is_regular_file(*full, ec)) return std::nullopt;
  return std::filesystem::path(std::move(*full));
}

bool AssetLibrary::exists(std::string_view id) const {
  return resolve(id).has_value();
}

std::optional<std::string> AssetLibrary::getPath(std::string_view id) const {
  auto p = resolve(id);
  if (!p) return std::nullopt;
  return p->string();
}

std::optional<std::vector<uint8_t>> AssetLibrary::getBytes(std::string_view id) const {
  // Opened straight away: the check for a regular file comes with the open, not before it.
  std::optional<std::string> full = locate(id);
  if (!full) return std::nullopt;
  return core::readRegularFile(*full);
}

std::optional<std::string> AssetLibrary::getText(std::string_view id) const {
  auto b = getBytes(id);
  if (!b) return std::nullopt;
  return std::string(b->begin(), b->end());
}

std::shared_ptr<BitmapData> AssetLibrary::getBitmapData(std::string_view id, bool useCache, std::string* why) {
  if (useCache) {
    auto it = cache_.find(id);
    // A hit returns before the file is looked at and leaves `why` untouched.
    if (it != cache_.end()) return it->second;
  }
  auto img = getBitmapDataFramed(id, [](int width, int height) { return std::pair{width, height}; }, why);
  // Failures are not kept, so a later call tries the file again.
  if (img && useCache) cache_.emplace(std::string(id), img);
  return img;
}

std::shared_ptr<BitmapData> AssetLibrary::getBitmapDataFramed(std::string_view id, const PngFrame& frame,
                                                              std::string* why) const {
  // Decoded as it is read: no copy of the whole file is made first.
  std::optional<std::string> full = locate(id);
  if (!full) {
    if (why != nullptr) *why = "a path outside the asset folder";
    return nullptr;
  }
  const core::FileStream file = core::openRegularFile(*full);
  if (!file) {
    if (why != nullptr) {
      *why = core::unreadableReason(*full);
      if (why->empty()) *why = "cannot be read";
    }
    return nullptr;
  }
  return decodePngFramed(file.get(), frame, why);
}

std::optional<SoundAsset> AssetLibrary::getSound(std::string_view id) const {
  auto p = resolve(id);
  if (!p) return std::nullopt;
  // The file may vanish after resolve found it, so the read is checked separately.
  auto bytes = getBytes(id);
  if (!bytes) return std::nullopt;
  return SoundAsset{p->string(), std::move(*bytes)};
}

}  // namespace platform
