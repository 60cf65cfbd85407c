/*
 * Defines the basic types and builds record types at run time. A record type is set up in order:
 * an optional inherit, then one createField per field, each placed at the running size.
 * createInstance and createList then go through the instantiator.
 */
#include "mbs/core/MbsType.h"

#include "mbs/MbsError.h"
#include "mbs/io/MbsList.h"

namespace mbs {

constinit const MbsType MbsTypes::BOOLEAN{"boolean", 1};
constinit const MbsType MbsTypes::INTEGER{"integer", 4};
constinit const MbsType MbsTypes::FLOAT{"float", 4};
constinit const MbsType MbsTypes::STRING{"string", 4};
constinit const MbsType MbsTypes::LIST{"list", 4};
constinit const MbsType MbsTypes::DYNAMIC{"dynamic", 8};

const MbsType* MbsTypes::byName(std::string_view name) {
  for (const MbsType* t : {&BOOLEAN, &INTEGER, &FLOAT, &STRING, &LIST, &DYNAMIC}) {
    if (t->getName() == name) return t;
  }
  return nullptr;
}

std::shared_ptr<MbsObject> MbsType::createInstance(MbsIO&) const {
  throw MbsError("Can't create an instance of type " + std::string(name_));
}

std::string MbsType::toString() const { return "MbsType [name=" + std::string(name_) + "]"; }

// The base gets an empty name because ownedName_ doesn't exist yet; name_ then views ownedName_,
// which stays put since types can't be copied.
ComposedType::ComposedType(std::string name) : MbsType({}, 0), ownedName_(std::move(name)) {
  name_ = ownedName_;
}

void ComposedType::inherit(const ComposedType& parent) {
  parent_ = &parent;
  size_ = parent.getSize();
}

// After an INTEGER at 0 and a STRING at 4, a DYNAMIC lands at 8 and size_ becomes 16. The returned
// pointer survives growth of fields_, as each field is its own heap object.
MbsField* ComposedType::createField(std::string name, const MbsType& type) {
  fields_.push_back(std::make_unique<MbsField>(std::move(name), &type, size_));
  size_ += type.getSize();
  return fields_.back().get();
}

std::shared_ptr<MbsObject> ComposedType::createInstance(MbsIO& data) const {
  if (instantiator_ == nullptr) return MbsType::createInstance(data);
  return instantiator_(data);
}

MbsList ComposedType::createList(MbsIO& data) const { return MbsList(data, this, createInstance(data)); }

MbsField* ComposedType::findField(std::string_view name) const {
  for (const auto& f : fields_) {
    if (f->getName() == name) return f.get();
  }
  return nullptr;
}

}  // namespace mbs
