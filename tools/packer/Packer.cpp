#include "packer/Packer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <mutex>
#include <optional>
#include <set>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "mbswriter/MbsWriter.h"
#include "packer/PackerImpl.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Png.h"
#include "virelon/ConfigRanges.h"
#include "virelon/graphics/ScaleMode.h"
#include "virelon/input/Key.h"
#include "virelon/io/mbs/Records.h"
#include "virelon/models/PhysicsMode.h"
#include "virelon/io/mbs/Typedefs.h"

namespace packer {

using namespace virelon::io::mbs;
using Obj = std::shared_ptr<::mbs::MbsObject>;

namespace {

// How deep lists and maps may nest in attribute values: far beyond any game's need, and shallow
// enough that writing them never runs out of stack.
constexpr int kMaxNesting = 32;

// What stands at a path instead of the file or folder looked for, for the message that names it.
std::string notWanted(fs::file_type type, fs::file_type wanted) {
  const char* what = "something else";
  switch (type) {
    case fs::file_type::regular: what = "a file"; break;
    case fs::file_type::directory: what = "a folder"; break;
    case fs::file_type::fifo: what = "a named pipe"; break;
    case fs::file_type::block:
    case fs::file_type::character: what = "a device"; break;
    case fs::file_type::socket: what = "a socket"; break;
    default: break;
  }
  return std::string(what) + (wanted == fs::file_type::directory ? ", not a folder" : ", not a file");
}

// Names what keeps an entry of the description folder (a file or a kind folder) from being read.
void failEntry(const SourceFile& file, const std::string& name) {
  switch (file.fault) {
    case SourceFault::None: return;
    case SourceFault::CannotFollow:
    case SourceFault::WrongType: throw PackError(name, "", "cannot be read: " + file.detail);
    case SourceFault::LeavesFolder: throw PackError(name, "", "leaves the description folder");
    case SourceFault::Missing:
      throw PackError(name, "", file.detail.empty() ? "missing" : "cannot be read: " + file.detail);
  }
}

// A description file's text, once sourceFile has found it fit to read. Whatever is not a plain
// file in the description folder (a link that cannot be followed or leads out of the folder, a
// folder, a named pipe or a device) is named, never skipped or opened: a pipe would block. A file
// above the bound is named before any of it is read; one that grows meanwhile is read only as far
// as the size it had.
std::string readDescriptionFile(const SourceFile& file, const std::string& name) {
  failEntry(file, name);
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(file.real, ec);
  if (ec) throw PackError(name, "", "cannot be read: " + ec.message());
  if (size > kMaxDescriptionBytes) {
    throw PackError(name, "", std::to_string(size) + " bytes, more than the " +
                                  std::to_string(kMaxDescriptionBytes >> 20) + " MiB a description file may hold");
  }
  std::ifstream in(file.real, std::ios::binary);
  if (!in) throw PackError(name, "", "cannot be read: " + std::string(std::strerror(errno)));
  std::string text(size, '\0');
  in.read(text.data(), std::streamsize(size));
  if (in.bad()) throw PackError(name, "", "cannot be read: " + std::string(std::strerror(errno)));
  text.resize(size_t(in.gcount()));
  return text;
}

std::string display(const fs::path& p) { return p.generic_string(); }

// The configuration keys in their file order, with the values a description may leave out.
const Json& configDefaults() {
  static const Json defaults = Json::parse(R"({
    "landscape": true, "autorotate": false, "scaleMode": "SCALE_TO_FIT_LETTERBOX",
    "stageWidth": 320, "stageHeight": 180, "initSceneID": 0, "physicsMode": "NORMAL_PHYSICS",
    "gameScale": 1, "forceHiResAssets": false, "antialias": false, "pixelsnap": false,
    "startInFullScreen": false, "disposeImages": false, "adPositionBottom": false, "testAds": false,
    "releaseMode": false, "showConsole": false, "debugDraw": false, "disableBackButton": false,
    "useGciLogging": false, "keys": {}, "scales": ["1x"], "toolsetInterfaceHost": "localhost",
    "toolsetInterfacePort": 0, "buildConfig": {}})");
  return defaults;
}

// A mode's name (a text, already checked) must be one the game knows: any other gives the first
// mode there.
template <class Names>
void expectName(const JsonNode& node, const Names& names) {
  if (!virelon::config_ranges::isOneOf(names, node.asString())) {
    node.fail("expected one of " + virelon::config_ranges::oneOf(names) + ", not " + node.json().dump());
  }
}

// The controls (an object, already checked): each a list of names from the key table. The game
// binds an unknown name to no key.
void expectControls(const JsonNode& keys) {
  for (const auto& [control, names] : keys.json().items()) {
    const JsonNode list = keys.at(control);
    if (!names.is_array()) list.fail("expected a list of key names, not " + names.dump());
    for (const JsonNode& name : list.elements()) {
      if (!name.isString() || !virelon::Key::keyboardNameMap().contains(name.json().get<std::string>())) {
        name.fail("expected " + std::string(virelon::config_ranges::kKeyNameExpected) + ", not " + name.json().dump());
      }
    }
  }
}

std::vector<uint8_t> finish(::mbs::tools::MbsWriter& w, ::mbs::MbsDynamic root) {
  w.header().setRoot(root);
  return w.finish();
}

std::string asString(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::Tileset: return "tileset";
    case Kind::Sprite: return "sprite";
    case Kind::Actor: return "actor type";
    case Kind::Background: return "background";
    case Kind::Font: return "font";
    case Kind::Sound: return "sound";
    case Kind::Behavior: return "behaviour";
    case Kind::Scene: return "scene";
    case Kind::Group: return "group";
  }
  return "thing";
}

// ---- reading --------------------------------------------------------------------------------

PackerImpl::PackerImpl(fs::path src, fs::path out, std::ostream* warnings)
    : src_(std::move(src)), out_(std::move(out)), warnings_(warnings) {}

void PackerImpl::readDescriptions() {
  std::error_code ec;
  const fs::file_status status = fs::status(src_, ec);
  if (ec && status.type() != fs::file_type::not_found) {
    throw PackError(display(src_), "", "cannot be followed: " + ec.message());
  }
  if (!fs::is_directory(status)) throw PackError(display(src_), "", "not a folder");
  root_ = fs::canonical(src_, ec);
  if (ec) throw PackError(display(src_), "", "cannot be followed: " + ec.message());
  // Every game has its file, if only "{}": without it a reference to a collision shape or group
  // would be reported as unknown rather than the file as missing.
  const SourceFile gameFile = sourceFile(src_ / "game.json");
  if (gameFile.fault == SourceFault::Missing && gameFile.detail.empty()) {
    throw PackError("game.json", "", "missing from " + display(src_) + " (a game description folder holds its game.json)");
  }
  documents_.push_back(parseJson(readDescriptionFile(gameFile, "game.json"), "game.json"));
  game_ = std::make_unique<Item>(Item{Kind::Group, JsonNode(documents_.back(), "game.json"), &src_, -1, ""});
  game_->node.expectObject({"config", "groups", "collisionPairs", "attributes", "atlases", "collisionShapes",
                            "autotileFormats"});
  readKind("behaviors", Kind::Behavior);
  readKind("tilesets", Kind::Tileset);
  readKind("sprites", Kind::Sprite);
  readKind("actors", Kind::Actor);
  readKind("backgrounds", Kind::Background);
  readKind("fonts", Kind::Font);
  readKind("sounds", Kind::Sound);
  readKind("scenes", Kind::Scene);
}

