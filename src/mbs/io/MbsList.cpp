/*
 * Walks list blocks, which hold a 4-byte length, a 4-byte element type code and then the elements
 * back to back. setAddress on a reader, or allocateNew on a writer, must position a cursor first;
 * reads and writes then go through elementAddress, which moves on by elementSize. The typed
 * classes differ in the MbsIO call they make for one element.
 */
#include "mbs/io/MbsList.h"

#include <algorithm>
#include <cstdint>

#include "mbs/MbsError.h"
#include "mbs/core/MbsType.h"
#include "mbs/io/MbsDynamicHelper.h"

namespace mbs {

MbsListBase::MbsListBase(MbsIO& data, const MbsType* elementType) : MbsObject(data) {
  if (elementType != nullptr) {
    type = elementType;
    elementSize = elementType->getSize();
  }
}

// On a writer just the address changes: length and element position come from allocateNew. On a
// reader the block's own header replaces whatever type the constructor set, and address 0 gives an
// empty list with no type.
void MbsListBase::setAddress(int32_t address) {
  address_ = address;
  if (!data_->isReader()) return;
  if (address == 0) {
    type = nullptr;
    elementSize = 0;
    _length = 0;
    elementAddress = 0;
    return;
  }
  const int32_t length = data_->readInt(address);
  const MbsType& elementType = data_->readTypecode(offsetAddress(address, 4));
  // A count can never exceed what the rest of the image can hold (a zero-size element counts
  // as one byte), so a corrupt count can neither run a caller's loop for billions of steps
  // nor make it reserve memory for them.
  const int64_t remaining = data_->imageSize() - (int64_t{address} + 8);
  // With a 100-byte image and a block at 40, 52 bytes remain: 13 elements of 4 bytes fit, 14 need
  // 56 and are refused. The 64-bit product cannot overflow.
  const int64_t needed = int64_t{length} * std::max<int64_t>(elementType.getSize(), 1);
  if (length < 0 || (length > 0 && (address < 0 || needed > remaining))) {
    throw MbsError::corrupt(address, "list of " + std::to_string(length) + " elements does not fit the image");
  }
  _length = length;
  type = &elementType;
  elementSize = elementType.getSize();
  elementAddress = offsetAddress(address, 8);
}

void MbsListBase::allocateNew(int32_t length) {
  if (!data_->isWriter()) throw MbsError(kCantAllocateList);
  if (type == nullptr || length < 0) throw MbsError("Can't allocate a list without an element type or with a negative length");
  // Computed in 64 bits so that a large length is caught by the next check instead of wrapping
  // when narrowed for allocate.
  const int64_t bytes = 8 + int64_t{length} * elementSize;
  if (bytes > INT32_MAX) throw MbsError("Can't allocate a list of " + std::to_string(length) + " elements");
  const int32_t block = data_->allocate(static_cast<int32_t>(bytes));
  data_->writeInt(block, length);
  data_->writeTypecode(offsetAddress(block, 4), *type);
  address_ = block;
  _length = length;
  elementAddress = offsetAddress(block, 8);
}

MbsList::MbsList(MbsIO& data, const MbsType* elementType, std::shared_ptr<MbsObject> shared)
    : MbsListBase(data, elementType), obj(std::move(shared)) {}

// The returned reference is the same object each time, so the view of the previous element is gone
// after the next call.
MbsObject& MbsList::getNextObject() {
  obj->setAddress(elementAddress);
  advance();
  return *obj;
}

MbsDynamicList::MbsDynamicList(MbsIO& data) : MbsListBase(data, &MbsTypes::DYNAMIC) {}
MbsDynamic MbsDynamicList::readObject() { return MbsDynamicHelper::readDynamic(*data_, advance()); }
MbsDynamic MbsDynamicList::readObjectUsingPool(MbsObjectPool& pool) {
  return MbsDynamicHelper::readDynamicUsingPool(*data_, advance(), pool);
}
// Writes before advancing, so a write that throws leaves the cursor on the same element. The reads
// advance first, as the argument is evaluated before the call, and have moved on even if they
// throw.
void MbsDynamicList::writeObject(const MbsDynamic& value) {
  MbsDynamicHelper::writeDynamic(*data_, elementAddress, value);
  advance();
}

MbsStringList::MbsStringList(MbsIO& data) : MbsListBase(data, &MbsTypes::STRING) {}
std::string_view MbsStringList::readString() { return data_->readString(advance()); }
void MbsStringList::writeString(std::string_view value) {
  data_->writeString(elementAddress, value);
  advance();
}

MbsIntList::MbsIntList(MbsIO& data) : MbsListBase(data, &MbsTypes::INTEGER) {}
int32_t MbsIntList::readInt() { return data_->readInt(advance()); }
void MbsIntList::writeInt(int32_t value) {
  data_->writeInt(elementAddress, value);
  advance();
}

MbsFloatList::MbsFloatList(MbsIO& data) : MbsListBase(data, &MbsTypes::FLOAT) {}
double MbsFloatList::readFloat() { return data_->readFloat(advance()); }
void MbsFloatList::writeFloat(double value) {
  data_->writeFloat(elementAddress, value);
  advance();
}

MbsBoolList::MbsBoolList(MbsIO& data) : MbsListBase(data, &MbsTypes::BOOLEAN) {}
bool MbsBoolList::readBool() { return data_->readBool(advance()); }
void MbsBoolList::writeBool(bool value) {
  data_->writeBool(elementAddress, value);
  advance();
}

}  // namespace mbs
