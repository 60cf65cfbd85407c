/*
 * Numbers types by their position and looks them up both ways. The constructor copies the shared
 * basic list and numbers it; registerTypes lets addTypes append and then renumbers from scratch,
 * so that getTypecode knows the new types too.
 */
#include "mbs/core/MbsTypedefSet.h"

#include "mbs/core/MbsType.h"
#include "mbs/core/header/HeaderRecords.h"

namespace mbs {

const std::vector<const MbsType*>& MbsTypedefSet::basicTypes() {
  static const std::vector<const MbsType*> basic = [] {
    std::vector<const MbsType*> list{&MbsTypes::BOOLEAN, &MbsTypes::INTEGER, &MbsTypes::FLOAT,
                                     &MbsTypes::STRING,  &MbsTypes::LIST,    &MbsTypes::DYNAMIC};
    // MBS_HEADER is null until initializeType has run, so the call must come before the push_back.
    MbsHeader::initializeType();
    list.push_back(MbsHeader::MBS_HEADER);
    MbsTypeInfo::initializeType();
    list.push_back(MbsTypeInfo::MBS_TYPE_INFO);
    MbsFieldInfo::initializeType();
    list.push_back(MbsFieldInfo::MBS_FIELD_INFO);
    return list;
  }();
  return basic;
}

MbsTypedefSet::MbsTypedefSet() : types(basicTypes()) { numberTypes(); }

void MbsTypedefSet::registerTypes() {
  addTypes();
  numberTypes();
}

void MbsTypedefSet::numberTypes() {
  typecodes.clear();
  // emplace keeps the first entry, so a type listed twice is given its lower code.
  for (size_t i = 0; i < types.size(); ++i) typecodes.emplace(types[i], static_cast<int32_t>(i));
}

const MbsType* MbsTypedefSet::getType(int32_t code) const {
  if (code < 0 || static_cast<size_t>(code) >= types.size()) return nullptr;
  return types[static_cast<size_t>(code)];
}

int32_t MbsTypedefSet::getTypecode(const MbsType* type) const {
  const auto it = typecodes.find(type);
  return it == typecodes.end() ? 0 : it->second;
}

}  // namespace mbs
