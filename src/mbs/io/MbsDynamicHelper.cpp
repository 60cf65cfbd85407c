/*
 * Turns 8-byte dynamic slots into MbsDynamic values and back. Both read entry points share one
 * decode and differ in the callback that supplies a record object: a fresh one or the pool's.
 * Lists branch off to listCursor, which looks into the block to pick the cursor class. Writing
 * dispatches on the variant's alternative and stores an object as a type code plus its address,
 * without touching the object's content.
 */
#include "mbs/io/MbsDynamicHelper.h"

#include <type_traits>

#include "mbs/core/MbsObject.h"
#include "mbs/core/MbsType.h"
#include "mbs/io/MbsList.h"

namespace mbs {
namespace {

// The element type sits 4 bytes into the block, after the length, so it can be read before a
// cursor exists. Types are compared by address, which needs a type table that holds the MbsTypes
// objects themselves.
std::shared_ptr<MbsListBase> listCursor(MbsIO& data, int32_t block) {
  const MbsType& element = data.readTypecode(offsetAddress(block, 4));
  std::shared_ptr<MbsListBase> cursor;
  if (&element == &MbsTypes::BOOLEAN) {
    cursor = std::make_shared<MbsBoolList>(data);
  } else if (&element == &MbsTypes::FLOAT) {
    cursor = std::make_shared<MbsFloatList>(data);
  } else if (&element == &MbsTypes::INTEGER) {
    cursor = std::make_shared<MbsIntList>(data);
  } else if (&element == &MbsTypes::STRING) {
    cursor = std::make_shared<MbsStringList>(data);
  } else if (&element == &MbsTypes::DYNAMIC) {
    cursor = std::make_shared<MbsDynamicList>(data);
  } else {
    // A list of lists ends here too: the basic type "list" refuses to make an instance.
    cursor = std::make_shared<MbsList>(data, &element, element.createInstance(data));
  }
  cursor->setAddress(block);
  return cursor;
}

template <class MakeRecord>
MbsDynamic decode(MbsIO& data, int32_t address, MakeRecord makeRecord) {
  const MbsType& type = data.readTypecode(address);
  const int32_t payload = offsetAddress(address, 4);
  if (&type == &MbsTypes::BOOLEAN) return data.readBool(payload);
  if (&type == &MbsTypes::FLOAT) return data.readFloat(payload);
  if (&type == &MbsTypes::INTEGER) return data.readInt(payload);
  if (&type == &MbsTypes::STRING) return std::string(data.readString(payload));
  if (&type == &MbsTypes::LIST) {
    const int32_t block = data.readInt(payload);
    // Tested before listCursor, which would otherwise take the image's first bytes for a list
    // block.
    if (block == 0) return std::monostate{};
    return std::shared_ptr<MbsObject>(listCursor(data, block));
  }
  std::shared_ptr<MbsObject> record = makeRecord(type);
  // With a pool this also moves earlier values of the same type, since they share the object; a
  // caller must finish with one before reading the next.
  record->setAddress(data.readInt(payload));
  return record;
}

}  // namespace

MbsDynamic MbsDynamicHelper::readDynamic(MbsIO& data, int32_t address) {
  return decode(data, address, [&](const MbsType& type) { return type.createInstance(data); });
}

MbsDynamic MbsDynamicHelper::readDynamicUsingPool(MbsIO& data, int32_t address, MbsObjectPool& pool) {
  return decode(data, address, [&](const MbsType& type) {
    // For a new type, operator[] inserts a null pointer; taking it by reference lets the created
    // object land in the pool itself.
    std::shared_ptr<MbsObject>& pooled = pool[&type];
    if (!pooled) pooled = type.createInstance(data);
    return pooled;
  });
}

void MbsDynamicHelper::writeDynamic(MbsIO& data, int32_t address, const MbsDynamic& value) {
  const int32_t payload = offsetAddress(address, 4);
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>) {
          data.writeTypecode(address, MbsTypes::LIST);
          data.writeInt(payload, 0);
        } else if constexpr (std::is_same_v<V, bool>) {
          data.writeTypecode(address, MbsTypes::BOOLEAN);
          // Clears all four payload bytes first, since MbsReader reads a boolean back from the
          // first byte alone.
          data.writeInt(payload, 0);
          data.writeBool(payload, v);
        } else if constexpr (std::is_same_v<V, int32_t>) {
          data.writeTypecode(address, MbsTypes::INTEGER);
          data.writeInt(payload, v);
        } else if constexpr (std::is_same_v<V, double>) {
          data.writeTypecode(address, MbsTypes::FLOAT);
          data.writeFloat(payload, v);
        } else if constexpr (std::is_same_v<V, std::string>) {
          data.writeTypecode(address, MbsTypes::STRING);
          data.writeString(payload, v);
        } else {
          // A null pointer is stored like std::monostate, so it reads back as nothing rather than
          // as an object.
          if (!v) {
            data.writeTypecode(address, MbsTypes::LIST);
            data.writeInt(payload, 0);
          } else if (auto* list = dynamic_cast<const MbsListBase*>(v.get())) {
            data.writeTypecode(address, MbsTypes::LIST);
            data.writeInt(payload, list->getAddress());
          } else {
            data.writeTypecode(address, v->getMbsType());
            data.writeInt(payload, v->getAddress());
          }
        }
      },
      value);
}

}  // namespace mbs
