/*
 * Reads and writes records in place: an object holds an address in an MbsIO, and its accessors add
 * a field's offset and go through that MbsIO for the value. The offsets come from static
 * descriptors, which are null until initializeType has run; typeDescriptor and the construction of
 * a TestTypedefs both see to that. The child initializes its parent first, because its own fields
 * are placed after the parent's. The typedef set lists both descriptors in a fixed order, and that
 * order gives them their type codes.
 */
#pragma once
// A two-record schema for the reader's tests, written by hand in the same pattern as the
// generated game records: TestRecord (code 9) with one field of every kind, and TestChild
// (code 10), which extends it.
#include <memory>

#include "mbs/core/MbsObject.h"
#include "mbs/core/MbsType.h"
#include "mbs/core/MbsTypedefSet.h"
#include "mbs/io/MbsDynamicHelper.h"
#include "mbs/io/MbsList.h"

namespace mbstest {

using namespace mbs;

class TestRecord : public MbsObject {
 public:
  explicit TestRecord(MbsIO& data) : MbsObject(data), items_(data) {}

  static inline ComposedType* MBS_TEST_RECORD = nullptr;
  static inline MbsField* flag = nullptr;
  static inline MbsField* count = nullptr;
  static inline MbsField* ratio = nullptr;
  static inline MbsField* label = nullptr;
  static inline MbsField* items = nullptr;
  static inline MbsField* value = nullptr;

  static void initializeType() {
    // Later calls return here, so the fields are created once and pointers to them stay valid.
    if (MBS_TEST_RECORD != nullptr) return;
    static ComposedType descriptor("TestRecord");
    MBS_TEST_RECORD = &descriptor;
    // The instance is bound to the given MbsIO but has no block yet; its address is 0 until it is
    // allocated or set.
    descriptor.setInstantiator([](MbsIO& d) -> std::shared_ptr<MbsObject> { return std::make_shared<TestRecord>(d); });
    // The order of these calls is the layout. Fields are packed without gaps, so flag is at 0,
    // count at 1, ratio at 5 and label at 9; moving a line moves the fields after it.
    flag = descriptor.createField("flag", MbsTypes::BOOLEAN);
    count = descriptor.createField("count", MbsTypes::INTEGER);
    ratio = descriptor.createField("ratio", MbsTypes::FLOAT);
    label = descriptor.createField("label", MbsTypes::STRING);
    items = descriptor.createField("items", MbsTypes::LIST);
    value = descriptor.createField("value", MbsTypes::DYNAMIC);
  }
  static const ComposedType* typeDescriptor() { return initializeType(), MBS_TEST_RECORD; }

  // Dereferences the static pointer without initializing it, so the type must have been
  // initialized before.
  const ComposedType& getMbsType() const override { return *MBS_TEST_RECORD; }
  void allocateNew() { allocateRecord(); }

  bool getFlag() const { return data_->readBool(fieldAt(flag->getAddress())); }
  void setFlag(bool v) { data_->writeBool(fieldAt(flag->getAddress()), v); }
  int32_t getCount() const { return data_->readInt(fieldAt(count->getAddress())); }
  void setCount(int32_t v) { data_->writeInt(fieldAt(count->getAddress()), v); }
  double getRatio() const { return data_->readFloat(fieldAt(ratio->getAddress())); }
  void setRatio(double v) { data_->writeFloat(fieldAt(ratio->getAddress()), v); }
  std::string_view getLabel() const { return data_->readString(fieldAt(label->getAddress())); }
  void setLabel(std::string_view v) { data_->writeString(fieldAt(label->getAddress()), v); }
  // Points the record's single list cursor at the stored address and rewinds it. References from
  // earlier calls are the same cursor, so a second call also restarts a loop that is still using
  // the first.
  MbsIntList& getItems() {
    items_.setAddress(data_->readInt(fieldAt(items->getAddress())));
    return items_;
  }
  MbsIntList& createItems(int32_t length) {
    // Allocation comes first, because only then does the list have an address to store in the
    // record's field.
    items_.allocateNew(length);
    data_->writeInt(fieldAt(items->getAddress()), items_.getAddress());
    return items_;
  }
  MbsDynamic getValue() const { return MbsDynamicHelper::readDynamic(*data_, fieldAt(value->getAddress())); }
  void setValue(const MbsDynamic& v) { MbsDynamicHelper::writeDynamic(*data_, fieldAt(value->getAddress()), v); }

 private:
  MbsIntList items_;
};

class TestChild : public TestRecord {
 public:
  explicit TestChild(MbsIO& data) : TestRecord(data) {}

  static inline ComposedType* MBS_TEST_CHILD = nullptr;
  static inline MbsField* extra = nullptr;

  static void initializeType() {
    if (MBS_TEST_CHILD != nullptr) return;
    TestRecord::initializeType();
    static ComposedType descriptor("TestChild");
    MBS_TEST_CHILD = &descriptor;
    descriptor.setInstantiator([](MbsIO& d) -> std::shared_ptr<MbsObject> { return std::make_shared<TestChild>(d); });
    // Must precede createField: the child's offsets start at the parent's size, and a field made
    // earlier would not be placed after it.
    descriptor.inherit(*MBS_TEST_RECORD);
    extra = descriptor.createField("extra", MbsTypes::INTEGER);
  }
  static const ComposedType* typeDescriptor() { return initializeType(), MBS_TEST_CHILD; }

  const ComposedType& getMbsType() const override { return *MBS_TEST_CHILD; }
  int32_t getExtra() const { return data_->readInt(fieldAt(extra->getAddress())); }
  void setExtra(int32_t v) { data_->writeInt(fieldAt(extra->getAddress()), v); }
};

inline constexpr int32_t kTestHash = 0x7E57;

class TestTypedefs final : public MbsTypedefSet {
 public:
  // Called here and not left to a base constructor, where a virtual call would not yet reach this
  // class's addTypes.
  TestTypedefs() { registerTypes(); }
  static const TestTypedefs& get() {
    static const TestTypedefs instance;
    return instance;
  }
  void addTypes() override {
    // Each type is initialized before its pointer is pushed, since the pointer is null until then.
    // The built-in types take codes 0 to 8, so the push order gives 9 and 10.
    TestRecord::initializeType();
    types.push_back(TestRecord::MBS_TEST_RECORD);
    TestChild::initializeType();
    types.push_back(TestChild::MBS_TEST_CHILD);
  }
  int32_t getHash() const override { return kTestHash; }
};

}  // namespace mbstest
