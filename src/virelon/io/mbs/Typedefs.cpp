#include "virelon/io/mbs/Typedefs.h"

namespace virelon::io::mbs {

Typedefs& Typedefs::get() {
  static Typedefs instance;
  return instance;
}

Typedefs::Typedefs() { registerTypes(); }

void Typedefs::addTypes() {
  // The schema's record classes append their types here, in type-code order from 9.
}

}  // namespace virelon::io::mbs
