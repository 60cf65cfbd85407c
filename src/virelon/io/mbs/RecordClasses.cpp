/*
 * Turns the schema's type descriptors into script classes, and wraps views, list cursors and
 * readers as objects those classes answer for. The class table is built once, on first use, and
 * its lambdas hold pointers to the type and field descriptors, so one set of generic read and
 * write functions serves all the record types. A call by name goes from the object's classInfo to
 * such a lambda, which takes the view from the object and works at the view's current address.
 * Record, cursor and reader objects made from another one hand on its keep pointer, since they
 * refer to the reader without owning it.
 */
#include "virelon/io/mbs/RecordClasses.h"

#include <cctype>
#include <deque>
#include <unordered_map>

#include "core/ScriptError.h"
#include "mbs/MbsError.h"
#include "mbs/core/MbsType.h"
#include "mbs/io/MbsDynamicHelper.h"
#include "virelon/io/mbs/RecordWalker.h"
#include "virelon/io/mbs/Records.h"
#include "virelon/io/mbs/Typedefs.h"

namespace virelon::io::mbs {
namespace {

using core::Value;

// The cast is unchecked. It holds because the lambdas that use it are added to record classes,
// whose factories make RecordObjects.
RecordObject& recordSelf(core::Object& o) { return static_cast<RecordObject&>(o); }

// Joins the prefix and the field name, then raises the first letter of the field: "get" and
// "layers" give "getLayers". The letter to change sits at index prefix.size(), here 3.
std::string recordAccessorName(std::string_view prefix, const std::string& field) {
  std::string name(prefix);
  name += field;
  // The cast to unsigned char is needed because std::toupper is undefined for negative char
  // values.
  name[prefix.size()] = char(std::toupper(static_cast<unsigned char>(name[prefix.size()])));
  return name;
}

// "MBS_" and the class name without its "Mbs" in upper snake case: MbsAnimShape gives MBS_ANIM_SHAPE.
std::string typeConstantName(std::string_view className) {
  std::string out = "MBS";
  // Starting at 3 skips "Mbs", and the first capital after it brings the underscore that follows
  // "MBS". Each capital gets its own underscore, so a run such as "AB" becomes "_A_B", while
  // digits are added without one.
  for (size_t i = 3; i < className.size(); ++i) {
    const char c = className[i];
    if (std::isupper(static_cast<unsigned char>(c))) out += '_';
    out += char(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

// The reader's refusals reach scripts as thrown texts.
template <class F>
Value passRecordRefusal(F&& action) {
  // Just MbsError is translated. A ScriptError thrown inside the action, for instance by view() on
  // an object without a reader, passes through unchanged. The action's own result is dropped, and
  // success answers an empty Value.
  try {
    action();
  } catch (const ::mbs::MbsError& e) {
    throw core::ScriptError(e.what());
  }
  return Value();
}

// Also serves as the setter of the "_" members and of a record's "data", so the name passed in
// must read well inside this sentence.
[[noreturn]] void refuseStaticStore(const std::string& name) {
  throw core::ScriptError("The schema's " + name + " is fixed when the program is built");
}

// ---- the value classes: reader, list cursor, type and field descriptor ----------------------

const core::ClassInfo& readerClass() {
  // The reader's class adds no methods of its own: scripts receive a reader and hand it back to a
  // record's creation or to a list factory.
  static const core::ClassInfo info("mbs.io.MbsReader", &core::Object::staticClassInfo());
  return info;
}

// Holds the descriptor by plain pointer, so the descriptor must outlive the wrapper. Wrappers are
// made afresh on each request, so two objects for one type are different objects around the same
// pointer.
class TypeObject final : public core::Object {
 public:
  explicit TypeObject(const ::mbs::MbsType* type) : type_(type) {}
  const core::ClassInfo& classInfo() const override;
  std::string toString() const override { return std::string(type_->getName()); }
  const ::mbs::MbsType* type() const { return type_; }

 private:
  const ::mbs::MbsType* type_;
};

const core::ClassInfo& TypeObject::classInfo() const {
  // Basic types such as MbsTypes::INTEGER are shown under this class too, because a field's
  // getType wraps whatever type the field has.
  static const core::ClassInfo info =
      core::ClassBuilder<TypeObject>("mbs.core.ComposedType")
          .method("getName", [](TypeObject& t, std::span<const Value>) { return std::string(t.type()->getName()); })
          .method("getSize", [](TypeObject& t, std::span<const Value>) { return t.type()->getSize(); })
          .build();
  return info;
}

// Like TypeObject, a non-owning wrapper: the field belongs to its composed type, which has to stay
// in place. Its getAddress answers the field's position relative to the record, not a position in
// the data.
class FieldObject final : public core::Object {
 public:
  explicit FieldObject(const ::mbs::MbsField* field) : field_(field) {}
  const core::ClassInfo& classInfo() const override;
  std::string toString() const override { return field_->getName(); }
  const ::mbs::MbsField* field() const { return field_; }

 private:
  const ::mbs::MbsField* field_;
};

const core::ClassInfo& FieldObject::classInfo() const {
  static const core::ClassInfo info =
      core::ClassBuilder<FieldObject>("mbs.core.MbsField")
          .method("getName", [](FieldObject& f, std::span<const Value>) { return f.field()->getName(); })
          .method("getAddress", [](FieldObject& f, std::span<const Value>) { return f.field()->getAddress(); })
          .method("getType",
                  [](FieldObject& f, std::span<const Value>) {
                    return Value(std::static_pointer_cast<core::Object>(std::make_shared<TypeObject>(f.field()->getType())));
                  })
          .build();
  return info;
}

// The parameter type converts a pointer to a derived class into one to core::Object before the
// Value is made.
Value objectValue(std::shared_ptr<core::Object> o) { return Value(std::move(o)); }

Value readerValue(::mbs::MbsIO& io, const std::shared_ptr<const void>& keep) {
  return objectValue(std::make_shared<ReaderObject>(io, keep));
}

// A view or cursor of the data as a value: a record of this schema as a record object, a list
// cursor as a cursor object; `owner` keeps alive the object it belongs to.
Value dataValue(const std::shared_ptr<::mbs::MbsObject>& object, const std::shared_ptr<const void>& keep) {
  if (!object) return Value();
  // The cursor test comes first because a list also arrives here as an MbsObject. The cursor
  // object stores a plain pointer, so the shared pointer is passed along as its owner; without it
  // the list could be freed while a script still holds it.
  if (auto* cursor = dynamic_cast<::mbs::MbsListBase*>(object.get())) {
    return objectValue(std::make_shared<ListCursorObject>(*cursor, object, keep));
  }
  // A view whose type has no entry in the class table becomes an empty Value instead of an object
  // with a wrong class.
  if (recordClassOf(object->getMbsType()) == nullptr) return Value();
  return objectValue(std::make_shared<RecordObject>(object, keep));
}

Value dynamicValue(const ::mbs::MbsDynamic& d, const std::shared_ptr<const void>& keep) {
  // Visits whichever alternative the dynamic holds: an empty one gives an empty Value, an object
  // goes through dataValue to be wrapped with its keep pointer, and the rest convert directly.
  return std::visit(
      [&keep](const auto& v) -> Value {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return Value();
        } else if constexpr (std::is_same_v<T, std::shared_ptr<::mbs::MbsObject>>) {
          return dataValue(v, keep);
        } else {
          return Value(v);
        }
      },
      d);
}

// Runs `read` on the cursor as its concrete kind C. The class of a cursor object already matches
// its kind, so the cast fails just when a method of one list class is applied to a cursor of
// another; that ends in a thrown text instead of a null dereference.
template <class C, class F>
Value readWith(ListCursorObject& l, F read) {
  auto* cursor = dynamic_cast<C*>(&l.cursor());
  if (cursor == nullptr) throw core::ScriptError("This list holds no such elements");
  return read(*cursor);
}

const core::ClassInfo& cursorRoot() {
  // The setter of "length" is empty on purpose of the property's shape: an assignment is accepted
  // and leaves the list as it was.
  static const core::ClassInfo info =
      core::ClassBuilder<ListCursorObject>("mbs.io.MbsListBase")
          .property(
              "length", [](const ListCursorObject& l) { return l.cursor().length(); }, [](ListCursorObject&, int32_t) {})
          .method("getAddress", [](ListCursorObject& l, std::span<const Value>) { return l.cursor().getAddress(); })
          .method("setAddress",
                  [](ListCursorObject& l, std::span<const Value> args) {
                    // Called without an argument, it moves the cursor to address 0.
                    l.cursor().setAddress(args.empty() ? 0 : core::ValueCodec<int32_t>::fromValue(args[0]));
                  })
          .build();
  return info;
}

// Picks the script class from the cursor's concrete kind. The six classes are built together on
// the first call and share cursorRoot as base, so length and address work on all of them.
const core::ClassInfo& cursorClassOf(const ::mbs::MbsListBase& cursor) {
  static const core::ClassInfo records =
      core::ClassBuilder<ListCursorObject>("mbs.io.MbsList", &cursorRoot())
          .method("getNextObject",
                  [](ListCursorObject& l, std::span<const Value>) {
                    return readWith<::mbs::MbsList>(l, [&l](::mbs::MbsList& c) {
                      // The call moves the cursor on and its result is left unused: the record
                      // object needs shared ownership of the view, which sharedObject gives.
                      c.getNextObject();
                      return dataValue(c.sharedObject(), l.keep());
                    });
                  })
          .build();
  static const core::ClassInfo ints = core::ClassBuilder<ListCursorObject>("mbs.io.MbsIntList", &cursorRoot())
                                          .method("readInt",
                                                  [](ListCursorObject& l, std::span<const Value>) {
                                                    return readWith<::mbs::MbsIntList>(
                                                        l, [](::mbs::MbsIntList& c) { return Value(c.readInt()); });
                                                  })
                                          .build();
  static const core::ClassInfo floats = core::ClassBuilder<ListCursorObject>("mbs.io.MbsFloatList", &cursorRoot())
                                            .method("readFloat",
                                                    [](ListCursorObject& l, std::span<const Value>) {
                                                      return readWith<::mbs::MbsFloatList>(
                                                          l, [](::mbs::MbsFloatList& c) { return Value(c.readFloat()); });
                                                    })
                                            .build();
  static const core::ClassInfo bools = core::ClassBuilder<ListCursorObject>("mbs.io.MbsBoolList", &cursorRoot())
                                           .method("readBool",
                                                   [](ListCursorObject& l, std::span<const Value>) {
                                                     return readWith<::mbs::MbsBoolList>(
                                                         l, [](::mbs::MbsBoolList& c) { return Value(c.readBool()); });
                                                   })
                                           .build();
  static const core::ClassInfo strings =
      core::ClassBuilder<ListCursorObject>("mbs.io.MbsStringList", &cursorRoot())
          .method("readString",
                  [](ListCursorObject& l, std::span<const Value>) {
                    return readWith<::mbs::MbsStringList>(
                        l, [](::mbs::MbsStringList& c) { return Value(std::string(c.readString())); });
                  })
          .build();
  static const core::ClassInfo dynamics =
      core::ClassBuilder<ListCursorObject>("mbs.io.MbsDynamicList", &cursorRoot())
          .method("readObject",
                  [](ListCursorObject& l, std::span<const Value>) {
                    return readWith<::mbs::MbsDynamicList>(
                        l, [&l](::mbs::MbsDynamicList& c) { return dynamicValue(c.readObject(), l.keep()); });
                  })
          .build();
  // A further list kind needs both a class above and a test here. A cursor that matches none falls
  // back to the root class and offers just its length and address.
  if (dynamic_cast<const ::mbs::MbsList*>(&cursor)) return records;
  if (dynamic_cast<const ::mbs::MbsIntList*>(&cursor)) return ints;
  if (dynamic_cast<const ::mbs::MbsFloatList*>(&cursor)) return floats;
  if (dynamic_cast<const ::mbs::MbsBoolList*>(&cursor)) return bools;
  if (dynamic_cast<const ::mbs::MbsStringList*>(&cursor)) return strings;
  if (dynamic_cast<const ::mbs::MbsDynamicList*>(&cursor)) return dynamics;
  return cursorRoot();
}

// ---- the fields of a record object ------------------------------------------------------------

// Finds the view's own member for a list or embedded-record field by running the view's getters
// (Records.h, walkRecord): the member comes back pointed at the stored list or record.
class MemberFinder final : public RecordWalker {
 public:
  // The name is kept as a string_view, so the string behind it must outlive the finder.
  explicit MemberFinder(std::string_view name) : name_(name) {}
  void field(std::string_view, bool) override {}
  void field(std::string_view, int32_t) override {}
  void field(std::string_view, double) override {}
  void field(std::string_view, std::string_view) override {}
  void field(std::string_view, const ::mbs::MbsDynamic&) override {}
  void list(std::string_view name, ::mbs::MbsListBase& cursor) override {
    // The walk isn't cut short on a match, so if a name came up twice the last one would be kept.
    if (name == name_) list_ = &cursor;
  }
  void embedded(std::string_view name, ::mbs::MbsObject& record) override {
    if (name == name_) record_ = &record;
  }
  ::mbs::MbsListBase* list_ = nullptr;
  ::mbs::MbsObject* record_ = nullptr;

 private:
  std::string_view name_;
};

// The result refers to a member inside the view, not to a copy. Two calls for one field therefore
// give two script objects over the same member, and reading again after the record has moved also
// moves the objects handed out earlier.
Value memberOf(const RecordObject& self, const ::mbs::MbsField& field) {
  const std::shared_ptr<::mbs::MbsObject>& view = self.viewPtr();
  if (!view) self.view();  // throws the text of an object without a reader
  MemberFinder finder(field.getName());
  walkRecord(*view, finder);
  // The parent view is the owner here, because the cursor is a part of it and has no shared
  // pointer of its own.
  if (finder.list_ != nullptr) return objectValue(std::make_shared<ListCursorObject>(*finder.list_, view, self.keep()));
  if (finder.record_ != nullptr) {
    // The member view lives as long as the view that owns it.
    return objectValue(std::make_shared<RecordObject>(std::shared_ptr<::mbs::MbsObject>(view, finder.record_), self.keep()));
  }
  // Reached when the walk reported no list or record under the field's name.
  return Value();
}

// Tells fields that are reached through a member of the view from those read straight at an
// offset. The basic types are single descriptors, so comparing addresses is enough; composed types
// are many and are recognised by their class.
bool hasMember(const ::mbs::MbsField& field) {
  return field.getType() == &::mbs::MbsTypes::LIST || dynamic_cast<const ::mbs::ComposedType*>(field.getType()) != nullptr;
}

Value readStoredField(const RecordObject& self, const ::mbs::MbsField& field) {
  const ::mbs::MbsType* type = field.getType();
  // Has to come before the reads below: a list or record field would otherwise fall through to the
  // dynamic read at the end.
  if (hasMember(field)) return memberOf(self, field);
  ::mbs::MbsObject& view = self.view();
  ::mbs::MbsIO& io = view.getMbs();
  // The field's address counts from the start of the record, so it is combined with the view's
  // address at each call. After setAddress the same record object thus reads its fields from the
  // new place.
  const int32_t at = ::mbs::offsetAddress(view.getAddress(), field.getAddress());
  if (type == &::mbs::MbsTypes::BOOLEAN) return Value(io.readBool(at));
  if (type == &::mbs::MbsTypes::INTEGER) return Value(io.readInt(at));
  if (type == &::mbs::MbsTypes::FLOAT) return Value(io.readFloat(at));
  if (type == &::mbs::MbsTypes::STRING) return Value(std::string(io.readString(at)));
  // There is no test for DYNAMIC: whatever type is left at this point is read as a dynamic value.
  return dynamicValue(::mbs::MbsDynamicHelper::readDynamic(io, at), self.keep());
}

// Converts the value to the field's type and passes it to the reader's write call. The type
// pointers differ from each other, so at most one branch runs; lists and embedded records match
// none, and buildRecordClass gives them no setter.
void writeStoredField(RecordObject& self, const ::mbs::MbsField& field, const Value& value) {
  ::mbs::MbsObject& view = self.view();
  ::mbs::MbsIO& io = view.getMbs();
  const int32_t at = ::mbs::offsetAddress(view.getAddress(), field.getAddress());
  const ::mbs::MbsType* type = field.getType();
  // The conversion is evaluated as an argument, so it takes place before the reader gets to refuse
  // the write.
  passRecordRefusal([&] {
    if (type == &::mbs::MbsTypes::BOOLEAN) io.writeBool(at, core::ValueCodec<bool>::fromValue(value));
    if (type == &::mbs::MbsTypes::INTEGER) io.writeInt(at, core::ValueCodec<int32_t>::fromValue(value));
    if (type == &::mbs::MbsTypes::FLOAT) io.writeFloat(at, core::ValueCodec<double>::fromValue(value));
    if (type == &::mbs::MbsTypes::STRING) io.writeString(at, core::ValueCodec<std::string>::fromValue(value));
    if (type == &::mbs::MbsTypes::DYNAMIC) {
      ::mbs::MbsDynamic d;
      // isInt is asked before isNumber so that an int value goes in as an int and not as a float.
      // A value of another kind, such as an object, leaves d as it was default-constructed.
      if (value.isBool()) d = value.asBool();
      else if (value.isInt()) d = value.asInt();
      else if (value.isNumber()) d = value.asFloat();
      else if (value.isString()) d = value.asString();
      ::mbs::MbsDynamicHelper::writeDynamic(io, at, d);
    }
  });
}

// The root every record class derives from: the view's reader, position and type.
const core::ClassInfo& recordRootClass() {
  // All members go through view(), so on an object without a reader they throw its text. Setting
  // "address" moves the view itself, which changes what the field getters of this object read
  // next.
  static const core::ClassInfo info =
      core::ClassBuilder<RecordObject>("mbs.core.MbsObject")
          .property(
              "data", [](const RecordObject& r) { return readerValue(r.view().getMbs(), r.keep()); },
              [](RecordObject&, Value) { refuseStaticStore("reader of a record"); })
          .property(
              "address", [](const RecordObject& r) { return r.view().getAddress(); },
              [](RecordObject& r, int32_t a) { r.view().setAddress(a); })
          .method("getMbs", [](RecordObject& r, std::span<const Value>) { return readerValue(r.view().getMbs(), r.keep()); })
          .method("getAddress", [](RecordObject& r, std::span<const Value>) { return r.view().getAddress(); })
          .method("setAddress",
                  [](RecordObject& r, std::span<const Value> args) {
                    r.view().setAddress(args.empty() ? 0 : core::ValueCodec<int32_t>::fromValue(args[0]));
                  })
          .method("getMbsType",
                  [](RecordObject& r, std::span<const Value>) { return std::string(r.view().getMbsType().getName()); })
          .build();
  return info;
}

// Pointers to the elements of `classes` are held by byType, by subclasses as their base and by the
// factories, so no element may be removed or replaced. Appending to a deque leaves the others in
// place, and so does moving the whole deque out of the builder. The map's keys are descriptor
// addresses, not names.
struct RecordClassTable {
  std::deque<core::ClassInfo> classes;  // stable addresses
  std::unordered_map<const ::mbs::MbsType*, const core::ClassInfo*> byType;
};

// A record object made from an argument list: a new view of `type` on the reader given first;
// without a reader, an object that has none.
std::shared_ptr<core::Object> makeRecord(const ::mbs::ComposedType& type, const core::ClassInfo* record,
                                         std::span<const Value> args) {
  const auto reader = args.empty() ? nullptr : args[0].objectAs<ReaderObject>();
  // The class pointer stands in for the missing view, so the object can still name its class.
  if (!reader) return std::make_shared<RecordObject>(record);
  // The new object takes over the reader's keep pointer, so it may outlive the ReaderObject it was
  // made from.
  return std::make_shared<RecordObject>(type.createInstance(reader->io()), reader->keep());
}

// Fills one class from its descriptor. The lambdas capture `type` by reference and `info` by
// address and run long after this function returns, so both must stay where they are for as long
// as the class is used.
void buildRecordClass(core::ClassInfo& info, const ::mbs::ComposedType& type) {
  const core::ClassInfo* self = &info;
  const std::string className(type.getName());
  info.setFactory([&type, self](std::span<const Value> args) { return makeRecord(type, self, args); });
  info.setEmptyFactory(
      [self](std::span<const Value>) -> std::shared_ptr<core::Object> { return std::make_shared<RecordObject>(self); });

  // Statics: the descriptors, the type constant, the type's builder and the list factory.
  for (const auto& owned : type.getFields()) {
    // The plain pointer is captured, not the loop's `owned`, which is a reference to the owning
    // pointer inside the type's list.
    const ::mbs::MbsField* field = owned.get();
    info.addStatic({field->getName(),
                    [field] { return objectValue(std::make_shared<FieldObject>(field)); },
                    [name = field->getName()](const Value&) { refuseStaticStore(name); }});
  }
  const std::string constant = typeConstantName(className);
  info.addStatic({constant, [&type] { return objectValue(std::make_shared<TypeObject>(&type)); },
                  [constant](const Value&) { refuseStaticStore(constant); }});
  // Building every type is the type set's first request; later calls change nothing.
  info.addStatic({"initializeType", [] {
                    // Reading the static answers a function value; the type set is requested when
                    // that function is called.
                    return Value::function([](std::span<const Value>) {
                      Typedefs::get();
                      return Value();
                    });
                  },
                  {}});
  // For a class named MbsAnimShape the static is "new_MbsAnimShape_list". Unlike a record's
  // creation, which accepts a missing reader, this one throws without it.
  info.addStatic({"new_" + className + "_list", [&type] {
                    return Value::function([&type](std::span<const Value> args) -> Value {
                      const auto reader = args.empty() ? nullptr : args[0].objectAs<ReaderObject>();
                      if (!reader) throw core::ScriptError("A list needs a reader");
                      auto cursor =
                          std::make_shared<::mbs::MbsList>(reader->io(), &type, type.createInstance(reader->io()));
                      // The cursor is its own owner: the object holds both the plain pointer to it
                      // and the shared pointer that keeps it alive.
                      return objectValue(std::make_shared<ListCursorObject>(*cursor, cursor, reader->keep()));
                    });
                  },
                  {}});

  // Instance members: getMbsType, the members, allocateNew, then each field's accessors.
  std::vector<std::string> names{"getMbsType"};
  for (const auto& owned : type.getFields()) {
    const ::mbs::MbsField* field = owned.get();
    if (!hasMember(*field)) continue;
    names.push_back("_" + field->getName());
    info.addField({"_" + field->getName(),
                   [field](const core::Object& o) { return memberOf(static_cast<const RecordObject&>(o), *field); },
                   [name = "_" + field->getName()](core::Object&, const Value&) { refuseStaticStore(name); }});
  }
  names.emplace_back("allocateNew");
  info.addMethod({"allocateNew", [](core::Object& o, std::span<const Value>) {
                    RecordObject& r = recordSelf(o);
                    // view() is called inside the wrapper, so a missing reader and a refused
                    // allocation both reach the script as a ScriptError.
                    return passRecordRefusal([&] { r.view().getMbs().allocate(r.view().getMbsType().getSize()); });
                  }});
  // The accessors depend on the field's type. A list "layers" gets getLayers and createLayers, an
  // embedded record gets just its getter, and any other field, say "width", gets getWidth and
  // setWidth.
  for (const auto& owned : type.getFields()) {
    const ::mbs::MbsField* field = owned.get();
    names.push_back(recordAccessorName("get", field->getName()));
    // names.back() is the name pushed on the line before, so the push has to come first. The
    // method keeps its own copy, which later growth of the vector doesn't touch.
    info.addMethod({names.back(), [field](core::Object& o, std::span<const Value>) {
                      return readStoredField(recordSelf(o), *field);
                    }});
    if (field->getType() == &::mbs::MbsTypes::LIST) {
      names.push_back(recordAccessorName("create", field->getName()));
      info.addMethod({names.back(), [](core::Object& o, std::span<const Value>) -> Value {
                        // Called for its check alone: an object without a reader reports that
                        // first, before the text about allocating.
                        recordSelf(o).view();
                        throw core::ScriptError("Can't allocate new objects when reading");
                      }});
    } else if (dynamic_cast<const ::mbs::ComposedType*>(field->getType()) == nullptr) {
      names.push_back(recordAccessorName("set", field->getName()));
      info.addMethod({names.back(), [field](core::Object& o, std::span<const Value> args) {
                        // A call without an argument goes on with an empty Value, which is then
                        // converted like any other.
                        writeStoredField(recordSelf(o), *field, args.empty() ? Value() : args[0]);
                        return Value();
                      }});
    }
  }
  info.setMemberNames(std::move(names));
}

const RecordClassTable& recordClasses() {
  // As a function-local static, the table is built once even if several threads ask at the same
  // time. The build must not call recordClasses or recordClassOf itself, since re-entering the
  // initialisation is undefined; the lambdas that do so run later.
  static const RecordClassTable table = [] {
    RecordClassTable t;
    std::vector<const ::mbs::MbsType*> types;
    appendRecordTypes(types);
    // Parents come before their subtypes in code order, so each base is built when needed.
    for (const ::mbs::MbsType* type : types) {
      const auto* composed = dynamic_cast<const ::mbs::ComposedType*>(type);
      if (composed == nullptr) continue;
      const core::ClassInfo* base = &recordRootClass();
      if (const ::mbs::ComposedType* parent = composed->getParent()) {
        const auto it = t.byType.find(parent);
        // A parent that isn't in the table leaves the root as base, so the order of
        // appendRecordTypes matters: a subtype listed before its parent would lose the parent's
        // members without an error.
        if (it != t.byType.end()) base = it->second;
      }
      core::ClassInfo& info = t.classes.emplace_back(std::string(registryNameOf(*composed)), base);
      buildRecordClass(info, *composed);
      t.byType[type] = &info;
    }
    return t;
  }();
  return table;
}

// The type set as a value: its one instance is the program's.
class TypedefsObject final : public core::Object {
 public:
  const core::ClassInfo& classInfo() const override;
  std::string toString() const override { return "Typedefs"; }
};

// The type set is requested first so that it exists before a script holds the object. The shared
// instance makes repeated requests answer the same object.
Value typedefsValue() {
  Typedefs::get();
  static const std::shared_ptr<TypedefsObject> instance = std::make_shared<TypedefsObject>();
  return objectValue(instance);
}

const core::ClassInfo& typedefsClass() {
  static const core::ClassInfo info = [] {
    core::ClassInfo c("virelon.io.mbs.Typedefs");
    c.addMethod({"getHash", [](core::Object&, std::span<const Value>) { return Value(Typedefs::get().getHash()); }});
    // The set is built once, by its first request; adding its types again would renumber them.
    c.addMethod({"addTypes", [](core::Object&, std::span<const Value>) -> Value {
                   throw core::ScriptError("The schema's types are added once, when the type set is built");
                 }});
    // "instance" answers the object itself, while "get" answers a function that has to be called;
    // both lead to typedefsValue.
    c.addStatic({"instance", [] { return typedefsValue(); }, [](const Value&) { refuseStaticStore("instance"); }});
    c.addStatic({"get", [] { return Value::function([](std::span<const Value>) { return typedefsValue(); }); }, {}});
    c.setMemberNames({"addTypes", "getHash"});
    return c;
  }();
  return info;
}

const core::ClassInfo& TypedefsObject::classInfo() const { return typedefsClass(); }

}  // namespace

const core::ClassInfo& ReaderObject::classInfo() const { return readerClass(); }

// Looked up from the cursor's kind at each call; nothing is stored in the object.
const core::ClassInfo& ListCursorObject::classInfo() const { return cursorClassOf(*cursor_); }

std::string ListCursorObject::toString() const {
  // Keeps what follows the last dot: in "mbs.io.MbsIntList" that dot is at index 6, so the text
  // starts at 7. For a name without a dot, rfind gives npos, adding 1 wraps to 0 and the whole
  // name is kept.
  const std::string& name = classInfo().name();
  return name.substr(name.rfind('.') + 1);
}

::mbs::MbsObject& RecordObject::view() const {
  // toString can be used here because, without a view, it takes the name from classInfo and
  // doesn't come back to view().
  if (!view_) throw core::ScriptError("This " + toString() + " has no reader");
  return *view_;
}

// With a view, the view's own type decides, so a view of a subtype answers the subtype's members.
// Without one, the class given at construction is used, and the root stands in when either way
// yields no class.
const core::ClassInfo& RecordObject::classInfo() const {
  if (!view_) return record_ != nullptr ? *record_ : recordRootClass();
  const core::ClassInfo* info = recordClassOf(view_->getMbsType());
  return info != nullptr ? *info : recordRootClass();
}

std::string RecordObject::toString() const {
  if (view_) return std::string(view_->getMbsType().getName());
  const std::string& name = classInfo().name();
  return name.substr(name.rfind('.') + 1);
}

// The lookup goes by the descriptor's address, so it finds a type just when it is the very object
// listed by appendRecordTypes. The first call builds the whole table.
const core::ClassInfo* recordClassOf(const ::mbs::MbsType& type) {
  const RecordClassTable& t = recordClasses();
  const auto it = t.byType.find(&type);
  return it != t.byType.end() ? it->second : nullptr;
}

// Adds the root first and then the table in build order, so a base precedes the classes derived
// from it. The classes are function-local statics or elements of one, so the references passed
// stay valid until the program shuts down.
void registerRecordClasses(core::ClassRegistry& registry) {
  registry.add(recordRootClass());
  for (const core::ClassInfo& info : recordClasses().classes) registry.add(info);
  registry.add(typedefsClass());
}

}  // namespace virelon::io::mbs
