/*
 * Gives typed access to fixed-layout records inside a data image. A view holds only its data
 * source and address, while the field descriptors are static and shared by all views of a class; a
 * getter adds the descriptor's offset to the view's address and reads there through MbsIO. Since
 * the descriptors start out null, initializeType has to run before a getter, setter or allocateNew
 * is used; typeDescriptor and the list factories run it themselves, the constructors don't.
 */
#pragma once
// The three record types of the format itself: the file header at address 0 (code 6), and the
// type and field entries of a file's stored type table (codes 7 and 8). They follow the same
// pattern as every generated schema record: a static type descriptor built once by
// initializeType, one static field descriptor per field, a getter and a setter per field and a
// list factory.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "mbs/core/MbsObject.h"
#include "mbs/core/MbsType.h"
#include "mbs/io/MbsDynamic.h"

namespace mbs {

class MbsList;

class MbsHeader : public MbsObject {
 public:
  explicit MbsHeader(MbsIO& data) : MbsObject(data) {}

  // Null until initializeType has run, as are the field descriptors below; initializeType also
  // uses it as its mark that the work is done.
  static inline ComposedType* MBS_HEADER = nullptr;
  static inline MbsField* version = nullptr;
  static inline MbsField* typeTableHash = nullptr;
  static inline MbsField* typeTablePointer = nullptr;
  static inline MbsField* stringTablePointer = nullptr;
  static inline MbsField* root = nullptr;

  static void initializeType();
  // The comma operator runs initializeType first, so the pointer is already set when it is read.
  static const ComposedType* typeDescriptor() { return initializeType(), MBS_HEADER; }
  static MbsList new_MbsHeader_list(MbsIO& data);

  const ComposedType& getMbsType() const override { return *MBS_HEADER; }
  // Reserves 24 bytes and moves this view to them. Call it before the setters, which write at
  // whatever address the view has at that moment.
  void allocateNew() { allocateRecord(); }

  int32_t getVersion() const { return data_->readInt(fieldAt(version->getAddress())); }
  void setVersion(int32_t v) { data_->writeInt(fieldAt(version->getAddress()), v); }
  int32_t getTypeTableHash() const { return data_->readInt(fieldAt(typeTableHash->getAddress())); }
  void setTypeTableHash(int32_t v) { data_->writeInt(fieldAt(typeTableHash->getAddress()), v); }
  int32_t getTypeTablePointer() const { return data_->readInt(fieldAt(typeTablePointer->getAddress())); }
  void setTypeTablePointer(int32_t v) { data_->writeInt(fieldAt(typeTablePointer->getAddress()), v); }
  // With the header at address 0 this reads the four bytes from address 12, the sum of the view's
  // address and the field's offset.
  int32_t getStringTablePointer() const { return data_->readInt(fieldAt(stringTablePointer->getAddress())); }
  void setStringTablePointer(int32_t v) { data_->writeInt(fieldAt(stringTablePointer->getAddress()), v); }
  MbsDynamic getRoot() const;
  void setRoot(const MbsDynamic& v);
};

// Names, not type codes, identify the type and its parent, so an entry doesn't depend on how a set
// numbers its types.
class MbsTypeInfo : public MbsObject {
 public:
  explicit MbsTypeInfo(MbsIO& data) : MbsObject(data) {}

  static inline ComposedType* MBS_TYPE_INFO = nullptr;
  static inline MbsField* name = nullptr;
  static inline MbsField* parent = nullptr;
  static inline MbsField* fieldsPointer = nullptr;
  static inline MbsField* size = nullptr;

  static void initializeType();
  static const ComposedType* typeDescriptor() { return initializeType(), MBS_TYPE_INFO; }
  static MbsList new_MbsTypeInfo_list(MbsIO& data);

  const ComposedType& getMbsType() const override { return *MBS_TYPE_INFO; }
  void allocateNew() { allocateRecord(); }

  std::string_view getName() const { return data_->readString(fieldAt(name->getAddress())); }
  void setName(std::string_view v) { data_->writeString(fieldAt(name->getAddress()), v); }
  std::string_view getParent() const { return data_->readString(fieldAt(parent->getAddress())); }
  void setParent(std::string_view v) { data_->writeString(fieldAt(parent->getAddress()), v); }
  int32_t getFieldsPointer() const { return data_->readInt(fieldAt(fieldsPointer->getAddress())); }
  void setFieldsPointer(int32_t v) { data_->writeInt(fieldAt(fieldsPointer->getAddress()), v); }
  // The size stored in the entry, unlike getMbsType().getSize(), which is the 16 bytes of the
  // entry itself.
  int32_t getSize() const { return data_->readInt(fieldAt(size->getAddress())); }
  void setSize(int32_t v) { data_->writeInt(fieldAt(size->getAddress()), v); }
};

class MbsFieldInfo : public MbsObject {
 public:
  explicit MbsFieldInfo(MbsIO& data) : MbsObject(data) {}

  static inline ComposedType* MBS_FIELD_INFO = nullptr;
  static inline MbsField* name = nullptr;
  static inline MbsField* type = nullptr;
  static inline MbsField* fieldAddress = nullptr;

  static void initializeType();
  static const ComposedType* typeDescriptor() { return initializeType(), MBS_FIELD_INFO; }
  static MbsList new_MbsFieldInfo_list(MbsIO& data);

  const ComposedType& getMbsType() const override { return *MBS_FIELD_INFO; }
  void allocateNew() { allocateRecord(); }

  std::string_view getName() const { return data_->readString(fieldAt(name->getAddress())); }
  void setName(std::string_view v) { data_->writeString(fieldAt(name->getAddress()), v); }
  // The name of the described field's type, whereas getMbsType describes this 12-byte entry.
  std::string_view getType() const { return data_->readString(fieldAt(type->getAddress())); }
  void setType(std::string_view v) { data_->writeString(fieldAt(type->getAddress()), v); }
  // Returns the address stored in the entry; fieldAddress->getAddress() is a different number, the
  // offset 8 at which the entry keeps it.
  int32_t getFieldAddress() const { return data_->readInt(fieldAt(fieldAddress->getAddress())); }
  void setFieldAddress(int32_t v) { data_->writeInt(fieldAt(fieldAddress->getAddress()), v); }
};

}  // namespace mbs
