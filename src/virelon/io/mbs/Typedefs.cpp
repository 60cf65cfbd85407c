#include "virelon/io/mbs/Typedefs.h"

#include "virelon/io/mbs/Records.h"

namespace virelon::io::mbs {

Typedefs& Typedefs::get() {
  static Typedefs instance;
  return instance;
}

Typedefs::Typedefs() { registerTypes(); }

// The record types take codes 9 to 54, in the order of the schema table.
void Typedefs::addTypes() { appendRecordTypes(types); }

}  // namespace virelon::io::mbs
