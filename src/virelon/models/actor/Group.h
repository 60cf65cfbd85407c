#pragma once
// The members of one collision group in the current scene, in the order they were added. The
// engine makes the groups anew for every scene. A parked (recycled) actor stays in its group's
// list, and readers skip it; an actor the engine removes from play leaves the list, so the list
// neither keeps removed actors alive nor makes the simple-physics walks step over them.
//
// A group is an object a Value can hold (an "actorgroup" attribute, a group given to a listener
// adder or returned by the scripting interface); by name it answers "ID", "name" and "list".
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Numbers.h"
#include "core/Object.h"

namespace virelon::models {

class Actor;

class Group : public core::Object {
  CORE_REFLECTED_CLASS()
 public:
  Group(int32_t id, std::string groupName)
      : name(std::move(groupName)), ID(id), sID("[Group " + core::formatInt(id) + "," + name + "]") {}

  void addChild(const std::shared_ptr<Actor>& actor) { list.push_back(actor); }
  // Takes every entry of the actor out, keeping the others' order.
  void removeChild(const std::shared_ptr<Actor>& actor) { std::erase(list, actor); }
  std::string toString() const override { return sID; }

  std::vector<std::shared_ptr<Actor>> list;
  std::string name;
  int32_t ID;
  std::string sID;
};

using GroupPtr = std::shared_ptr<Group>;

}  // namespace virelon::models
