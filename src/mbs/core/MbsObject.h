#pragma once
// Base of every record view and list cursor: a data source plus a byte address. A view copies
// nothing out of the image; every getter reads its field at the moment it is called, and
// re-pointing the view with setAddress makes it show another record.
#include <cstdint>

#include "mbs/MbsError.h"
#include "mbs/io/MbsIO.h"

namespace mbs {

class ComposedType;

class MbsObject {
 public:
  explicit MbsObject(MbsIO& data) : data_(&data) {}
  MbsObject(const MbsObject&) = delete;
  MbsObject& operator=(const MbsObject&) = delete;
  virtual ~MbsObject() = default;

  MbsIO& getMbs() const { return *data_; }
  int32_t getAddress() const { return address_; }
  virtual void setAddress(int32_t address) { address_ = address; }
  // The record's type. Cursors and the base refuse with "Must override getMbsType in MbsObject subclasses".
  virtual const ComposedType& getMbsType() const;

 protected:
  // The address of field offset `offset` in this record.
  int32_t fieldAt(int32_t offset) const { return offsetAddress(address_, offset); }
  // Writers only: reserves getMbsType().getSize() bytes and points the view at them.
  void allocateRecord();

  MbsIO* data_;
  int32_t address_ = 0;
};

}  // namespace mbs
