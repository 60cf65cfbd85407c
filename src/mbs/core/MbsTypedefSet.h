#pragma once
// The types of one schema, numbered: a type's code is its index in the set's list. Every set
// begins with the same nine types (the six basic types, then the three header records at codes
// 6, 7 and 8); a schema's subclass appends its record types in addTypes. Data files store these
// codes, so the order is part of the file format; the schema tag (getHash) in each file's header
// lets a reader refuse a file written for another list.
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace mbs {

class MbsType;

class MbsTypedefSet {
 public:
  MbsTypedefSet();
  MbsTypedefSet(const MbsTypedefSet&) = delete;
  MbsTypedefSet& operator=(const MbsTypedefSet&) = delete;
  virtual ~MbsTypedefSet() = default;

  // Appends the schema's record types to `types`. The base set has none.
  virtual void addTypes() {}
  // The 32-bit schema tag carried by every data file of this schema. The base set's is 0.
  virtual int32_t getHash() const { return 0; }

  // boolean, integer, float, string, list, dynamic, MbsHeader, MbsTypeInfo, MbsFieldInfo.
  static const std::vector<const MbsType*>& basicTypes();

  const std::vector<const MbsType*>& getTypes() const { return types; }
  // The type with that code, or null for a code outside the list.
  const MbsType* getType(int32_t code) const;
  // The code of a type of this set; 0 (boolean's) for a type it does not hold.
  int32_t getTypecode(const MbsType* type) const;

 protected:
  // A schema's subclass calls this once, at the end of its constructor: it runs the subclass's
  // addTypes and numbers every type. (A C++ base constructor cannot reach the subclass's hook.)
  void registerTypes();

  std::vector<const MbsType*> types;

 private:
  void numberTypes();
  std::unordered_map<const MbsType*, int32_t> typecodes;
};

}  // namespace mbs
