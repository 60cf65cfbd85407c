// Scenes stamped from a layout. A stamp is read as it stands and checked against the layout
// without copying anything; the scene it makes is built only while it is written, one at a time,
// from the layout's own values (lent to it and given back afterwards) and copies of only the
// top-level values the stamp's "set" changes. A thousand stamps of a large layout so cost about
// one layout, not a thousand.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "packer/PackerImpl.h"

namespace packer {

namespace {

using Pointer = Json::json_pointer;

// The reference tokens of a JSON pointer, unescaped, from the root down.
std::vector<std::string> tokensOf(Pointer pointer) {
  std::vector<std::string> tokens;
  while (!pointer.empty()) {
    tokens.push_back(pointer.back());
    pointer.pop_back();
  }
  return {tokens.rbegin(), tokens.rend()};
}

// A list index token: digits without a leading zero, below the list's length.
bool listIndex(const std::string& token, size_t length, size_t& index) {
  if (token.empty() || token.size() > 18 || (token.size() > 1 && token[0] == '0')) return false;
  index = 0;
  for (char c : token) {
    if (c < '0' || c > '9') return false;
    index = index * 10 + size_t(c - '0');
  }
  return index < length;
}

// The value under `at` at the tokens from `from` on, or null when there is none.
const Json* walk(const Json* at, const std::vector<std::string>& tokens, size_t from) {
  for (size_t i = from; i < tokens.size() && at != nullptr; ++i) {
    if (at->is_object()) {
      const auto found = at->find(tokens[i]);
      at = found == at->end() ? nullptr : &*found;
    } else if (at->is_array()) {
      size_t index = 0;
      at = listIndex(tokens[i], at->size(), index) ? &(*at)[index] : nullptr;
    } else {
      at = nullptr;
    }
  }
  return at;
}

bool startsWith(const std::vector<std::string>& tokens, const std::vector<std::string>& prefix) {
  return prefix.size() <= tokens.size() && std::equal(prefix.begin(), prefix.end(), tokens.begin());
}

// One entry of a stamp's "set": where and what.
struct SetEntry {
  std::string place;  // the pointer as written (the key of "set")
  std::vector<std::string> tokens;
  const Json* value;
};

// The stamp's "set" entries in order, each a pointer below the root; a malformed one is refused.
std::vector<SetEntry> setEntries(const JsonNode& stamp) {
  std::vector<SetEntry> entries;
  const auto set = stamp.find("set");
  if (!set) return entries;
  set->expectMap();
  for (const auto& [place, value] : set->json().items()) {
    const JsonNode at = set->at(place);
    Pointer pointer;
    try {
      pointer = Pointer(place);
    } catch (const nlohmann::json::exception&) {
      at.fail("\"" + place + "\" is not a JSON pointer");
    }
    if (pointer.empty()) at.fail("a stamp cannot replace the whole layout");
    entries.push_back(SetEntry{place, tokensOf(pointer), &value});
  }
  return entries;
}

// "/a/b" of the tokens.
std::string pointerText(const std::vector<std::string>& tokens, size_t count) {
  Pointer pointer;
  for (size_t i = 0; i < count; ++i) pointer.push_back(tokens[i]);
  return pointer.to_string();
}

// Checks every entry of the stamp's "set" against the scene the stamp makes, without making it:
// the value at a place is that of the last earlier entry at or above the place, else the stamp's
// own top-level key, else the layout's. An entry's parent must be there: an object may gain a
// key, a list index must exist.
void checkStamp(const Json& layout, const JsonNode& stamp, const std::vector<SetEntry>& entries) {
  const Json& own = stamp.json();
  for (size_t e = 0; e < entries.size(); ++e) {
    const SetEntry& entry = entries[e];
    const std::vector<std::string>& tokens = entry.tokens;
    const size_t parentLength = tokens.size() - 1;
    const std::vector<std::string> parent(tokens.begin(), tokens.end() - 1);
    const Json* holder = nullptr;
    bool root = parentLength == 0;
    if (!root) {
      size_t earlier = e;
      while (earlier > 0 && !startsWith(parent, entries[earlier - 1].tokens)) --earlier;
      if (earlier > 0) {
        const SetEntry& above = entries[earlier - 1];
        holder = walk(above.value, parent, above.tokens.size());
      } else {
        const auto stampKey = own.find(parent[0]);
        const Json* top = parent[0] != "set" && stampKey != own.end() ? &*stampKey : nullptr;
        if (top == nullptr) {
          const auto layoutKey = layout.find(parent[0]);
          top = layoutKey == layout.end() ? nullptr : &*layoutKey;
        }
        holder = walk(top, parent, 1);
      }
    }
    const JsonNode at = stamp.at("set").at(entry.place);
    const std::string parentText = pointerText(tokens, parentLength);
    if (!root && holder == nullptr) at.fail("the layout has no " + parentText);
    if (root || holder->is_object()) continue;
    if (!holder->is_array()) at.fail("the layout's " + parentText + " holds no keys or elements");
    size_t index = 0;
    if (!listIndex(tokens.back(), holder->size(), index)) {
      at.fail("the layout's list " + parentText + " has no element " + tokens.back());
    }
  }
}

// Writes the value at the entry's place in `scene` (checked beforehand by checkStamp).
void applyEntry(Json& scene, const SetEntry& entry) {
  Json* holder = &scene;
  for (size_t i = 0; i + 1 < entry.tokens.size(); ++i) {
    if (holder->is_object()) {
      holder = &(*holder)[entry.tokens[i]];
    } else {
      size_t index = 0;
      listIndex(entry.tokens[i], holder->size(), index);
      holder = &(*holder)[index];
    }
  }
  if (holder->is_object()) {
    (*holder)[entry.tokens.back()] = *entry.value;
  } else {
    size_t index = 0;
    listIndex(entry.tokens.back(), holder->size(), index);
    (*holder)[index] = *entry.value;
  }
}

}  // namespace

// The scene of a stamp for as long as it is written. Top-level values the stamp's "set" leaves
// alone are moved in from the layout (or the stamp) and moved back when it goes, so that only
// what the stamp changes is copied.
class StampedScene {
 public:
  explicit StampedScene(const Stamp& stamp) {
    const JsonNode stampNode(*stamp.stamp, "", "");
    const std::vector<SetEntry> entries = setEntries(stampNode);
    std::vector<std::string> changed;
    for (const SetEntry& entry : entries) changed.push_back(entry.tokens.front());
    const auto take = [&](const std::string& key, Json& source) {
      if (std::find(changed.begin(), changed.end(), key) != changed.end()) {
        scene_[key] = source;
      } else {
        scene_[key] = std::move(source);
        lent_.emplace_back(key, &source);
      }
    };
    Json& layout = *stamp.layout;
    Json& own = *stamp.stamp;
    for (auto it = layout.begin(); it != layout.end(); ++it) {
      const auto replaced = own.find(it.key());
      take(it.key(), it.key() != "set" && replaced != own.end() ? *replaced : it.value());
    }
    for (auto it = own.begin(); it != own.end(); ++it) {
      if (it.key() != "set" && !layout.contains(it.key())) take(it.key(), it.value());
    }
    for (const SetEntry& entry : entries) applyEntry(scene_, entry);
  }
  ~StampedScene() {
    for (auto& [key, source] : lent_) *source = std::move(scene_[key]);
  }
  StampedScene(const StampedScene&) = delete;
  StampedScene& operator=(const StampedScene&) = delete;

