/*
 * Derives a resource's text form from its ID and name, and registers the class for reflection by
 * name. The text is computed on each request until fixSID or setSID stores one; from then on the
 * stored text wins. Only the reflected setters fix it before writing, so code that assigns the
 * public fields directly changes the text while none is stored. Atlas state is not cached either:
 * it is looked up in the game model on each call.
 */
#include "virelon/models/Resource.h"

#include "core/ClassInfo.h"
#include "core/Numbers.h"
#include "virelon/models/GameModel.h"

namespace virelon::models {

Resource::Resource(int32_t id, std::string resourceName, int32_t atlas)
    : ID(id), atlasID(atlas), name(std::move(resourceName)) {}

std::string Resource::sID() const { return fixedSID_ ? *fixedSID_ : core::formatInt(ID) + "," + name; }

void Resource::setSID(std::string text) { fixedSID_ = std::make_unique<std::string>(std::move(text)); }

// Keeps the first stored text: 7 and "Hero" renamed to "Boss" and then given ID 9 still reads
// "7,Hero".
void Resource::fixSID() {
  if (!fixedSID_) setSID(sID());
}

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
                                          .property("ID", [](const Resource& r) { return r.ID; },
                                                    [](Resource& r, int32_t id) {
                                                      // Must come before the write: sID() reads the live
                                                      // fields, so fixing afterwards would store the new
                                                      // number.
                                                      r.fixSID();
                                                      r.ID = id;
                                                    })
                                          .field("atlasID", &Resource::atlasID)
                                          .property("name", [](const Resource& r) { return r.name; },
                                                    [](Resource& r, std::string text) {
                                                      r.fixSID();
                                                      r.name = std::move(text);
                                                    })
                                          .property("sID", &Resource::sID, &Resource::setSID)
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
