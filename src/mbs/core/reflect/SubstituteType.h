#pragma once
// Record types and fields rebuilt from a file's stored type table, for reading files written
// with another arrangement of types. Names are resolved to types only once the whole table is in.
#include <string>
#include <unordered_map>
#include <vector>

#include "mbs/core/MbsType.h"

namespace mbs {

class SubstituteField : public MbsField {
 public:
  SubstituteField(std::string name, std::string typeName, int32_t address)
      : MbsField(std::move(name), nullptr, address), typeName_(std::move(typeName)) {}

  const std::string& getTypeName() const { return typeName_; }
  void resolve(const MbsType* type) { type_ = type; }
  // "MbsField [name=<name>, typeName=<typeName>, address=<address>]"
  std::string toString() const;

 private:
  std::string typeName_;
};

struct StoredField {
  std::string name;
  std::string typeName;
  int32_t address = 0;
};

// A substitute type has the stored size (not recomputed from its fields) and no instantiator,
// so records of it cannot be created.
class SubstituteType : public ComposedType {
 public:
  SubstituteType(std::string name, std::string parentName, const std::vector<StoredField>& fields, int32_t size);

  const std::string& getParentName() const { return parentName_; }
  // The parent becomes the entry named parentName when that is a record type, else null; each
  // field's type becomes the entry named by its type name (null when absent).
  void mapTypes(const std::unordered_map<std::string, const MbsType*>& typeMap);

 private:
  std::string parentName_;
};

}  // namespace mbs
