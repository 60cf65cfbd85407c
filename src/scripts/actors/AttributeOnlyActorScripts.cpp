// The actor-type scripts that carry no events, only attributes: one shared body per kind of
// attribute set, the classes of a kind differing only in their number. Their attributes start at
// the defaults below, take the game data's values when the script is created, and are read and
// written by name.
#include <deque>
#include <vector>

#include "scripts/shared/ScriptBase.h"
#include "virelon/models/Sound.h"
#include "virelon/models/scene/Scene.h"

namespace scripts {
namespace {

using virelon::behavior::DeclaredMember;
namespace convert = virelon::behavior::convert;

enum class Kind { Flag, Number, Text, SceneRef, SoundRef };

struct AttributeRow {
  const char* display;
  const char* field;
  Kind kind;
};

// A script's value slots follow the order of attributes, so an attribute's position here is also
// its index in values_.
struct ScriptKind {
  std::vector<AttributeRow> attributes;
  std::vector<int> classes;
};

// The table is built on the first call and lives until exit; factories and scripts keep pointers
// to its elements, so it must not change afterwards.
const std::vector<ScriptKind>& kinds() {
  static const std::vector<ScriptKind> table{
      {{{"Can Be Pressed", "_CanBePressed", Kind::Flag}},
       {601, 603, 621, 623, 764, 766, 768, 770, 930, 934, 936, 938, 1013, 1015, 1145, 1147, 1352, 1354, 1356, 1358}},
      {{{"Final Time", "_FinalTime", Kind::Number}, {"Score to Send", "_ScoretoSend", Kind::Number}}, {1196}},
      {{{"Unlock Number Text", "_UnlockNumberText", Kind::Text},
        {"Unlock Number", "_UnlockNumber", Kind::Number},
        {"Scene to Move to", "_ScenetoMoveto", Kind::SceneRef},
        {"Level Music", "_LevelMusic", Kind::SoundRef}},
       {870, 1005, 1277}},
  };
  return table;
}

// Scene and sound references fall to the default branch and start as an empty Value.
Value defaultOf(Kind kind) {
  switch (kind) {
    case Kind::Flag: return Value(false);
    case Kind::Number: return Value(0.0);
    case Kind::Text: return Value("");
    default: return Value();
  }
}

// Every write by name passes through here, so a slot keeps its kind whatever the caller hands
// over: a Flag given the number 2 stores true.
Value converted(Kind kind, const Value& v) {
  switch (kind) {
    case Kind::Flag: return Value(convert::toInt(v) != 0);
    case Kind::Number: return Value(convert::toFloat(v));
    case Kind::Text: return Value(convert::toText(v));
    case Kind::SceneRef: return Value(v.objectAs<virelon::models::Scene>());
    case Kind::SoundRef: return Value(v.objectAs<virelon::models::Sound>());
  }
  return Value();
}

class AttributeOnlyScript : public virelon::behavior::ActorScript {
 public:
  // Sizes values_ from the kind before filling it, so type 870 gets four slots: "", 0.0 and two
  // empty values. The accessors capture this and the index rather than the loop's row, and look
  // the kind up again on each write.
  AttributeOnlyScript(const core::ClassInfo* info, const ScriptKind* kind, ActorPtr owner)
      : ActorScript(std::move(owner)), info_(info), kind_(kind), values_(kind->attributes.size()) {
    for (size_t i = 0; i < kind->attributes.size(); ++i) {
      const AttributeRow& row = kind->attributes[i];
      enterName(row.display, row.field);
      values_[i] = defaultOf(row.kind);
      declare(DeclaredMember{row.field, [this, i] { return values_[i]; },
                             [this, i](const Value& v) { values_[i] = converted(kind_->attributes[i].kind, v); }, {}});
    }
  }
  // One C++ class serves all the numbers, so the record has to come from the instance.
  const core::ClassInfo& classInfo() const override { return *info_; }

 private:
  const core::ClassInfo* info_;
  const ScriptKind* kind_;
  std::vector<Value> values_;
};

}  // namespace

void registerAttributeOnlyActorScripts() {
  // A deque leaves its elements in place as it grows; the factories and live scripts hold pointers
  // to these records, which a growing vector would invalidate.
  static std::deque<core::ClassInfo> records;
  // A repeated call adds the same records again instead of building new ones, so pointers already
  // handed out stay good.
  if (!records.empty()) {
    for (const core::ClassInfo& info : records) core::registry().add(info);
    return;
  }
  for (const ScriptKind& kind : kinds()) {
    for (int number : kind.classes) {
      core::ClassInfo& info =
          records.emplace_back("scripts.ActorEvents_" + std::to_string(number), &virelon::behavior::ActorScript::staticClassInfo());
      // Captures the record's and kind's addresses, both of which outlive this call. The actor is
      // the second argument; with fewer than two the script gets a null owner.
      info.setFactory([record = &info, kindPtr = &kind](std::span<const Value> args) -> std::shared_ptr<core::Object> {
        return core::makePooled<AttributeOnlyScript>(record, kindPtr,
                                                     args.size() > 1 ? args[1].objectAs<virelon::models::Actor>() : nullptr);
      });
      virelon::behavior::describeEventScriptRecord(info, &info);
      core::registry().add(info);
    }
  }
}

}  // namespace scripts
