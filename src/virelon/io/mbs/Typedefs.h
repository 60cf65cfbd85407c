#pragma once
// The game schema's one typedef set: the nine types every set begins with, followed by the
// schema's record types, and the schema tag that the game's data files carry.
#include <cstdint>

#include "mbs/core/MbsTypedefSet.h"
#include "virelon/io/mbs/SchemaHash.h"

namespace virelon::io::mbs {

class Typedefs final : public ::mbs::MbsTypedefSet {
 public:
  // The one instance, made on first request; every data-file reader is constructed with it.
  static Typedefs& get();

  void addTypes() override;
  int32_t getHash() const override { return SCHEMA_HASH; }

 private:
  Typedefs();
};

}  // namespace virelon::io::mbs
