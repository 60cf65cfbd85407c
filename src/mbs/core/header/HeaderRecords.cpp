/*
 * Builds the descriptors of the three header records and their list cursors. Each initializeType
 * does its work once and creates the fields in storage order, since createField derives an offset
 * from the fields before it. The getters and setters then add these offsets to a view's address.
 */
#include "mbs/core/header/HeaderRecords.h"

#include "mbs/io/MbsDynamicHelper.h"
#include "mbs/io/MbsList.h"

namespace mbs {

template <class T>
static std::shared_ptr<MbsObject> instantiate(MbsIO& data) {
  return std::make_shared<T>(data);
}

void MbsHeader::initializeType() {
  // Later calls must stop here: running createField again would append duplicate fields and grow
  // the size past 24 bytes.
  if (MBS_HEADER != nullptr) return;
  static ComposedType descriptor("MbsHeader");
  MBS_HEADER = &descriptor;
  descriptor.setInstantiator(&instantiate<MbsHeader>);
  // The offsets come out as 0, 4, 8, 12 and 16; root takes 8 bytes, so a header is 24 bytes long.
  version = descriptor.createField("version", MbsTypes::INTEGER);
  typeTableHash = descriptor.createField("typeTableHash", MbsTypes::INTEGER);
  typeTablePointer = descriptor.createField("typeTablePointer", MbsTypes::INTEGER);
  stringTablePointer = descriptor.createField("stringTablePointer", MbsTypes::INTEGER);
  root = descriptor.createField("root", MbsTypes::DYNAMIC);
}

MbsList MbsHeader::new_MbsHeader_list(MbsIO& data) {
  return MbsList(data, typeDescriptor(), std::make_shared<MbsHeader>(data));
}

MbsDynamic MbsHeader::getRoot() const { return MbsDynamicHelper::readDynamic(*data_, fieldAt(root->getAddress())); }
void MbsHeader::setRoot(const MbsDynamic& v) { MbsDynamicHelper::writeDynamic(*data_, fieldAt(root->getAddress()), v); }

void MbsTypeInfo::initializeType() {
  if (MBS_TYPE_INFO != nullptr) return;
  static ComposedType descriptor("MbsTypeInfo");
  MBS_TYPE_INFO = &descriptor;
  descriptor.setInstantiator(&instantiate<MbsTypeInfo>);
  // Four 4-byte fields at 0, 4, 8 and 12 make a 16-byte entry; name and parent are stored as
  // string-table indices.
  name = descriptor.createField("name", MbsTypes::STRING);
  parent = descriptor.createField("parent", MbsTypes::STRING);
  fieldsPointer = descriptor.createField("fieldsPointer", MbsTypes::INTEGER);
  size = descriptor.createField("size", MbsTypes::INTEGER);
}

MbsList MbsTypeInfo::new_MbsTypeInfo_list(MbsIO& data) {
  return MbsList(data, typeDescriptor(), std::make_shared<MbsTypeInfo>(data));
}

void MbsFieldInfo::initializeType() {
  if (MBS_FIELD_INFO != nullptr) return;
  static ComposedType descriptor("MbsFieldInfo");
  MBS_FIELD_INFO = &descriptor;
  descriptor.setInstantiator(&instantiate<MbsFieldInfo>);
  // Offsets 0, 4 and 8, so 12 bytes per entry.
  name = descriptor.createField("name", MbsTypes::STRING);
  type = descriptor.createField("type", MbsTypes::STRING);
  fieldAddress = descriptor.createField("fieldAddress", MbsTypes::INTEGER);
}

MbsList MbsFieldInfo::new_MbsFieldInfo_list(MbsIO& data) {
  return MbsList(data, typeDescriptor(), std::make_shared<MbsFieldInfo>(data));
}

}  // namespace mbs