void PackerImpl::readKind(const std::string& folder, Kind kind) {
  const fs::path& dir = folders_.emplace_back(src_ / folder);
  // Every kind folder is optional, but whatever stands at its name must be one to list: a file, a
  // pipe or a link that cannot be followed there is named, as is a link out of SRC (before any of
  // what it leads to is listed).
  std::error_code ec;
  if (fs::symlink_status(dir, ec).type() == fs::file_type::not_found) return;
  failEntry(sourceFolder(dir), folder);
  // Every entry named *.json is a description; one that cannot be read is named when its turn
  // comes. Other entries are what descriptions name (images, sounds, folders of them) or nothing
  // the packer reads; a folder is looked through, since descriptions put there would otherwise go
  // missing from the game without a word.
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(dir, ec), end; it != end; it.increment(ec)) {
    if (ec) break;
    entries.push_back(it->path());
  }
  if (ec) throw PackError(folder, "", "cannot be read: " + ec.message());
  std::sort(entries.begin(), entries.end());
  std::vector<fs::path> files;
  for (const fs::path& entry : entries) {
    if (entry.extension() == ".json") {
      files.push_back(entry);
    } else {
      checkInnerFolder(folder, entry);
    }
  }
  for (const fs::path& file : files) {
    const std::string name = folder + "/" + file.filename().string();
    documents_.push_back(parseJson(readDescriptionFile(sourceFile(file), name), name));
    Json& document = documents_.back();
    JsonNode root(document, name);
    const size_t count = root.isArray() ? root.size() : 1;
    for (size_t i = 0; i < count; ++i) {
      const JsonNode node = root.isArray() ? root[i] : root;
      if (!node.isObject()) node.fail("expected an object describing a " + std::string(kindName(kind)));
      if (kind == Kind::Scene && node.has("stamps")) {
        stampScenes(node, root.isArray() ? document[i] : document, dir);
        continue;
      }
      items_.push_back(Item{kind, node, &dir, -1, node.text("name")});
    }
  }
}

void PackerImpl::checkInnerFolder(const std::string& folder, const fs::path& entry) const {
  // A folder of a kind folder (or a link to one) may hold the images and sounds its descriptions
  // name; one holding description files, at any depth, is named. Its links are not followed
  // further, and one that leaves SRC is not looked into: what is named through it is refused then.
  const SourceFile inner = sourceFolder(entry);
  if (inner.fault != SourceFault::None) return;
  const std::string name = folder + "/" + entry.filename().string();
  std::error_code ec;
  for (fs::recursive_directory_iterator it(inner.real, ec), end; it != end; it.increment(ec)) {
    if (ec) break;
    if (it->path().extension() != ".json") continue;
    const std::string held = display(entry.filename() / it->path().lexically_relative(inner.real));
    throw PackError(name, "", "a folder inside a kind folder holds descriptions (" + held +
                                  "), which are read only from the kind folder itself");
  }
  // A folder that cannot be looked through might hold descriptions.
  if (ec) throw PackError(name, "", "cannot be read: " + ec.message());
}

void PackerImpl::assignIds() {
  // Explicit ids first, so that automatic ones never take them; resources share one id space.
  auto space = [](Kind k) { return k == Kind::Behavior ? 1 : k == Kind::Scene ? 2 : 0; };
  std::map<int, std::map<int32_t, const Item*>> taken;
  for (Item& it : items_) {
    if (!it.node.has("id")) continue;
    it.id = it.node.integer("id");
    if (it.id < 0) it.node.at("id").fail("ids are 0 or more");
    if (it.kind == Kind::Tileset && it.id > 32767) it.node.at("id").fail("tileset ids are below 32768");
    auto& ids = taken[space(it.kind)];
    if (auto found = ids.find(it.id); found != ids.end()) {
      it.node.at("id").fail("duplicate id " + std::to_string(it.id) + " (also " + found->second->node.file() +
                            found->second->node.pointer() + ")");
    }
    ids[it.id] = &it;
  }
  for (Item& it : items_) {
    if (it.id >= 0) continue;
    auto& ids = taken[space(it.kind)];
    int32_t id = it.kind == Kind::Scene || it.kind == Kind::Behavior ? 0 : 1;
    while (ids.count(id)) ++id;
    it.id = id;
    ids[id] = &it;
  }
  for (size_t i = 0; i < items_.size(); ++i) {
    Item& it = items_[i];
    if (it.name.empty()) it.node.at("name").fail("a name is required");
    auto& names = byName_[it.kind];
    if (names.count(it.name)) it.node.at("name").fail("duplicate " + std::string(kindName(it.kind)) + " name \"" + it.name + "\"");
    names[it.name] = it.id;
    byId_[it.kind][it.id] = i;
    if (space(it.kind) == 0) resourceIds_.insert(it.id);
  }
}

void PackerImpl::readGroups() {
  for (auto [id, name] : {std::pair{-2, "Regions"}, {0, "Players"}, {1, "Terrain"}, {2, "Doodads"}, {3, "Actors"}}) {
    groups_[id] = name;
    byName_[Kind::Group][name] = id;
  }
  if (auto list = game_->node.find("groups")) {
    for (const JsonNode& g : list->elements()) {
      g.expectObject({"id", "name"});
      const int32_t id = g.integer("id");
      const std::string name = g.text("name");
      if (groups_.count(id)) g.at("id").fail("duplicate group id " + std::to_string(id));
      if (byName_[Kind::Group].count(name)) g.at("name").fail("duplicate group name \"" + name + "\"");
      groups_[id] = name;
      byName_[Kind::Group][name] = id;
    }
  }
}

void PackerImpl::readBehaviorDefs() {
  for (const Item& it : items_) {
    if (it.kind != Kind::Behavior) continue;
    it.node.expectObject({"id", "name", "class", "type", "attributes", "description", "packageName", "drawOrder",
                          "design", "attachedEvent", "actorID", "sceneID", "events", "blocks"});
    BehaviorDef def{it.id, it.name, {}};
    if (auto list = it.node.find("attributes")) {
      std::set<int32_t> ids;
      for (const JsonNode& a : list->elements()) {
        a.expectObject({"id", "name", "fullname", "type", "default", "description", "dropdown", "hidden", "order"});
        AttributeDef attr{a.integer("id", int32_t(def.attributes.size())), a.text("name"), "", a.text("type"), nullptr};
        attr.fullname = a.text("fullname", attr.name);
        static const std::set<std::string> types{"int", "float", "number", "bool", "boolean", "color", "font",
                                                 "actortype", "sound", "actorgroup", "control", "effect",
                                                 "animation", "game-attribute", "scene", "text", "list", "map",
                                                 "actor", "joint", "region"};
        if (!types.count(attr.type)) a.at("type").fail("unknown attribute type \"" + attr.type + "\"");
        if (!ids.insert(attr.id).second) a.at("id").fail("duplicate attribute id " + std::to_string(attr.id));
        def.attributes.push_back(attr);
        if (auto d = a.find("default")) def.attributes.back().defaultValue = attributeValue(attr, *d);
      }
    }
    const std::string type = it.node.text("type", "actor");
    if (type != "actor" && type != "scene") it.node.at("type").fail("expected \"actor\" or \"scene\"");
    behaviors_[it.id] = std::move(def);
  }
}