  const Json& json() const { return scene_; }

 private:
  Json scene_ = Json::object();
  std::vector<std::pair<std::string, Json*>> lent_;
};

// A layout and its stamps: each stamp is the layout with the stamp's own top-level keys put in
// place of the layout's, then each value of its "set" written at the JSON pointer that names it
// (an object key may be new; a list index must exist). All of a stamp's own checks come here,
// before any scene is made; the few keys read before the scenes are written (id, name,
// description) are resolved on their own. A complaint about a stamped scene names the stamp.
void PackerImpl::stampScenes(const JsonNode& node, Json& object, const fs::path& dir) {
  node.expectObject({"layout", "stamps"});
  const JsonNode layout = node.at("layout");
  layout.expectMap();
  const JsonNode stamps = node.at("stamps").expectArray();
  Json& layoutJson = object["layout"];
  Json& stampsJson = object["stamps"];
  for (size_t i = 0; i < stamps.size(); ++i) {
    const JsonNode stamp = stamps[i];
    stamp.expectMap();
    const std::vector<SetEntry> entries = setEntries(stamp);
    checkStamp(layout.json(), stamp, entries);
    Json head = Json::object();
    for (const char* key : {"id", "name", "description"}) {
      Json part = Json::object();
      if (const auto own = stamp.json().find(key); own != stamp.json().end()) {
        part[key] = *own;
      } else if (const auto given = layout.json().find(key); given != layout.json().end()) {
        part[key] = *given;
      }
      for (const SetEntry& entry : entries) {
        if (entry.tokens.front() == key) applyEntry(part, entry);
      }
      if (part.contains(key)) head[key] = std::move(part[key]);
    }
    stamps_.push_back(Stamp{&layoutJson, &stampsJson[i]});
    documents_.push_back(std::move(head));
    JsonNode made(documents_.back(), stamp.file(), stamp.pointer());
    items_.push_back(Item{Kind::Scene, made, &dir, -1, made.text("name"), &stamps_.back()});
  }
}

void PackerImpl::writeStampedScene(const Item& it) {
  const StampedScene scene(*it.stamp);
  Item made = it;
  made.node = JsonNode(scene.json(), it.node.file(), it.node.pointer());
  writeScene(made);
}

}  // namespace packer
