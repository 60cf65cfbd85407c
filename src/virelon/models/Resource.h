#pragma once
// The base of every loadable asset the game data describes (sprites, actor types, tilesets,
// backgrounds, sounds, fonts), the atlases that group resources whose graphics are held in
// memory together, and the small interface through which the engine paints a scene background.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Object.h"

namespace platform {
class Graphics;
}

namespace virelon::models {

class Resource : public core::Object {
  CORE_REFLECTED_CLASS()
 public:
  Resource() : Resource(0, std::string(), 0) {}
  Resource(int32_t ID, std::string name, int32_t atlasID);

  int32_t ID;
  int32_t atlasID;
  std::string name;

  // "<ID>,<name>" as the two were at construction. Made when asked for instead of kept beside the
  // name (the registry keeps its resources for the run); a write of the ID or the name by their
  // reflected names first fixes the text as it was, and a write of the sID fixes the text written.
  std::string sID() const;
  void setSID(std::string text);

  // Brings the graphics (decoded images, decoded sound) into memory, releases them, and does
  // both again. The base loads and releases nothing; its reload is unload then load (as virtual
  // calls), whatever `subID` names.
  virtual void loadGraphics() {}
  virtual void unloadGraphics() {}
  virtual void reloadGraphics(int32_t subID);

  // True when the game model has an atlas with this resource's atlas id and it is active.
  bool isAtlasActive() const;
  std::string toString() const override { return sID(); }

 private:
  // Keeps the sID's present text from now on (the ID or the name is about to change).
  void fixSID();

  // The sID once fixed; null while it follows from the ID and the name.
  std::unique_ptr<std::string> fixedSID_;
};

using ResourcePtr = std::shared_ptr<Resource>;

// A named group of resource ids whose graphics are loaded and released together. Active while
// its members' graphics are loaded; an atlas wanted in every scene starts active, and its members
// load their graphics when they are first built (and, once released for lack of use, when next
// shown: see Animation::show). `membersLoaded` is set while loadAtlas has loaded every member at
// once; such an atlas keeps its members loaded until it is unloaded.
struct Atlas {
  Atlas(int32_t id, std::string atlasName, bool everyScene, std::vector<int32_t> memberIds)
      : ID(id), name(std::move(atlasName)), allScenes(everyScene), active(everyScene), members(std::move(memberIds)) {}
  int32_t ID;
  std::string name;
  bool allScenes;
  bool active;
  std::vector<int32_t> members;
  bool membersLoaded = false;
};

// A scene background the engine can update and paint without knowing its kind. x, y, width and
// height are whole pixels of the area to cover.
class Background {
 public:
  virtual ~Background() = default;
  virtual void update() = 0;
  virtual void draw(platform::Graphics& graphics, int32_t x, int32_t y, int32_t width, int32_t height) = 0;
};

}  // namespace virelon::models