// ---- references and values ------------------------------------------------------------------

const Item* PackerImpl::item(Kind kind, int32_t id) const {
  auto table = byId_.find(kind);
  if (table == byId_.end()) return nullptr;
  auto found = table->second.find(id);
  return found == table->second.end() ? nullptr : &items_[found->second];
}

int32_t PackerImpl::ref(const JsonNode& node, Kind kind) const {
  if (node.isNumber()) {
    const int32_t id = node.asInt();
    const bool known = kind == Kind::Group ? groups_.count(id) > 0 : item(kind, id) != nullptr;
    if (!known) node.fail("no " + std::string(kindName(kind)) + " with id " + std::to_string(id));
    return id;
  }
  if (!node.isString()) node.fail("expected a " + std::string(kindName(kind)) + " (an id or a name)");
  const std::string name = node.asString();
  auto table = byName_.find(kind);
  if (table != byName_.end()) {
    if (auto found = table->second.find(name); found != table->second.end()) return found->second;
  }
  node.fail("no " + std::string(kindName(kind)) + " named \"" + name + "\"");
}

int32_t PackerImpl::refOrNone(const JsonNode& node, Kind kind) const {
  if (node.isNumber() && node.json().is_number_integer() && node.asInt() == -1) return -1;
  return ref(node, kind);
}

Json PackerImpl::attributeValue(const AttributeDef& def, const JsonNode& value) const {
  const std::string& t = def.type;
  const Json& j = value.json();
  value.expectNesting(kMaxNesting);
  if (j.is_null()) return nullptr;
  auto wrong = [&](const char* expected) {
    value.fail("attribute \"" + def.fullname + "\" of type \"" + t + "\" takes " + expected);
  };
  if (t == "int") {
    if (!j.is_number_integer()) wrong("an integer");
    return value.asInt();
  }
  if (t == "float") {
    if (!j.is_number()) wrong("a number");
    return value.asNumber();
  }
  if (t == "number") {
    if (!j.is_number()) wrong("a number");
    if (j.is_number_integer()) return value.asInt();
    return value.asNumber();
  }
  if (t == "bool" || t == "boolean") {
    if (!j.is_boolean()) wrong("true or false");
    return j;
  }
  if (t == "text" || t == "control" || t == "animation" || t == "game-attribute" || t == "effect") {
    if (!j.is_string()) wrong("a text");
    return j;
  }
  if (t == "color") {
    if (!j.is_string() && !j.is_number_integer()) wrong("a colour");
    return colourOf(value);
  }
  if (t == "actortype" || t == "sound" || t == "font" || t == "scene" || t == "actorgroup") {
    const Kind kind = t == "actortype" ? Kind::Actor
                      : t == "sound"   ? Kind::Sound
                      : t == "font"    ? Kind::Font
                      : t == "scene"   ? Kind::Scene
                                       : Kind::Group;
    if (!j.is_string() && !j.is_number_integer()) wrong("an id or a name");
    return kind == Kind::Group || kind == Kind::Scene ? ref(value, kind) : refOrNone(value, kind);
  }
  if (t == "actor") {
    if (j.is_string() && j.get<std::string>() == "thisactor") return j;
    if (!j.is_number_integer()) wrong("\"thisactor\" or an actor instance id");
    return std::to_string(value.asInt());
  }
  if (t == "joint" || t == "region") {
    if (!j.is_number_integer()) wrong("an id");
    return j;
  }
  if (t == "list") {
    if (!j.is_array()) wrong("a list");
    return j;
  }
  if (t == "map") {
    if (!j.is_object()) wrong("an object");
    return j;
  }
  value.fail("unknown attribute type \"" + t + "\"");
}

::mbs::MbsDynamic PackerImpl::dynamicOf(::mbs::tools::MbsWriter& w, const Json& value) const {
  switch (value.type()) {
    case Json::value_t::null: return std::monostate{};
    case Json::value_t::boolean: return value.get<bool>();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: {
      const int64_t v = value.get<int64_t>();
      if (v >= INT32_MIN && v <= INT32_MAX) return int32_t(v);
      return double(v);
    }
    case Json::value_t::number_float: return value.get<double>();
    case Json::value_t::string: return value.get<std::string>();
    case Json::value_t::array: {
      auto list = std::make_shared<::mbs::MbsDynamicList>(w);
      list->allocateNew(int32_t(value.size()));
      // Elements are written after the block is laid, so nested lists follow it in the image.
      std::vector<::mbs::MbsDynamic> elements;
      for (const Json& e : value) elements.push_back(dynamicOf(w, e));
      for (const auto& e : elements) list->writeObject(e);
      return Obj(list);
    }
    case Json::value_t::object: {
      auto map = std::make_shared<::mbs::MbsListOf<MbsMapElement>>(w);
      map->allocateNew(int32_t(value.size()));
      std::vector<std::pair<std::string, ::mbs::MbsDynamic>> entries;
      for (const auto& [key, v] : value.items()) entries.emplace_back(key, dynamicOf(w, v));
      for (const auto& [key, v] : entries) {
        MbsMapElement& e = map->getNextObject();
        e.setKey(key);
        e.setValue(v);
      }
      return Obj(map);
    }
    default: return std::monostate{};
  }
}

void PackerImpl::writeBehaviors(::mbs::tools::MbsWriter& w,
                                const std::function<::mbs::MbsListOf<MbsSnippet>&(int32_t)>& create,
                                const std::vector<JsonNode>& uses) const {
  struct Written {
    bool enabled;
    int32_t id;
    std::vector<std::tuple<int32_t, std::string, ::mbs::MbsDynamic>> values;
  };
  std::vector<Written> all;
  std::set<int32_t> seen;
  for (const JsonNode& use : uses) {
    use.expectObject({"behavior", "enabled", "attributes"});
    const int32_t id = ref(use.at("behavior"), Kind::Behavior);
    if (!seen.insert(id).second) use.at("behavior").fail("behaviour " + std::to_string(id) + " is attached twice");
    const BehaviorDef& def = behaviors_.at(id);
    std::map<int32_t, Json> given;
    if (auto attrs = use.find("attributes")) {
      attrs->expectMap();  // keys are checked against the definition below
    }
    if (auto attrs = use.find("attributes")) {
      for (const auto& [key, value] : attrs->json().items()) {
        const JsonNode v = attrs->at(key);
        const AttributeDef* found = nullptr;
        for (const AttributeDef& a : def.attributes) {
          if (a.fullname == key || a.name == key || std::to_string(a.id) == key) found = &a;
        }
        if (found == nullptr) v.fail("behaviour \"" + def.name + "\" has no attribute \"" + key + "\"");
        given[found->id] = attributeValue(*found, v);
      }
    }
    Written out{use.boolean("enabled", true), id, {}};
    for (const AttributeDef& a : def.attributes) {
      const Json& value = given.count(a.id) ? given[a.id] : a.defaultValue;
      out.values.emplace_back(a.id, a.type, dynamicOf(w, value));
    }
    all.push_back(std::move(out));
  }
  auto& list = create(int32_t(all.size()));
  for (const Written& b : all) {
    MbsSnippet& s = list.getNextObject();
    s.setEnabled(b.enabled);
    s.setId(b.id);
    auto& props = s.createProperties(int32_t(b.values.size()));
    for (const auto& [id, type, value] : b.values) {
      MbsAttribute& a = props.getNextObject();
      a.setId(id);
      a.setType(type);
      a.setValue(value);
    }
  }
}

