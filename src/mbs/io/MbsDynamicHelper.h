#pragma once
// Decoding and encoding of the 8-byte dynamic values (type code, then a 4-byte payload).
#include <cstdint>

#include "mbs/io/MbsDynamic.h"

namespace mbs {

class MbsIO;

struct MbsDynamicHelper {
  // Booleans, integers, floats and strings decode to plain values; a list payload of 0 is
  // nothing; a list decodes to a new cursor chosen by the block's element type; any other type
  // to a new record object of that type pointed at the payload (0 included).
  static MbsDynamic readDynamic(MbsIO& data, int32_t address);
  // As readDynamic, but a record value is the pool's one object for its type.
  static MbsDynamic readDynamicUsingPool(MbsIO& data, int32_t address, MbsObjectPool& pool);
  static MbsObjectPool createObjectPool() { return {}; }
  // The inverse of readDynamic: nothing is written as a null list, a cursor as a list, a
  // record object as its type and address. A reader refuses with "Can't write on an MBS reader".
  static void writeDynamic(MbsIO& data, int32_t address, const MbsDynamic& value);
};

}  // namespace mbs
