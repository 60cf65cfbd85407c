#include "virelon/Data.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/FileError.h"
#include "core/Files.h"
#include "core/Lasting.h"
#include "core/Numbers.h"
#include "core/Trace.h"
#include "mbs/io/MbsDynamicHelper.h"
#include "mbs/io/MbsList.h"
#include "virelon/io/mbs/Records.h"
#include "virelon/io/mbs/Typedefs.h"
#include "virelon/models/GameModel.h"
#include "virelon/models/Media.h"
#include "virelon/models/Sound.h"
#include "virelon/models/actor/ActorType.h"

namespace virelon {

using namespace virelon::io::mbs;

namespace {
constexpr const char* kResourceListFile = "assets/data/resources.mbs";
constexpr const char* kBehaviorListFile = "assets/data/behaviors.mbs";
constexpr int32_t kIntSize = 4;
}  // namespace

Data& Data::get() {
  if (!instance_) {
    instance_ = std::make_unique<Data>();
    instance_->loadAll();
  }
  return *instance_;
}

void Data::resetStatics() { instance_.reset(); }

Data::Data() {
  if (!models::Media::assets || !models::Media::assets->exists(kGameFile)) {
    const std::string file = pathOf(kGameFile);
    const std::string problem = core::unreadableReason(file);
    // The box's text points at the log; the log line itself is the reason.
    throw core::FileError("Data - Could not load game. Check your logs for a possible cause.", file,
                          problem.empty() ? "cannot be read" : problem, false);
  }
}

std::string Data::pathOf(std::string_view relative) {
  if (!models::Media::assets) return std::string(relative);
  return (models::Media::assets->root() / std::filesystem::path(relative)).string();
}

std::unique_ptr<::mbs::MbsReader> Data::open(const char* path, bool initStringList) {
  auto reader = std::make_unique<::mbs::MbsReader>(Typedefs::get(), false, initStringList);
  std::optional<std::vector<uint8_t>> bytes = models::Media::assets ? models::Media::assets->getBytes(path) : std::nullopt;
  const bool missing = !bytes;
  try {
    // A missing file reads as an empty image, which the reader refuses with its header message.
    reader->readData(bytes ? std::move(*bytes) : std::vector<uint8_t>{});
  } catch (const std::exception& e) {
    const std::string file = pathOf(path);
    // A missing file's reason is its own; the reader's complaint about the empty image it then
    // read is left out.
    std::string problem = missing ? core::unreadableReason(file) : std::string();
    const bool unreadable = !problem.empty();
    if (!unreadable) problem = e.what();
    throw core::FileError(e.what(), file, problem, !unreadable);
  }
  return reader;
}

void Data::loadAll() {
  gameMbs = open(kGameFile, true);
  sceneListMbs = open(kSceneListFile, true);
  resourceListMbs = open(kResourceListFile, false);
  behaviorListMbs = open(kBehaviorListFile, false);
  behaviors = utils::LazyMap<int32_t, std::shared_ptr<io::BehaviorDefinition>>(
      [this](const int32_t& id) { return loadBehaviorFromMbs(id); });
  resources = utils::LazyMap<int32_t, models::ResourcePtr>([this](const int32_t& id) { return loadResourceFromMbs(id); });
  loadReaders();
  // A damaged list fails naming its file.
  core::namingFile(pathOf(kBehaviorListFile), [this] { scanBehaviorMbs(); });
  core::namingFile(pathOf(kResourceListFile), [this] { scanResourceMbs(); });
}

void Data::loadReaders() {
  readers.clear();
  readers.push_back(std::make_unique<io::BackgroundReader>());
  readers.push_back(std::make_unique<io::SoundReader>());
  readers.push_back(std::make_unique<io::TilesetReader>());
  readers.push_back(std::make_unique<io::ActorTypeReader>());
  readers.push_back(std::make_unique<io::SpriteReader>());
  readers.push_back(std::make_unique<io::FontReader>());
}

void Data::scanBehaviorMbs() {
  behaviorLookup.clear();
  ::mbs::MbsDynamic root = behaviorListMbs->getRoot();
  auto list = ::mbs::dynamicAs<::mbs::MbsList>(root);
  if (!list) return;
  // Every definition the file holds may be built in a run: the registry takes room for all of
  // them now, at start-up, rather than growing its table during scene loads.
  behaviorLookup.reserve(size_t(std::max(list->length(), 0)));
  behaviors.reserve(size_t(std::max(list->length(), 0)));
  for (int32_t i = 0, n = list->length(); i < n; ++i) {
    const int32_t address = list->elementAddress;
    auto* def = dynamic_cast<MbsSnippetDef*>(&list->getNextObject());
    if (def == nullptr) return;  // a list of something else holds no definitions
    behaviorLookup[def->getId()] = address;
  }
}

void Data::scanResourceMbs() {
  resourceLookup.clear();
  resourceNameLookup.clear();
  resourceReaderPool_ = ::mbs::MbsDynamicHelper::createObjectPool();
  ::mbs::MbsDynamic root = resourceListMbs->getRoot();
  auto list = ::mbs::dynamicAs<::mbs::MbsDynamicList>(root);
  if (!list) return;
  // As for the behaviours: room for every resource by id and by name, taken at start-up.
  const size_t count = size_t(std::max(list->length(), 0));
  resourceLookup.reserve(count);
  resourceNameLookup.reserve(count);
  resources.reserve(count);
  MbsResource view(*resourceListMbs);
  const ::mbs::MbsType* sprite = MbsSprite::typeDescriptor();
  for (int32_t i = 0, n = list->length(); i < n; ++i) {
    const int32_t e = list->elementAddress;
    view.setAddress(resourceListMbs->readInt(e + kIntSize));
    list->elementAddress += list->elementSize;
    const int32_t id = view.getId();
    resourceLookup[id] = e;
    std::string key(view.getName());
    if (&resourceListMbs->readTypecode(e) == sprite) key = "Sprite_" + key;
    resourceNameLookup[key] = id;
  }
}

models::ResourcePtr Data::readResource(std::string_view type, ::mbs::MbsObject& record) {
  for (const auto& reader : readers) {
    if (reader->accepts(type)) return reader->read(record);
  }
  return nullptr;
}

models::ResourcePtr Data::loadResourceFromMbs(int32_t id) {
  // The resource is kept for the rest of the run, and so are its entries in the registry's tables.
  const core::lasting::Scope lasting;
  auto found = resourceLookup.find(id);
  if (found == resourceLookup.end()) {
    if (missingIds_.insert(id).second) core::trace("Error: resource with id " + core::formatInt(id) + " doesn't exist.");
    return nullptr;
  }
  models::ResourcePtr resource;
  try {
    ::mbs::MbsDynamic value =
        ::mbs::MbsDynamicHelper::readDynamicUsingPool(*resourceListMbs, found->second, resourceReaderPool_);
    auto record = ::mbs::dynamicAs<::mbs::MbsObject>(value);
    // Lists and plain values in the resource list are no records.
    if (!record || dynamic_cast<::mbs::MbsListBase*>(record.get()) != nullptr) return nullptr;
    resource = readResource(record->getMbsType().getName(), *record);
  } catch (const core::FileError&) {
    throw;
  } catch (const std::exception& e) {
    // A damaged record fails naming the resource list (the name made only then: this runs for
    // every resource built).
    throw core::FileError(e.what(), pathOf(kResourceListFile), e.what());
  }
  if (resource) {
    resources.set(resource->ID, resource);
    const bool isSprite = dynamic_cast<models::Sprite*>(resource.get()) != nullptr;
    resourceNameLookup[isSprite ? "Sprite_" + resource->name : resource->name] = resource->ID;
  }
  return resource;
}

models::ResourcePtr Data::loadResourceFromMbsByName(const std::string& name) {
  auto found = resourceNameLookup.find(name);
  if (found == resourceNameLookup.end()) {
    if (missingNames_.insert(name).second) core::trace("Resource with name " + name + " doesn't exist.");
    return nullptr;
  }
  return resources.get(found->second);
}

std::shared_ptr<io::BehaviorDefinition> Data::loadBehaviorFromMbs(int32_t id) {
  auto found = behaviorLookup.find(id);
  if (found == behaviorLookup.end()) return nullptr;
  // As a resource, the definition and its entry in the table by id stay for the rest of the run.
  const core::lasting::Scope lasting;
  MbsSnippetDef view(*behaviorListMbs);
  view.setAddress(found->second);
  auto definition = std::make_shared<io::BehaviorDefinition>(io::BehaviorReader::readBehavior(view));
  behaviors.set(id, definition);
  return definition;
}

void Data::loadAllResourcesOfType(const ::mbs::MbsType& type) {
  ::mbs::MbsDynamic root = resourceListMbs->getRoot();
  auto list = ::mbs::dynamicAs<::mbs::MbsDynamicList>(root);
  if (!list) return;
  MbsResource view(*resourceListMbs);
  std::vector<int32_t> ids;
  for (int32_t i = 0, n = list->length(); i < n; ++i) {
    const int32_t e = list->elementAddress;
    if (&resourceListMbs->readTypecode(e) == &type) {
      view.setAddress(resourceListMbs->readInt(e + kIntSize));
      ids.push_back(view.getId());
    }
    list->elementAddress += list->elementSize;
  }
  // A resource already built stays the one object for its id: actors, placed actor instances
  // and listeners keyed by it keep pointing at the object in use.
  for (const int32_t id : ids) resources.get(id);
}

std::vector<std::shared_ptr<models::ActorType>> Data::getAllActorTypes() {
  if (!actorTypesLoaded) {
    loadAllResourcesOfType(*MbsActorType::typeDescriptor());
    actorTypesLoaded = true;
  }
  std::vector<std::shared_ptr<models::ActorType>> types;
  for (const models::ResourcePtr& r : resources.values()) {
    if (auto type = std::dynamic_pointer_cast<models::ActorType>(r)) types.push_back(std::move(type));
  }
  return types;
}

void Data::loadAtlas(int32_t id) {
  core::trace("Load Atlas: " + core::formatInt(id));
  models::Atlas* atlas = models::GameModel::get().atlas(id);
  if (atlas == nullptr || atlas->active) return;
  atlas->active = true;
  atlas->membersLoaded = true;
  const std::vector<int32_t> members = atlas->members;
  for (const int32_t member : members) {
    if (models::ResourcePtr r = resources.get(member)) r->loadGraphics();
  }
}

bool Data::isMemberOfActiveAtlas(int32_t resourceID, int32_t except) const {
  for (const auto& [id, atlas] : models::GameModel::get().atlases) {
    if (id == except || !atlas.active) continue;
    for (const int32_t member : atlas.members) {
      if (member == resourceID) return true;
    }
  }
  return false;
}

void Data::unloadAtlas(int32_t id) {
  core::trace("Unload Atlas: " + core::formatInt(id));
  models::Atlas* atlas = models::GameModel::get().atlas(id);
  if (atlas == nullptr || !atlas->active) return;
  atlas->active = false;
  atlas->membersLoaded = false;
  const std::vector<int32_t> members = atlas->members;
  for (const int32_t member : members) {
    // A member another active atlas also lists keeps its graphics: that atlas still wants them.
    if (isMemberOfActiveAtlas(member, id)) continue;
    if (models::ResourcePtr r = resources.get(member)) r->unloadGraphics();
  }
}

void Data::reloadScaledResources() {
  for (const models::ResourcePtr& r : resources.values()) {
    if (!r || dynamic_cast<models::Sound*>(r.get()) || dynamic_cast<models::ActorType*>(r.get())) continue;
    if (r->isAtlasActive()) r->reloadGraphics(-1);
  }
}

}  // namespace virelon