// ---- files ----------------------------------------------------------------------------------

SourceFile PackerImpl::sourceEntry(const fs::path& path, fs::file_type wanted) const {
  std::error_code ec;
  SourceFile file;
  file.real = fs::weakly_canonical(path, ec);
  if (ec) return {path, SourceFault::CannotFollow, ec.message()};
  const auto [inRoot, inFile] = std::mismatch(root_.begin(), root_.end(), file.real.begin(), file.real.end());
  if (inRoot != root_.end()) {
    file.fault = SourceFault::LeavesFolder;
    return file;
  }
  const fs::file_status status = fs::status(file.real, ec);
  if (status.type() == fs::file_type::not_found) {
    file.fault = SourceFault::Missing;
    if (fs::is_symlink(fs::symlink_status(path, ec))) file.detail = "a link that leads nowhere";
  } else if (ec) {
    file.fault = SourceFault::CannotFollow;
    file.detail = ec.message();
  } else if (status.type() != wanted) {
    file.fault = SourceFault::WrongType;
    file.detail = notWanted(status.type(), wanted);
  }
  return file;
}

SourceFile PackerImpl::sourceFile(const fs::path& path) const { return sourceEntry(path, fs::file_type::regular); }

SourceFile PackerImpl::sourceFolder(const fs::path& path) const { return sourceEntry(path, fs::file_type::directory); }

namespace {

// The fault of a file a description names, reported at the path's place in its JSON.
void failSource(const JsonNode& pathNode, const std::string& shown, const SourceFile& file) {
  switch (file.fault) {
    case SourceFault::None: return;
    case SourceFault::CannotFollow: pathNode.fail("the path \"" + shown + "\" cannot be followed: " + file.detail);
    case SourceFault::LeavesFolder: pathNode.fail("the path \"" + shown + "\" leaves the description folder");
    case SourceFault::Missing: pathNode.fail("missing file \"" + shown + "\"");
    case SourceFault::WrongType: pathNode.fail("\"" + shown + "\" is " + file.detail);
  }
}

}  // namespace

fs::path PackerImpl::sourcePath(const Item& owner, const JsonNode& pathNode) const {
  const std::string rel = pathNode.asString();
  const fs::path p(rel);
  if (rel.empty() || p.is_absolute()) pathNode.fail("expected a path relative to the description file");
  const SourceFile file = sourceFile(*owner.dir / p);
  failSource(pathNode, rel, file);
  return file.real;
}

std::string PackerImpl::readAsset(const fs::path& real, const JsonNode& pathNode, const std::string& shown) const {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(real, ec);
  if (ec) pathNode.fail("\"" + shown + "\" cannot be read: " + ec.message());
  if (size > kMaxAssetBytes) {
    pathNode.fail("\"" + shown + "\" is " + std::to_string(size) + " bytes, more than the " +
                  std::to_string(kMaxAssetBytes >> 20) + " MiB an image or sound file may hold");
  }
  std::ifstream in(real, std::ios::binary);
  if (!in) pathNode.fail("\"" + shown + "\" cannot be read: " + std::string(std::strerror(errno)));
  // Read no further than the size it had: a file that grows meanwhile stays within the bound.
  std::string bytes(size, '\0');
  in.read(bytes.data(), std::streamsize(size));
  if (in.bad()) pathNode.fail("\"" + shown + "\" cannot be read: " + std::string(std::strerror(errno)));
  bytes.resize(size_t(in.gcount()));
  return bytes;
}

