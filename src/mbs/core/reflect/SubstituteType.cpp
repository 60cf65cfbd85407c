/*
 * Rebuilds record types in two steps: the constructor takes the stored size and addresses as they
 * are and leaves field types null, and mapTypes later looks the names up, so entries may refer to
 * each other in any order.
 */
#include "mbs/core/reflect/SubstituteType.h"

namespace mbs {

std::string SubstituteField::toString() const {
  return "MbsField [name=" + name_ + ", typeName=" + typeName_ + ", address=" + std::to_string(address_) + "]";
}

SubstituteType::SubstituteType(std::string name, std::string parentName, const std::vector<StoredField>& fields,
                               int32_t size)
    : ComposedType(std::move(name)), parentName_(std::move(parentName)) {
  size_ = size;
  fields_.reserve(fields.size());
  for (const StoredField& f : fields) fields_.push_back(std::make_unique<SubstituteField>(f.name, f.typeName, f.address));
}

void SubstituteType::mapTypes(const std::unordered_map<std::string, const MbsType*>& typeMap) {
  const auto lookup = [&](const std::string& typeName) -> const MbsType* {
    const auto it = typeMap.find(typeName);
    return it == typeMap.end() ? nullptr : it->second;
  };
  parent_ = dynamic_cast<const ComposedType*>(lookup(parentName_));
  for (auto& f : fields_) {
    // The cast relies on fields_ holding only SubstituteField objects, as the constructor fills
    // it; createField would add a plain MbsField.
    auto& field = static_cast<SubstituteField&>(*f);
    field.resolve(lookup(field.getTypeName()));
  }
}

}  // namespace mbs
