#include "platform/headless/AssetLibrary.h"

#include "core/Files.h"
#include "platform/display/Png.h"

namespace platform {

AssetLibrary::AssetLibrary(std::filesystem::path root) : root_(std::move(root)) {}

std::optional<std::filesystem::path> AssetLibrary::resolve(std::string_view id) const {
  if (id.empty()) return std::nullopt;
  std::filesystem::path rel{std::string(id)};
  if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) return std::nullopt;
  for (const auto& part : rel)
    if (part == "..") return std::nullopt;
  std::filesystem::path full = root_ / rel;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(full, ec)) return std::nullopt;
  return full;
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
  auto p = resolve(id);
  if (!p) return std::nullopt;
  return core::readWholeFile(*p);
}

std::optional<std::string> AssetLibrary::getText(std::string_view id) const {
  auto b = getBytes(id);
  if (!b) return std::nullopt;
  return std::string(b->begin(), b->end());
}

std::shared_ptr<BitmapData> AssetLibrary::getBitmapData(std::string_view id, bool useCache) {
  if (useCache) {
    auto it = cache_.find(id);
    if (it != cache_.end()) return it->second;
  }
  auto bytes = getBytes(id);
  if (!bytes) return nullptr;
  auto img = decodePng(*bytes);
  if (img && useCache) cache_.emplace(std::string(id), img);
  return img;
}

std::optional<SoundAsset> AssetLibrary::getSound(std::string_view id) const {
  auto p = resolve(id);
  if (!p) return std::nullopt;
  auto bytes = getBytes(id);
  if (!bytes) return std::nullopt;
  return SoundAsset{p->string(), std::move(*bytes)};
}

}  // namespace platform
