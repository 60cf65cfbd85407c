#pragma once
// The behaviours of one owner (an actor or the scene) in attach order, and what scripts do with
// them: messages to all of them (shout, `call`) or to one by name (say, `call2`), attribute reads
// and writes by name, enabling and disabling. A destroyed manager answers null or false and
// ignores changes.
#include <memory>
#include <string>
#include <vector>

#include "core/Value.h"
#include "virelon/behavior/Behavior.h"
#include "virelon/io/KeyedTable.h"

namespace virelon::io {
struct BehaviorInstanceData;
}

namespace virelon::behavior {

class BehaviorManager {
 public:
  void add(const BehaviorPtr& behavior);
  core::Value call(const std::string& message, const core::Value& args = core::Value());
  core::Value call2(const std::string& behaviorName, const std::string& message,
                    const core::Value& args = core::Value());
  core::Value getAttribute(const std::string& behaviorName, const std::string& attributeName);
  void setAttribute(const std::string& behaviorName, const std::string& fieldName, const core::Value& value);
  void enableBehavior(const std::string& behaviorName);
  void disableBehavior(const std::string& behaviorName);
  bool isBehaviorEnabled(const std::string& behaviorName) const;
  bool hasBehavior(const std::string& behaviorName) const;
  // Marks every behaviour enabled without running creation code.
  void enableAll();
  void initScripts();
  // Adds the behaviours placed on an owner (see BehaviorManager.cpp), for the running engine or
  // for none.
  void addPlaced(const std::vector<io::BehaviorInstanceData>* placements, core::Object* parent, Engine* game,
                 bool initialize);
  void addPlacedInGame(const std::vector<io::BehaviorInstanceData>* placements, core::Object* parent,
                       bool inGame, bool initialize);
  // The tweens of every behaviour's script stop and go on with their owner.
  void pauseTweens();
  void unpauseTweens();
  void destroy();
  bool destroyed() const { return destroyed_; }

  // Attach order; the later of two same-named behaviours is the one reached by name.
  const std::vector<BehaviorPtr>& behaviors() const { return behaviors_; }
  BehaviorPtr find(const std::string& behaviorName) const;

 private:
  std::vector<BehaviorPtr> behaviors_;
  io::KeyedTable<BehaviorPtr> cache_;
  bool destroyed_ = false;
};

}  // namespace virelon::behavior
