// The file, image and save-store helpers of Utils.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/Files.h"
#include "core/Trace.h"
#include "platform/display/Png.h"
#include "virelon/utils/Utils.h"

namespace virelon::utils {
namespace {

struct Folders {
  std::filesystem::path program;
  std::filesystem::path storage;
  std::shared_ptr<SaveStoreProvider> stores;
};

// The folder of the running program, from the link the kernel keeps; the working directory only
// when that cannot be read.
std::filesystem::path executableFolder() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error && exe.has_parent_path()) return exe.parent_path();
  return std::filesystem::current_path(error);
}

Folders& folders() {
  static Folders f{executableFolder(), {}, nullptr};
  return f;
}

// None for a file that cannot be opened or read, a folder among them (a stream would throw there).
std::optional<std::string> readWhole(const std::filesystem::path& file) {
  std::optional<std::vector<uint8_t>> bytes = core::readWholeFile(file);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

constexpr std::string_view kFlushFailed = "Error: Failed to flush save file: ";

}  // namespace

// An empty folder goes back to the executable's own.
void Utils::setProgramFolder(std::filesystem::path folder) {
  folders().program = folder.empty() ? executableFolder() : std::move(folder);
}
const std::filesystem::path& Utils::programFolder() { return folders().program; }
void Utils::setStorageFolder(std::filesystem::path folder) { folders().storage = std::move(folder); }

std::optional<std::filesystem::path> Utils::resolveInside(const std::filesystem::path& folder, std::string_view path) {
  if (path.empty() || folder.empty() || path.find('\0') != std::string_view::npos) return std::nullopt;
  const std::filesystem::path relative = std::filesystem::path(path).lexically_normal();
  if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory()) return std::nullopt;
  if (relative.empty() || *relative.begin() == "..") return std::nullopt;
  return folder / relative;
}

std::string Utils::loadText(std::string_view path) {
  const auto file = resolveInside(programFolder(), path);
  if (!file) return {};
  return readWhole(*file).value_or(std::string());
}

std::vector<uint8_t> Utils::loadBytes(std::string_view path) {
  const std::string bytes = loadText(path);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::shared_ptr<platform::BitmapData> Utils::loadBitmapData(std::string_view path) {
  const auto file = resolveInside(programFolder(), path);
  if (!file) return nullptr;
  return platform::loadPngFile(file->string());
}

std::future<std::shared_ptr<platform::Bitmap>> Utils::getConfigBitmap(std::string_view path) {
  const auto file = resolveInside(programFolder(), path);
  return std::async(std::launch::async, [file]() -> std::shared_ptr<platform::Bitmap> {
    if (!file) return nullptr;
    auto image = platform::loadPngFile(file->string());
    if (!image) return nullptr;
    return std::make_shared<platform::Bitmap>(std::move(image), platform::PixelSnapping::Auto, false);
  });
}

bool Utils::saveImage(const platform::BitmapData& image, std::string_view path) {
  const auto file = resolveInside(folders().storage, path);
  if (!file) {
    core::trace("Error: refusing to write an image outside the storage folder: " + std::string(path));
    return false;
  }
  std::error_code error;
  std::filesystem::create_directories(file->parent_path(), error);
  return platform::savePngFile(image, file->string());
}

// ---- save stores ----

void Utils::setSaveStores(std::shared_ptr<SaveStoreProvider> stores) { folders().stores = std::move(stores); }
const std::shared_ptr<SaveStoreProvider>& Utils::saveStores() { return folders().stores; }

void Utils::saveToSharedObject(SaveStore& store, std::string_view name, const core::Value& value) {
  store.data().set(name, core::deepCopy(value));
}

core::Value Utils::loadFromSharedObject(SaveStore& store, std::string_view name) {
  const core::Value* field = store.data().find(name);
  return field ? core::deepCopy(*field) : core::Value();
}

void Utils::flushSharedObject(SaveStore& store, const FlushCallback& callback) {
  FlushStatus status;
  try {
    status = store.flush();
  } catch (const std::exception& e) {
    core::traceAt("Utils", __LINE__, std::string(kFlushFailed) + e.what());
    if (callback) callback(false);
    return;
  }
  if (status == FlushStatus::FLUSHED) {
    if (callback) callback(true);
    return;
  }
  // A write that failed is reported too, so that a caller waiting for the outcome learns it.
  core::traceAt("Utils", __LINE__, std::string(kFlushFailed) + "the store could not be written");
  if (callback) callback(false);
}

namespace {
// The named store, or null after tracing why it cannot be had (no store, or a rejected name).
std::shared_ptr<SaveStore> openStore(std::string_view name) {
  const auto& stores = Utils::saveStores();
  if (!stores) {
    core::traceAt("Utils", __LINE__, "Error: no save store for " + std::string(name));
    return nullptr;
  }
  try {
    return stores->getLocal(name);
  } catch (const std::exception& e) {
    core::traceAt("Utils", __LINE__, std::string(e.what()) + " (" + std::string(name) + ")");
    return nullptr;
  }
}
}  // namespace

void Utils::saveMap(const core::Map& map, std::string_view name, const FlushCallback& callback) {
  const std::shared_ptr<SaveStore> store = openStore(name);
  if (!store) {
    if (callback) callback(false);
    return;
  }
  for (const auto& e : map) store->data().set(e.key, e.value);
  flushSharedObject(*store, callback);
}

void Utils::loadMap(core::Map& map, std::string_view name, const FlushCallback& callback) {
  const std::shared_ptr<SaveStore> store = openStore(name);
  if (!store) {
    if (callback) callback(false);
    return;
  }
  // Over a snapshot of the fields: the map may be the store's own data.
  std::vector<core::Map::Entry> fields(store->data().begin(), store->data().end());
  for (auto& f : fields) map.set(f.key, std::move(f.value));
  if (callback) callback(true);
}

}  // namespace virelon::utils
