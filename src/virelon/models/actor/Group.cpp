#include "virelon/models/actor/Group.h"

#include "core/ClassInfo.h"
#include "virelon/models/actor/Actor.h"

namespace virelon::models {

const core::ClassInfo& Group::staticClassInfo() {
  static const core::ClassInfo info =
      core::ClassBuilder<Group>("virelon.models.actor.Group")
          .field("ID", &Group::ID)
          .field("name", &Group::name)
          .property(
              "list",
              [](const Group& g) {
                core::ListRef out = core::makeList();
                for (const auto& actor : g.list) out->push_back(core::Value(actor));
                return out;
              },
              // The members come only from the engine; a list written by name is not taken.
              [](Group&, const core::ListRef&) {})
          .build();
  return info;
}

}  // namespace virelon::models
