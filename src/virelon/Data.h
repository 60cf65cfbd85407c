#pragma once
// The one owner of the game's four data files ("assets/data/game.mbs", "scenes.mbs",
// "resources.mbs", "behaviors.mbs") and the registry through which the program finds resources
// and behaviour definitions by id or by name. Nothing is built up front: the resource and
// behaviour lists are scanned once for ids and names, and each resource or definition is built
// the first time it is asked for. It also loads and unloads whole atlases when scenes change.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "mbs/io/MbsDynamic.h"
#include "mbs/io/MbsReader.h"
#include "virelon/io/BehaviorReader.h"
#include "virelon/io/ResourceReaders.h"
#include "virelon/models/Resource.h"
#include "virelon/utils/LazyMap.h"

namespace virelon {

namespace models {
class ActorType;
}

class Data {
 public:
  // The registry; the first call opens the four files. Throws "Data - Could not load game. Check
  // your logs for a possible cause." when the game file is missing, and the data reader's message
  // for a file of the wrong version or schema (the half-loaded registry then stays).
  // A failure of one file is a core::FileError naming it (its message unchanged).
  static Data& get();
  static Data* instance() { return instance_.get(); }
  static void resetStatics();
  // The data files by name below the program's asset folder.
  static constexpr const char* kGameFile = "assets/data/game.mbs";
  static constexpr const char* kSceneListFile = "assets/data/scenes.mbs";
  // The file a relative asset name stands for (the name itself while no asset folder is set).
  static std::string pathOf(std::string_view relative);

  Data();
  void loadAll();
  void loadReaders();
  void scanBehaviorMbs();
  void scanResourceMbs();
  // Builds a new object for the id every call (the registry's maps hold the one in use).
  models::ResourcePtr loadResourceFromMbs(int32_t id);
  // The resource of the name (see resourceMap), built if it is not yet.
  models::ResourcePtr loadResourceFromMbsByName(const std::string& name);
  std::shared_ptr<io::BehaviorDefinition> loadBehaviorFromMbs(int32_t id);
  models::ResourcePtr readResource(std::string_view type, ::mbs::MbsObject& record);
  // Builds every resource of the type that is not built yet (one object per id, ever).
  void loadAllResourcesOfType(const ::mbs::MbsType& type);
  std::vector<std::shared_ptr<models::ActorType>> getAllActorTypes();
  void loadAtlas(int32_t id);
  void unloadAtlas(int32_t id);
  void reloadScaledResources();

  std::vector<std::unique_ptr<io::AbstractReader>> readers;
  std::unique_ptr<::mbs::MbsReader> gameMbs;
  std::unique_ptr<::mbs::MbsReader> resourceListMbs;
  std::unique_ptr<::mbs::MbsReader> sceneListMbs;
  std::unique_ptr<::mbs::MbsReader> behaviorListMbs;
  utils::LazyMap<int32_t, models::ResourcePtr> resources;
  // Resources by name (a sprite's as "Sprite_<name>"), built on first request as by id. A name
  // leads to its id in resourceNameLookup: the id of the resource of that name built last, or
  // before any is, the last of that name in the resource list. So the name is stored once.
  class ResourcesByName {
   public:
    explicit ResourcesByName(Data& data) : data_(data) {}
    models::ResourcePtr get(const std::string& name) const { return data_.loadResourceFromMbsByName(name); }

   private:
    Data& data_;
  };
  ResourcesByName resourceMap{*this};
  utils::LazyMap<int32_t, std::shared_ptr<io::BehaviorDefinition>> behaviors;
  std::unordered_map<int32_t, int32_t> resourceLookup;
  std::unordered_map<std::string, int32_t> resourceNameLookup;
  std::unordered_map<int32_t, int32_t> behaviorLookup;
  bool actorTypesLoaded = false;

 private:
  std::unique_ptr<::mbs::MbsReader> open(const char* path, bool initStringList);
  bool isMemberOfActiveAtlas(int32_t resourceID, int32_t except) const;
  ::mbs::MbsObjectPool resourceReaderPool_;
  // Ids and names already reported missing: a script that asks for a missing resource every
  // step gets one trace line, not one a step.
  std::unordered_set<int32_t> missingIds_;
  std::unordered_set<std::string> missingNames_;
  static inline std::unique_ptr<Data> instance_;
};

}  // namespace virelon