std::shared_ptr<platform::BitmapData> PackerImpl::loadImage(const Item& owner, const JsonNode& pathNode) const {
  const fs::path path = sourcePath(owner, pathNode);
  const std::string bytes = readAsset(path, pathNode, pathNode.asString());
  auto image = platform::decodePng({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  if (!image) pathNode.fail("\"" + pathNode.asString() + "\" is not a readable PNG image");
  return image;
}

void PackerImpl::writeFile(const std::string& relative, const std::string& bytes) {
  const fs::path path = tmp_ / relative;
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  out.close();
  if (!out) throw PackError(display(out_), "", "cannot write " + relative);
  written_.push_back(relative);
}

namespace {

// Nearest-neighbour enlargement, each cellW x cellH cell on its own.
std::shared_ptr<platform::BitmapData> enlarge(const platform::BitmapData& image, int cellW, int cellH, double scale) {
  const int across = image.width() / cellW, down = image.height() / cellH;
  const int cw = int(std::trunc(cellW * scale)), ch = int(std::trunc(cellH * scale));
  auto out = platform::BitmapData::create(std::max(1, across * cw), std::max(1, down * ch), true, 0);
  for (int cy = 0; cy < down; ++cy) {
    for (int cx = 0; cx < across; ++cx) {
      for (int y = 0; y < ch; ++y) {
        const int sy = cy * cellH + y * cellH / ch;
        for (int x = 0; x < cw; ++x) {
          const int sx = cx * cellW + x * cellW / cw;
          out->setPixel32(cx * cw + x, cy * ch + y, image.getPixel32(sx, sy));
        }
      }
    }
  }
  return out;
}

}  // namespace

void PackerImpl::writeScaled(const Item& owner, const JsonNode& pathNode, const platform::BitmapData& image, int cellW,
                             int cellH, const std::string& outName) {
  // The image's size at each scale, every one checked before anything is enlarged or written.
  std::vector<std::pair<int, int>> sizes;
  for (size_t i = 0; i < scales.size(); ++i) {
    const int64_t across = image.width() / cellW, down = image.height() / cellH;
    const int64_t wide = across * int64_t(std::trunc(cellW * scales[i]));
    const int64_t high = down * int64_t(std::trunc(cellH * scales[i]));
    if (wide * high > platform::BitmapData::kMaxPixels) {
      pathNode.fail("at asset scale " + scaleNames[i] + " the image would be " + std::to_string(wide) + "x" +
                    std::to_string(high) + ", more pixels than an image may hold");
    }
    sizes.emplace_back(int(wide), int(high));
  }
  for (size_t i = 0; i < scales.size(); ++i) {
    const double s = scales[i];
    const auto [ew, eh] = sizes[i];
    // A drawing of this scale beside the image's name as written, not beside where a link to the
    // image leads (a name that leads nowhere is none).
    const fs::path written(pathNode.asString());
    const std::string ownName =
        display(fs::path(written).replace_filename(written.stem().string() + "@" + scaleNames[i] + ".png"));
    const SourceFile own = s == 1 ? SourceFile{} : sourceFile(*owner.dir / ownName);
    if (own.fault != SourceFault::Missing) failSource(pathNode, ownName, own);
    std::string bytes;
    if (s != 1 && own.fault == SourceFault::None) {
      bytes = readAsset(own.real, pathNode, ownName);
      auto supplied = platform::decodePng({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
      if (!supplied) pathNode.fail("\"" + ownName + "\" is not a readable PNG image");
      if (supplied->width() != ew || supplied->height() != eh) {
        pathNode.fail("\"" + ownName + "\" is " + std::to_string(supplied->width()) + "x" +
                      std::to_string(supplied->height()) + ", not " + std::to_string(ew) + "x" + std::to_string(eh));
      }
    } else {
      const auto png = platform::encodePng(s == 1 ? image : *enlarge(image, cellW, cellH, s));
      if (png.empty()) pathNode.fail("the image could not be written at asset scale " + scaleNames[i]);
      bytes.assign(png.begin(), png.end());
    }
    writeFile("assets/graphics/" + scaleNames[i] + "/" + outName, bytes);
  }
  resourceImages_[owner.id].push_back(outName);
}

// ---- the steps ------------------------------------------------------------------------------

void PackerImpl::writeConfig() {
  Json config = configDefaults();
  int32_t firstScene = -1;
  for (const Item& it : items_) {
    if (it.kind == Kind::Scene && (firstScene < 0 || it.id < firstScene)) firstScene = it.id;
  }
  config["initSceneID"] = std::max(firstScene, 0);
  if (auto given = game_->node.find("config")) {
    given->expectMap();
    for (const auto& [key, value] : given->json().items()) {
      if (!config.contains(key)) given->at(key).fail("unknown configuration key \"" + key + "\"");
      const Json& d = configDefaults()[key];
      const bool same = (d.is_number() && value.is_number()) || d.type() == value.type();
      if (!same) given->at(key).fail("expected a value like " + d.dump());
      if (const auto* range = virelon::config_ranges::integerRange(key);
          range != nullptr && !virelon::config_ranges::inRange(*range, value.get<double>())) {
        given->at(key).fail("expected " + virelon::config_ranges::describe(*range) + ", not " + value.dump());
      }
      if (key == "scaleMode") expectName(given->at(key), virelon::ScaleMode::names);
      if (key == "physicsMode") expectName(given->at(key), virelon::PhysicsMode::names);
      if (key == "keys") expectControls(given->at(key));
      config[key] = value;
    }
    // The window the scale makes of the stage (both already checked).
    const double scale = config["gameScale"].get<double>();
    const int64_t width = config["stageWidth"].get<int64_t>(), height = config["stageHeight"].get<int64_t>();
    if (!virelon::config_ranges::windowFits(scale, width, height)) {
      (given->has("gameScale") ? given->at("gameScale") : *given)
          .fail("expected " + virelon::config_ranges::describeGameScale(width, height) + ", not " +
                config["gameScale"].dump());
    }
    if (auto init = given->find("initSceneID")) ref(*init, Kind::Scene);
  }
  if (firstScene < 0 && !game_->node.has("config")) config["initSceneID"] = 0;
  JsonNode scalesNode(config["scales"], "game.json", "/config/scales");
  for (const JsonNode& s : scalesNode.elements()) {
    const std::string name = s.asString();
    static const std::map<std::string, double> known{{"1x", 1}, {"1.5x", 1.5}, {"2x", 2}, {"3x", 3}, {"4x", 4}};
    auto found = known.find(name);
    if (found == known.end()) s.fail("unknown asset scale \"" + name + "\" (1x, 1.5x, 2x, 3x or 4x)");
    if (std::find(scaleNames.begin(), scaleNames.end(), name) != scaleNames.end()) s.fail("scale listed twice");
    scaleNames.push_back(name);
    scales.push_back(found->second);
  }
  if (scales.empty()) scalesNode.fail("at least one asset scale is needed");
  writeFile("config/game-config.json", config.dump(2) + "\n");
}

void PackerImpl::writeGame() {
  const JsonNode& g = game_->node;
  ::mbs::tools::MbsWriter w(Typedefs::get());
  w.intern("");
  auto game = make<MbsGame>(w);

  std::vector<JsonNode> shapes = g.has("collisionShapes") ? g.at("collisionShapes").elements() : std::vector<JsonNode>{};
  auto& shapeList = game->createShapes(int32_t(shapes.size()));
  for (const JsonNode& s : shapes) {
    s.expectObject({"id", "points"});
    const int32_t id = s.integer("id");
    if (!collisionShapes_.insert(id).second) s.at("id").fail("duplicate collision shape id " + std::to_string(id));
    std::vector<JsonNode> points = s.at("points").elements();
    if (points.size() < 3) s.at("points").fail("an outline needs at least 3 points");
    MbsCollisionShape& shape = shapeList.getNextObject();
    shape.setId(id);
    auto& pl = shape.createPoints(int32_t(points.size()));
    for (const JsonNode& p : points) {
      auto [x, y] = p.asPair();
      MbsPoint& point = pl.getNextObject();
      point.setX(x);
      point.setY(y);
    }
  }

  // Atlases: as written, or one for everything.
  struct AtlasOut {
    int32_t id;
    std::string name;
    bool all;
    std::vector<int32_t> members;
  };
  std::vector<AtlasOut> atlases;
  if (auto list = g.find("atlases")) {
    // The atlas each resource names as its own with its "atlas" key.
    std::map<int32_t, int32_t> declared;
    for (const Item& it : items_) {
      if (!resourceIds_.count(it.id) || it.kind == Kind::Behavior || it.kind == Kind::Scene) continue;
      if (auto a = it.node.find("atlas"); a && a->isNumber()) declared[it.id] = a->asInt();
    }
    std::set<int32_t> ids;
    for (const JsonNode& a : list->elements()) {
      a.expectObject({"id", "name", "allScenes", "members"});
      AtlasOut out{a.integer("id"), a.text("name", ""), a.boolean("allScenes", false), {}};
      if (!ids.insert(out.id).second) a.at("id").fail("duplicate atlas id " + std::to_string(out.id));
      if (auto m = a.find("members")) {
        if (m->isString() && m->asString() == "all") {
          // Every resource but those that name another atlas as theirs.
          for (int32_t id : resourceIds_) {
            const auto own = declared.find(id);
            if (own == declared.end() || own->second == out.id) out.members.push_back(id);
          }
        } else {
          for (const JsonNode& r : m->elements()) {
            if (!r.isNumber()) r.fail("atlas members are resource ids (or the text \"all\")");
            const int32_t id = r.asInt();
            if (!resourceIds_.count(id)) r.fail("no resource with id " + std::to_string(id));
            out.members.push_back(id);
          }
        }
      }
      // A resource that names this atlas as its own is one of its members.
      for (const auto& [id, atlas] : declared) {
        if (atlas == out.id && std::find(out.members.begin(), out.members.end(), id) == out.members.end())
          out.members.push_back(id);
      }
      atlases.push_back(std::move(out));
    }
  } else {
    atlases.push_back(AtlasOut{0, "Default", true, std::vector<int32_t>(resourceIds_.begin(), resourceIds_.end())});
  }
  auto& atlasList = game->createAtlases(int32_t(atlases.size()));
  for (const AtlasOut& a : atlases) {
    MbsAtlas& rec = atlasList.getNextObject();
    rec.setId(a.id);
    rec.setName(a.name);
    rec.setAllScenes(a.all);
    auto& members = rec.createMembers(int32_t(a.members.size()));
    for (int32_t m : a.members) members.writeInt(m);
    atlasMembers_[a.id] = a.members;
    if (a.all) allSceneAtlases_.insert(a.id);
  }

  std::vector<JsonNode> formats = g.has("autotileFormats") ? g.at("autotileFormats").elements() : std::vector<JsonNode>{};
  auto& formatList = game->createAutotileFormats(int32_t(formats.size()));
  std::set<int32_t> formatIds;
  for (const JsonNode& f : formats) {
    f.expectObject({"id", "name", "across", "down", "corners", "flags"});
    MbsAutotileFormat& rec = formatList.getNextObject();
    const int32_t id = f.integer("id");
    if (!formatIds.insert(id).second) f.at("id").fail("duplicate autotile format id " + std::to_string(id));
    rec.setId(id);
    rec.setName(f.text("name", ""));
    rec.setAcross(f.integer("across"));
    rec.setDown(f.integer("down"));
    std::vector<JsonNode> corners = f.has("corners") ? f.at("corners").elements() : std::vector<JsonNode>{};
    auto& cl = rec.createCorners(int32_t(corners.size()));
    for (const JsonNode& c : corners) {
      c.expectObject({"topLeft", "topRight", "bottomLeft", "bottomRight"});
      MbsCorners& out = cl.getNextObject();
      auto set = [&](MbsPoint& p, const char* key) {
        auto [x, y] = c.at(key).asPair();
        p.setX(x);
        p.setY(y);
      };
      set(out.getTopLeft(), "topLeft");
      set(out.getTopRight(), "topRight");
      set(out.getBottomLeft(), "bottomLeft");
      set(out.getBottomRight(), "bottomRight");
    }
    std::vector<JsonNode> flags = f.has("flags") ? f.at("flags").elements() : std::vector<JsonNode>{};
    if (flags.size() > 256) f.at("flags").fail("at most 256 flag entries");
    auto& fl = rec.createFlags(int32_t(flags.size()));
    for (const JsonNode& x : flags) {
      const int32_t v = x.asInt();
      if (v < -1 || v >= int32_t(corners.size())) x.fail("no corner set " + std::to_string(v));
      fl.writeInt(v);
    }
    autotileFormats_[f.text("name", "")] = id;
    autotileFormatIds_.insert(id);
    autotileSizes_[id] = {rec.getAcross(), rec.getDown()};
  }

  // Only the game's own groups are stored; the built-in ones are the engine's.
  std::vector<std::pair<int32_t, std::string>> own;
  if (auto list = g.find("groups")) {
    for (const JsonNode& x : list->elements()) own.emplace_back(x.integer("id"), x.text("name"));
  }
  auto& groupList = game->createGroups(int32_t(own.size()));
  for (const auto& [id, name] : own) {
    MbsCollisionGroup& rec = groupList.getNextObject();
    rec.setId(id);
    rec.setName(name);
  }

  std::vector<JsonNode> pairs = g.has("collisionPairs") ? g.at("collisionPairs").elements() : std::vector<JsonNode>{};
  auto& pairList = game->createCgroups(int32_t(pairs.size()));
  for (const JsonNode& p : pairs) {
    p.expectArray();
    if (p.size() != 2) p.fail("a collision pair is [group, group]");
    MbsCollisionPair& rec = pairList.getNextObject();
    rec.setGroup1(ref(p[0], Kind::Group));
    rec.setGroup2(ref(p[1], Kind::Group));
  }

  const Json& attrs = g.has("attributes") ? g.at("attributes").expectMap().json() : emptyGame_;
  if (g.has("attributes")) {
    for (const auto& [key, value] : attrs.items()) {
      // Values are taken as written; only numbers are checked to fit.
      if (value.is_number_integer()) g.at("attributes").at(key).asInt();
      g.at("attributes").at(key).expectNesting(kMaxNesting);
    }
  }
  auto& attrList = game->createGameAttributes(int32_t(attrs.size()));
  std::vector<std::pair<std::string, ::mbs::MbsDynamic>> values;
  for (const auto& [key, value] : attrs.items()) values.emplace_back(key, dynamicOf(w, value));
  for (const auto& [key, value] : values) {
    MbsMapElement& e = attrList.getNextObject();
    e.setKey(key);
    e.setValue(value);
  }
  writeFile("assets/data/game.mbs", asString(finish(w, Obj(game))));
}

void PackerImpl::writeBehaviorFile() {
  ::mbs::tools::MbsWriter w(Typedefs::get());
  w.intern("");
  std::vector<const Item*> defs;
  for (const Item& it : items_) {
    if (it.kind == Kind::Behavior) defs.push_back(&it);
  }
  auto list = std::make_shared<::mbs::MbsListOf<MbsSnippetDef>>(w);
  list->allocateNew(int32_t(defs.size()));
  for (const Item* it : defs) {
    const JsonNode& n = it->node;
    const BehaviorDef& def = behaviors_.at(it->id);
    MbsSnippetDef& rec = list->getNextObject();
    rec.setId(it->id);
    rec.setName(it->name);
    rec.setClassname(n.text("class"));
    rec.setType(n.text("type", "actor"));
    rec.setDescription(n.text("description", ""));
    rec.setPackageName(n.text("packageName", "scripts"));
    rec.setDrawOrder(n.integer("drawOrder", 0));
    rec.setDesign(n.boolean("design", true));
    rec.setAttachedEvent(n.boolean("attachedEvent", false));
    rec.setActorID(n.integer("actorID", -1));
    rec.setSceneID(n.integer("sceneID", -1));
    std::vector<JsonNode> attrs = n.has("attributes") ? n.at("attributes").elements() : std::vector<JsonNode>{};
    auto& al = rec.createAttributes(int32_t(attrs.size()));
    for (size_t i = 0; i < attrs.size(); ++i) {
      const JsonNode& a = attrs[i];
      const AttributeDef& d = def.attributes[i];
      ::mbs::MbsDynamic value = dynamicOf(w, d.defaultValue);
      MbsAttributeDef& out = al.getNextObject();
      out.setId(d.id);
      out.setName(d.name);
      out.setFullname(d.fullname);
      out.setType(d.type);
      out.setDefaultValue(value);
      out.setDescription(a.text("description", ""));
      out.setDropdown(a.text("dropdown", ""));
      out.setHidden(a.boolean("hidden", false));
      out.setOrder(a.integer("order", int32_t(i)));
    }
    std::vector<JsonNode> events = n.has("events") ? n.at("events").elements() : std::vector<JsonNode>{};
    auto& el = rec.createEvents(int32_t(events.size()));
    for (size_t i = 0; i < events.size(); ++i) {
      const JsonNode& e = events[i];
      e.expectObject({"id", "name", "displayName", "enabled", "order", "repeats"});
      MbsEvent& out = el.getNextObject();
      out.setId(e.integer("id", int32_t(i)));
      out.setName(e.text("name", ""));
      out.setDisplayName(e.text("displayName", ""));
      out.setEnabled(e.boolean("enabled", true));
      out.setOrder(e.integer("order", int32_t(i)));
      out.setRepeats(e.boolean("repeats", false));
    }
    std::vector<JsonNode> blocks = n.has("blocks") ? n.at("blocks").elements() : std::vector<JsonNode>{};
    auto& bl = rec.createBlocks(int32_t(blocks.size()));
    for (size_t i = 0; i < blocks.size(); ++i) {
      const JsonNode& b = blocks[i];
      b.expectObject({"id", "type", "blockID"});
      MbsBlock& out = bl.getNextObject();
      out.setId(b.integer("id", int32_t(i)));
      out.setType(b.text("type", ""));
      out.setBlockID(b.integer("blockID", 0));
    }
  }
  writeFile("assets/data/behaviors.mbs", asString(finish(w, Obj(list))));
}

void PackerImpl::writeListsAndManifest() {
  // Scene headers.
  ::mbs::tools::MbsWriter w(Typedefs::get());
  w.intern("");
  std::vector<const Item*> scenes;
  for (const Item& it : items_) {
    if (it.kind == Kind::Scene) scenes.push_back(&it);
  }
  auto headers = std::make_shared<::mbs::MbsListOf<MbsSceneHeader>>(w);
  headers->allocateNew(int32_t(scenes.size()));
  for (const Item* s : scenes) {
    MbsSceneHeader& h = headers->getNextObject();
    h.setId(s->id);
    h.setName(s->name);
    h.setDescription(s->node.text("description", ""));
    h.setFormat("");
  }
  writeFile("assets/data/scenes.mbs", asString(finish(w, Obj(headers))));

  // The images of atlases every scene uses are worth loading at start.
  std::string preload;
  std::set<int32_t> done;
  for (int32_t atlas : allSceneAtlases_) {
    for (int32_t member : atlasMembers_[atlas]) {
      if (!done.insert(member).second) continue;
      for (const std::string& image : resourceImages_[member]) preload += "assets/graphics/IMG_BASE/" + image + "\n";
    }
  }
  writeFile("config/preloadPaths.txt", preload);

  Json manifest = Json::object();
  manifest["name"] = "default";
  Json assets = Json::array();
  std::sort(written_.begin(), written_.end());
  for (const std::string& path : written_) {
    const std::string ext = fs::path(path).extension().string();
    const char* type = ext == ".png" ? "image" : ext == ".ogg" ? (path.rfind("assets/music/", 0) == 0 ? "music" : "sound")
                       : ext == ".json" || ext == ".txt" || ext == ".fnt" ? "text" : "binary";
    assets.push_back(Json{{"path", path}, {"type", type}, {"size", fs::file_size(tmp_ / path)}});
  }
  manifest["assets"] = assets;
  const std::string text = manifest.dump(2) + "\n";
  const fs::path path = tmp_ / "manifest/default.json";
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

void PackerImpl::run() {
  readDescriptions();
  assignIds();
  readGroups();
  readBehaviorDefs();
  // The temporary folder lies beside OUT so that the final rename stays on one file system.
  static std::atomic<int> counter{0};
  const fs::path parent = out_.has_parent_path() ? out_.parent_path() : fs::path(".");
  fs::create_directories(parent);
  tmp_ = parent / ("." + out_.filename().string() + ".packing-" + std::to_string(::getpid()) + "-" +
                   std::to_string(counter++));
  fs::remove_all(tmp_);
  fs::create_directories(tmp_);
  try {
    writeConfig();
    writeGame();
    writeResources();
    writeBehaviorFile();
    writeScenes();
    writeListsAndManifest();
  } catch (...) {
    std::error_code ignored;
    fs::remove_all(tmp_, ignored);
    throw;
  }
  // Swap the new folder in: the old one is moved aside first and removed once the new one is in place.
  const fs::path old = parent / ("." + out_.filename().string() + ".old-" + std::to_string(::getpid()));
  std::error_code ec;
  fs::remove_all(old, ec);
  const bool hadOld = fs::exists(out_);
  if (hadOld) fs::rename(out_, old);
  fs::rename(tmp_, out_, ec);
  if (ec) {
    if (hadOld) fs::rename(old, out_);
    fs::remove_all(tmp_);
    throw PackError(display(out_), "", "cannot move the packed game into place: " + ec.message());
  }
  if (hadOld) fs::remove_all(old, ec);
}

// ---- public ---------------------------------------------------------------------------------

void pack(const fs::path& src, const fs::path& out, std::ostream* warnings) {
  PackerImpl impl(src, out, warnings);
  impl.run();
}

int packMain(int argc, const char* const* argv, std::ostream& err) {
  if (argc != 3 || argv[1][0] == '-' || argv[2][0] == '-') {
    err << kPackUsage;
    return 2;
  }
  try {
    pack(argv[1], argv[2], &err);
    return 0;
  } catch (const PackError& e) {
    err << "vosk-pack: " << e.what() << '\n';
  } catch (const fs::filesystem_error& e) {
    err << "vosk-pack: " << e.what() << '\n';
  }
  return 1;
}

void writeDescription(const fs::path& dir, const DescriptionFiles& files) {
  for (const auto& [path, bytes] : files) {
    const fs::path full = dir / path;
    fs::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary | std::ios::trunc) << bytes;
  }
}

PackedGame::PackedGame(const DescriptionFiles& files) {
  static std::atomic<int> counter{0};
  root_ = fs::temp_directory_path() / ("vosk-pack-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  fs::remove_all(root_);
  source_ = root_ / "src";
  out_ = root_ / "out";
  writeDescription(source_, files);
  try {
    pack(source_, out_);
  } catch (...) {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
    throw;
  }
}

PackedGame::~PackedGame() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

DescriptionFiles readDescription(const fs::path& dir) {
  DescriptionFiles files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    files[fs::relative(entry.path(), dir).generic_string()] = bytes.str();
  }
  return files;
}

namespace {

// The packer a pack was made with, as a file and its build stamp (size and time): the program
// named by the environment variable VIRELON_PACKER when that file exists, the running program
// otherwise. The packer is linked into every program that packs, so a pack made by one build of it
// is of no use to the next. A build names its own packer program to its test programs (which all
// link the same packer and build it with them), so that they share one pack of a description
// instead of each making its own.
struct ProgramStamp {
  std::string path;
  std::string stamp;
};

ProgramStamp stampOf(const fs::path& file) {
  std::error_code error;
  const auto size = fs::file_size(file, error);
  if (error) return {};
  const auto time = fs::last_write_time(file, error).time_since_epoch().count();
  if (error) return {};
  return {file.string(), std::to_string(size) + " " + std::to_string(time)};
}

ProgramStamp packerProgram() {
  if (const char* named = std::getenv("VIRELON_PACKER"); named != nullptr && *named != '\0') {
    if (ProgramStamp packer = stampOf(named); !packer.path.empty()) return packer;
  }
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return stampOf(self);
}

// FNV-1a over the description's paths and bytes (each closed by its length, so that moving bytes
// from one file to the next changes the key) and the program's own file and stamp.
std::string sharedPackKey(const DescriptionFiles& files, const ProgramStamp& program) {
  uint64_t hash = 14695981039346656037ull;
  const auto mix = [&hash](std::string_view bytes) {
    for (const unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
    const uint64_t size = bytes.size();
    for (int i = 0; i < 8; ++i) hash = (hash ^ ((size >> (8 * i)) & 0xFF)) * 1099511628211ull;
  };
  for (const auto& [path, bytes] : files) {
    mix(path);
    mix(bytes);
  }
  if (!program.path.empty()) {
    mix(program.path);
    mix(program.stamp);
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// Each pack has a note beside it, "<key>.owner": the program that uses it and that program's
// stamp, its time the pack's last use. Without pruning the cache would keep a pack for every
// build of every test program (some gigabytes after a day of work).
void notePackUse(const fs::path& cache, const std::string& key, const ProgramStamp& program) {
  std::ofstream(cache / (key + ".owner"), std::ios::trunc) << program.path << '\n' << program.stamp << '\n';
}

// Run after a new pack is made: takes away the packs that a rebuilt program left behind (its
// path with another stamp) once they have gone unused for ten minutes, a pack nothing used for
// three days, and after an hour the leftovers of packs never finished and packs with no note.
// Packs in use by a process of this build are never touched; errors leave an entry where it is.
void prunePackCache(const fs::path& cache, const ProgramStamp& program) {
  using namespace std::chrono_literals;
  const auto now = fs::file_time_type::clock::now();
  const auto unusedFor = [&](const fs::path& path) {
    std::error_code error;
    const auto time = fs::last_write_time(path, error);
    return error ? fs::file_time_type::duration::zero() : now - time;
  };
  std::error_code error;
  std::vector<std::string> stale;
  for (fs::directory_iterator it(cache, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (const auto work = name.find(".work-"); work != std::string::npos) {
      if (unusedFor(it->path()) > 1h) stale.push_back(name);
      continue;
    }
    std::error_code kind;
    if (it->is_directory(kind) && name.find('.') == std::string::npos) {
      // A pack with no note is one of an older cache layout (a new pack gets its note at once).
      if (!fs::exists(cache / (name + ".owner")) && unusedFor(it->path()) > 1h) stale.push_back(name);
      continue;
    }
    if (name.size() <= 6 || name.compare(name.size() - 6, 6, ".owner") != 0) continue;
    std::ifstream in(it->path());
    ProgramStamp owner;
    std::getline(in, owner.path);
    std::getline(in, owner.stamp);
    const auto idle = unusedFor(it->path());
    const bool rebuilt = owner.path == program.path && owner.stamp != program.stamp;
    if ((rebuilt && idle > 10min) || idle > 72h) stale.push_back(name.substr(0, name.size() - 6));
  }
  for (const std::string& key : stale) {
    std::error_code ignored;
    fs::remove_all(cache / key, ignored);
    if (key.find(".work-") != std::string::npos) continue;
    fs::remove(cache / (key + ".lock"), ignored);
    fs::remove(cache / (key + ".owner"), ignored);
  }
}

// The folders of a pack with the time each last changed: taking a file away from a folder or
// adding one changes the folder's time, so while every time stands the pack is as it was found.
using FolderTimes = std::vector<std::pair<fs::path, fs::file_time_type>>;

// Whether the pack at place is whole: its manifest reads and every file it lists is there at its
// size. Its folders and their times when it is, nothing when it is not (or not there at all).
std::optional<FolderTimes> wholePack(const fs::path& place) {
  std::ifstream in(place / "manifest/default.json", std::ios::binary);
  if (!in) return std::nullopt;
  const Json manifest = Json::parse(in, nullptr, false);
  if (manifest.is_discarded() || !manifest.is_object()) return std::nullopt;
  const auto assets = manifest.find("assets");
  if (assets == manifest.end() || !assets->is_array()) return std::nullopt;
  std::set<fs::path> folders{place, place / "manifest"};
  for (const Json& asset : *assets) {
    if (!asset.is_object()) return std::nullopt;
    const auto path = asset.find("path"), size = asset.find("size");
    if (path == asset.end() || !path->is_string() || size == asset.end() || !size->is_number_unsigned()) {
      return std::nullopt;
    }
    const fs::path file = place / path->get<std::string>();
    std::error_code error;
    if (fs::file_size(file, error) != size->get<std::uintmax_t>() || error) return std::nullopt;
    for (fs::path folder = file.parent_path(); folder != place && folders.insert(folder).second;) {
      folder = folder.parent_path();
    }
  }
  FolderTimes times;
  for (const fs::path& folder : folders) {
    std::error_code error;
    const auto time = fs::last_write_time(folder, error);
    if (error) return std::nullopt;
    times.emplace_back(folder, time);
  }
  return times;
}

bool unchanged(const FolderTimes& folders) {
  return std::all_of(folders.begin(), folders.end(), [](const auto& folder) {
    std::error_code error;
    return fs::last_write_time(folder.first, error) == folder.second && !error;
  });
}

}  // namespace

const fs::path& sharedPackedGame(const DescriptionFiles& files) {
  struct Handed {
    fs::path place;
    FolderTimes folders;  // as they were when the pack was last found whole
  };
  static std::mutex lock;
  static std::map<std::string, Handed> packed;
  const ProgramStamp program = packerProgram();
  const std::string key = sharedPackKey(files, program);
  const char* setting = std::getenv("VIRELON_PACK_CACHE");
  const fs::path cache = setting != nullptr && *setting != '\0' ? fs::path(setting)
                                                                 : fs::temp_directory_path() / "vosk-pack-cache";
  const fs::path place = cache / key;
  std::lock_guard<std::mutex> held(lock);
  // A pack handed out before is handed out again while its folders stand as they were; one taken
  // away since, whole or in part (a test's own cache removed at its end), is looked for afresh.
  const auto found = packed.find(place.string());
  if (found != packed.end() && unchanged(found->second.folders)) return found->second.place;
  // One process at a time makes a pack: the others wait on the key's lock and then find it made,
  // rather than packing the same description side by side.
  std::optional<FolderTimes> whole = wholePack(place);
  bool made = false;
  if (!whole) {
    fs::create_directories(cache);
    const std::string lockPath = (cache / (key + ".lock")).string();
    const int lockFile = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFile >= 0) ::flock(lockFile, LOCK_EX);  // without a lock, racing packs still end well
    struct Unlock {
      int fd;
      ~Unlock() {
        if (fd >= 0) ::close(fd);  // closing releases the lock
      }
    } unlock{lockFile};
    whole = wholePack(place);
    if (!whole) {
      // A pack appears whole, by a rename, so what stands at its place now is a damaged one.
      std::error_code ignored;
      fs::remove_all(place, ignored);
      static std::atomic<int> counter{0};
      const fs::path work = cache / (key + ".work-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
      fs::remove_all(work);
      try {
        writeDescription(work / "src", files);
        pack(work / "src", work / "out");
      } catch (...) {
        fs::remove_all(work, ignored);
        throw;
      }
      std::error_code renamed;
      fs::rename(work / "out", place, renamed);  // fails only when another process got there first
      fs::remove_all(work, ignored);
      whole = wholePack(place);
      if (!whole) throw std::runtime_error("the shared pack " + place.string() + " could not be made");
      made = true;
    }
  }
  notePackUse(cache, key, program);
  if (made) prunePackCache(cache, program);
  // The entry's path is never assigned again: callers keep references to it.
  Handed& handed = packed.try_emplace(place.string(), Handed{place, {}}).first->second;
  handed.folders = std::move(*whole);
  return handed.place;
}

std::string pngOf(const platform::BitmapData& image) {
  const auto bytes = platform::encodePng(image);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace packer
