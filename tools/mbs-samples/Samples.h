#pragma once
// Small data images made with the writer: the bundled example file and the reader's fuzz seeds.
#include <cstdint>
#include <vector>

namespace mbs {
class MbsTypedefSet;
}

namespace mbs::tools {

// A root list holding one value of every kind the format has: booleans, integers, floats,
// strings (empty and non-ASCII among them), a null list, typed lists of every element kind, a
// nested dynamic list and records (inline in a record list and referenced from dynamic values).
std::vector<uint8_t> makeExampleImage(const MbsTypedefSet& typedefSet, bool withStoredTypes);

}  // namespace mbs::tools
