#pragma once
// The packer's inside: the descriptions read from SRC, the id and name tables every reference
// is resolved against, and the steps that write each part of OUT. Not for use outside the
// packer library (see Packer.h).
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "mbs/io/MbsDynamic.h"
#include "mbs/io/MbsList.h"
#include "virelon/io/mbs/shape/MbsPoint.h"
#include "packer/JsonNode.h"

namespace mbs::tools {
class MbsWriter;
}
namespace mbs {
template <class T>
class MbsListOf;
}
namespace virelon::io::mbs {
class MbsSnippet;
}
namespace platform {
class BitmapData;
}

namespace packer {

namespace fs = std::filesystem;

// A new record of type T in the writer's image, its storage allocated.
template <class T>
std::shared_ptr<T> make(::mbs::tools::MbsWriter& w) {
  auto r = std::make_shared<T>(w);
  r->allocateNew();
  return r;
}

// Fills a list of points with the (x, y) pairs in order.
void setPoints(::mbs::MbsListOf<::virelon::io::mbs::MbsPoint>& list, const std::vector<std::pair<double, double>>& points);

enum class Kind { Tileset, Sprite, Actor, Background, Font, Sound, Behavior, Scene, Group };

const char* kindName(Kind kind);  // "tileset", "actor type", ...

// A scene stamped from a layout, as read: the layout and the stamp, where their file's
// document holds them. The scene itself is made only while it is written (PackStamps.cpp).
struct Stamp {
  Json* layout;
  Json* stamp;
};

// One description: an object of a file in a kind folder.
struct Item {
  Kind kind;
  JsonNode node;  // of a stamped scene: only its id, name and description
  const fs::path* dir;  // folder of its file, for the images and sounds it names (shared by its items)
  int32_t id = -1;
  std::string name;
  const Stamp* stamp = nullptr;  // a stamped scene's layout and stamp
};

// A behaviour definition's attribute, as instances check their values against it.
struct AttributeDef {
  int32_t id;
  std::string name, fullname, type;
  Json defaultValue;
};

struct BehaviorDef {
  int32_t id;
  std::string name;
  std::vector<AttributeDef> attributes;
};

// What keeps a file or folder from being read (see PackerImpl::sourceFile).
enum class SourceFault { None, CannotFollow, LeavesFolder, Missing, WrongType };

struct SourceFile {
  fs::path real;  // the path with every link followed
  SourceFault fault = SourceFault::None;
  std::string detail;  // why a link cannot be followed, or what stands there instead
};

class PackerImpl {
 public:
  // `warnings`: where a description that packs but will not play as meant is named (none: nowhere).
  PackerImpl(fs::path src, fs::path out, std::ostream* warnings = nullptr);
  void run();

  // ---- shared by the steps ----
  int32_t ref(const JsonNode& node, Kind kind) const;   // id or name -> id
  int32_t refOrNone(const JsonNode& node, Kind kind) const;  // also -1
  const Item* item(Kind kind, int32_t id) const;
  // Every file the packer reads is looked up here: followed through every link, it must lie in the
  // description folder and be a plain file (a pipe would block the reader, a device never ends).
  SourceFile sourceFile(const fs::path& path) const;
  // The same rule for the folders the packer lists: inside the description folder, and a folder.
  SourceFile sourceFolder(const fs::path& path) const;
  // The file a description names by a path relative to its own file; a fault fails at pathNode.
  fs::path sourcePath(const Item& owner, const JsonNode& pathNode) const;
  std::shared_ptr<platform::BitmapData> loadImage(const Item& owner, const JsonNode& pathNode) const;
  // The bytes of an image or sound file a description names (`shown`: its name as written),
  // refused with its size before any of it is read when above kMaxAssetBytes.
  std::string readAsset(const fs::path& real, const JsonNode& pathNode, const std::string& shown) const;
  // Writes the image at every scale, each cellW x cellH cell enlarged on its own.
  void writeScaled(const Item& owner, const JsonNode& pathNode, const platform::BitmapData& image, int cellW,
                   int cellH, const std::string& outName);
  void writeFile(const std::string& relative, const std::string& bytes);
  ::mbs::MbsDynamic dynamicOf(::mbs::tools::MbsWriter& w, const Json& value) const;
  // A behaviour list (actor types, instances, scenes) written as snippets.
  // `create` makes the record's snippet list of the given length.
  void writeBehaviors(::mbs::tools::MbsWriter& w,
                      const std::function<::mbs::MbsListOf<virelon::io::mbs::MbsSnippet>&(int32_t)>& create,
                      const std::vector<JsonNode>& uses) const;
  Json attributeValue(const AttributeDef& def, const JsonNode& value) const;

  std::vector<double> scales;
  std::vector<std::string> scaleNames;

 private:
  void readDescriptions();
  void readKind(const std::string& folder, Kind kind);
  void checkInnerFolder(const std::string& folder, const fs::path& entry) const;
  SourceFile sourceEntry(const fs::path& path, fs::file_type wanted) const;
  void stampScenes(const JsonNode& node, Json& object, const fs::path& dir);
  void assignIds();
  void readGroups();
  void readBehaviorDefs();

  void writeConfig();
  void writeGame();
  void writeResources();
  void writeBehaviorFile();
  void writeScenes();
  void writeScene(const Item& scene);
  void writeStampedScene(const Item& scene);
  void writeListsAndManifest();

  void writeTileset(::mbs::tools::MbsWriter& w, const Item& it, ::mbs::MbsDynamic& out);
  void writeSprite(::mbs::tools::MbsWriter& w, const Item& it, ::mbs::MbsDynamic& out);
  void writeActor(::mbs::tools::MbsWriter& w, const Item& it, ::mbs::MbsDynamic& out);
  void writeBackground(::mbs::tools::MbsWriter& w, const Item& it, ::mbs::MbsDynamic& out);
  void writeFont(::mbs::tools::MbsWriter& w, const Item& it, ::mbs::MbsDynamic& out);
  void writeSound(::mbs::tools::MbsWriter& w, const Item& it, ::mbs::MbsDynamic& out);

  fs::path src_, out_, tmp_;
  fs::path root_;  // src_ with every link followed
  std::deque<Json> documents_;
  std::deque<Stamp> stamps_;
  std::deque<fs::path> folders_;  // the kind folders read
  std::unique_ptr<Item> game_;
  Json emptyGame_ = Json::object();
  std::vector<Item> items_;
  std::map<Kind, std::map<int32_t, size_t>> byId_;
  std::map<Kind, std::map<std::string, int32_t>> byName_;
  std::set<int32_t> resourceIds_;
  std::map<int32_t, std::string> groups_;  // id -> name, built-ins included
  std::ostream* warnings_ = nullptr;
  std::map<int32_t, BehaviorDef> behaviors_;
  std::map<int32_t, std::set<int32_t>> tilesetTiles_;
  std::set<int32_t> collisionShapes_;
  std::map<std::string, int32_t> autotileFormats_;  // name -> id
  std::set<int32_t> autotileFormatIds_;
  std::map<int32_t, std::pair<int32_t, int32_t>> autotileSizes_;  // id -> across, down
  std::map<int32_t, std::vector<int32_t>> atlasMembers_;
  std::set<int32_t> allSceneAtlases_;
  std::map<int32_t, int32_t> resourceAtlas_;  // resource id -> the atlas written as its own
  std::vector<std::string> written_;  // every file of OUT, relative
  std::map<int32_t, std::vector<std::string>> resourceImages_;  // id -> image names (no scale folder)
  const Item* defaultFont_ = nullptr;  // the font also written as the engine's default font

};

}  // namespace packer
