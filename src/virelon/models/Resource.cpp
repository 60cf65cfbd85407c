#include "virelon/models/Resource.h"

#include "core/ClassInfo.h"
#include "core/Numbers.h"
#include "virelon/models/GameModel.h"

namespace virelon::models {

Resource::Resource(int32_t id, std::string resourceName, int32_t atlas)
    : ID(id), atlasID(atlas), name(std::move(resourceName)), sID(core::formatInt(id) + "," + name) {}

void Resource::reloadGraphics(int32_t) {
  unloadGraphics();
  loadGraphics();
}

bool Resource::isAtlasActive() const {
  const Atlas* atlas = GameModel::get().atlas(atlasID);
  return atlas != nullptr && atlas->active;
}

const core::ClassInfo& Resource::staticClassInfo() {
  static const core::ClassInfo info = core::ClassBuilder<Resource>("virelon.models.Resource")
                                          .field("ID", &Resource::ID)
                                          .field("atlasID", &Resource::atlasID)
                                          .field("name", &Resource::name)
                                          .field("sID", &Resource::sID)
                                          .method("toString", &Resource::toString)
                                          .method("isAtlasActive", &Resource::isAtlasActive)
                                          .method("loadGraphics", &Resource::loadGraphics)
                                          .method("unloadGraphics", &Resource::unloadGraphics)
                                          .method("reloadGraphics", &Resource::reloadGraphics)
                                          .factory()
                                          .build();
  return info;
}

}  // namespace virelon::models
