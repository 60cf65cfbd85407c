#pragma once
// Forward-only cursors over list blocks. A cursor is pointed at a block with setAddress, which
// reads the block's length and element type; each element read then advances it by the
// element size. On a reader the element type and size always come from the block, whatever the
// cursor's class. Cursors keep no bound of their own: callers read at most length() elements.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "mbs/core/MbsObject.h"
#include "mbs/io/MbsDynamic.h"

namespace mbs {

class MbsType;

class MbsListBase : public MbsObject {
 public:
  MbsListBase(MbsIO& data, const MbsType* type);

  void setAddress(int32_t address) override;
  int32_t length() const { return _length; }
  const MbsType* getType() const { return type; }
  // Writers only: reserves a block of `length` elements of the cursor's type and points the
  // cursor at its first element. On a reader: "Can't allocate new objects when reading".
  void allocateNew(int32_t length);

  // Public so that a caller may walk a block itself (the game data registry does).
  const MbsType* type = nullptr;
  int32_t elementAddress = 0;
  int32_t elementSize = 0;

 protected:
  // The address of the current element; moves the cursor to the next one.
  int32_t advance() {
    const int32_t current = elementAddress;
    elementAddress = offsetAddress(elementAddress, elementSize);
    return current;
  }
  int32_t _length = 0;
};

// A list of records stored inline. Every element read re-points one shared record object.
class MbsList : public MbsListBase {
 public:
  MbsList(MbsIO& data, const MbsType* type, std::shared_ptr<MbsObject> obj);
  // The shared object, now viewing the next element.
  MbsObject& getNextObject();
  const std::shared_ptr<MbsObject>& sharedObject() const { return obj; }

 protected:
  std::shared_ptr<MbsObject> obj;
};

// A record list whose shared object is of the record class T.
template <class T>
class MbsListOf : public MbsList {
 public:
  explicit MbsListOf(MbsIO& data) : MbsList(data, T::typeDescriptor(), std::make_shared<T>(data)) {}
  T& getNextObject() { return static_cast<T&>(MbsList::getNextObject()); }
};

class MbsDynamicList : public MbsListBase {
 public:
  explicit MbsDynamicList(MbsIO& data);
  MbsDynamic readObject();
  MbsDynamic readObjectUsingPool(MbsObjectPool& pool);
  void writeObject(const MbsDynamic& value);
};

class MbsStringList : public MbsListBase {
 public:
  explicit MbsStringList(MbsIO& data);
  std::string_view readString();
  void writeString(std::string_view value);
};

class MbsIntList : public MbsListBase {
 public:
  explicit MbsIntList(MbsIO& data);
  int32_t readInt();
  void writeInt(int32_t value);
};

class MbsFloatList : public MbsListBase {
 public:
  explicit MbsFloatList(MbsIO& data);
  double readFloat();
  void writeFloat(double value);
};

class MbsBoolList : public MbsListBase {
 public:
  explicit MbsBoolList(MbsIO& data);
  bool readBool();
  void writeBool(bool value);
};

}  // namespace mbs
