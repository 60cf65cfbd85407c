#pragma once
// Run-time descriptions of the values in a data image: the six basic types, record types
// (ComposedType) with their field descriptors (MbsField), and the layout rule that gives every
// field its byte offset. Types are compared by identity; each exists once per program.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mbs {

class MbsIO;
class MbsObject;
class MbsList;

class MbsType {
 public:
  // constexpr so that the basic types are constant-initialised: they are usable from any
  // translation unit at any time, with no static-initialisation order to get wrong.
  constexpr MbsType(std::string_view name, int32_t size) : name_(name), size_(size) {}
  MbsType(const MbsType&) = delete;
  MbsType& operator=(const MbsType&) = delete;
  virtual ~MbsType() = default;

  std::string_view getName() const { return name_; }
  int32_t getSize() const { return size_; }

  // A new record object of this type on `data`, at address 0. Basic types refuse with
  // "Can't create an instance of type <name>".
  virtual std::shared_ptr<MbsObject> createInstance(MbsIO& data) const;

  // "MbsType [name=<name>]"
  std::string toString() const;

 protected:
  std::string_view name_;
  int32_t size_;
};

class MbsType;

// A field of a record type: name, type and byte offset from the start of the record.
class MbsField {
 public:
  MbsField(std::string name, const MbsType* type, int32_t address)
      : name_(std::move(name)), type_(type), address_(address) {}
  virtual ~MbsField() = default;

  const std::string& getName() const { return name_; }
  const MbsType* getType() const { return type_; }
  int32_t getAddress() const { return address_; }

  // Used only when a file's stored type information moves a compiled field.
  void setAddress(int32_t address) { address_ = address; }

 protected:
  std::string name_;
  const MbsType* type_;
  int32_t address_;
};

// A record type. Built once, field by field: each field starts at the running size, which then
// grows by the field type's size; a subtype starts at its parent's size. No alignment, no padding.
class ComposedType : public MbsType {
 public:
  using Instantiator = std::shared_ptr<MbsObject> (*)(MbsIO& data);

  explicit ComposedType(std::string name);

  // Must come before the first createField: it resets the running size to the parent's size.
  void inherit(const ComposedType& parent);
  MbsField* createField(std::string name, const MbsType& type);
  void setInstantiator(Instantiator instantiator) { instantiator_ = instantiator; }

  std::shared_ptr<MbsObject> createInstance(MbsIO& data) const override;
  // A cursor over records of this type, with one new record object as its shared element.
  MbsList createList(MbsIO& data) const;

  const ComposedType* getParent() const { return parent_; }
  // This type's own fields in creation order; the parent's are reached through getParent().
  const std::vector<std::unique_ptr<MbsField>>& getFields() const { return fields_; }
  // The own field of that name, or null.
  MbsField* findField(std::string_view name) const;

 protected:
  std::string ownedName_;
  const ComposedType* parent_ = nullptr;
  std::vector<std::unique_ptr<MbsField>> fields_;
  Instantiator instantiator_ = nullptr;
};

// The six basic types, in the order of their type codes 0 to 5.
struct MbsTypes {
  static const MbsType BOOLEAN;  // 1 byte, non-zero is true
  static const MbsType INTEGER;  // 4 bytes, signed, big-endian
  static const MbsType FLOAT;    // 4 bytes, IEEE single, big-endian
  static const MbsType STRING;   // 4 bytes, index into the string table
  static const MbsType LIST;     // 4 bytes, address of a list block (0: none)
  static const MbsType DYNAMIC;  // 8 bytes, type code then payload

  // The basic type of that name, or null ("boolean", "integer", "float", "string", "list", "dynamic").
  static const MbsType* byName(std::string_view name);
};

}  // namespace mbs
