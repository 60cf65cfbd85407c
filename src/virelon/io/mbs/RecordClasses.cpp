#include "virelon/io/mbs/RecordClasses.h"

#include <cctype>
#include <deque>
#include <unordered_map>

#include "core/ScriptError.h"
#include "mbs/MbsError.h"
#include "mbs/core/MbsType.h"
#include "mbs/io/MbsDynamicHelper.h"
#include "virelon/io/mbs/Records.h"
#include "virelon/io/mbs/Typedefs.h"

namespace virelon::io::mbs {
namespace {

using core::Value;

RecordObject& recordSelf(core::Object& o) { return static_cast<RecordObject&>(o); }

std::string recordAccessorName(std::string_view prefix, const std::string& field) {
  std::string name(prefix);
  name += field;
  name[prefix.size()] = char(std::toupper(static_cast<unsigned char>(name[prefix.size()])));
  return name;
}

// The reader's refusals reach scripts as thrown texts.
template <class F>
Value passRecordRefusal(F&& action) {
  try {
    action();
  } catch (const ::mbs::MbsError& e) {
    throw core::ScriptError(e.what());
  }
  return Value();
}

Value recordValueOf(const std::shared_ptr<::mbs::MbsObject>& view, const RecordObject& owner) {
  if (!view || recordClassOf(view->getMbsType()) == nullptr) return Value();  // a list cursor
  return Value(std::static_pointer_cast<core::Object>(std::make_shared<RecordObject>(view, owner.keep())));
}

Value readStoredField(const RecordObject& self, const ::mbs::MbsField& field) {
  ::mbs::MbsObject& view = self.view();
  ::mbs::MbsIO& io = view.getMbs();
  const int32_t at = ::mbs::offsetAddress(view.getAddress(), field.getAddress());
  const ::mbs::MbsType* type = field.getType();
  if (type == &::mbs::MbsTypes::BOOLEAN) return Value(io.readBool(at));
  if (type == &::mbs::MbsTypes::INTEGER) return Value(io.readInt(at));
  if (type == &::mbs::MbsTypes::FLOAT) return Value(io.readFloat(at));
  if (type == &::mbs::MbsTypes::STRING) return Value(std::string(io.readString(at)));
  if (type == &::mbs::MbsTypes::LIST) return Value();
  if (type == &::mbs::MbsTypes::DYNAMIC) {
    const ::mbs::MbsDynamic d = ::mbs::MbsDynamicHelper::readDynamic(io, at);
    return std::visit(
        [&self](const auto& v) -> Value {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::monostate>) {
            return Value();
          } else if constexpr (std::is_same_v<T, std::shared_ptr<::mbs::MbsObject>>) {
            return recordValueOf(v, self);
          } else {
            return Value(v);
          }
        },
        d);
  }
  // An embedded record: a view of its own type at the field.
  std::shared_ptr<::mbs::MbsObject> embedded = type->createInstance(io);
  embedded->setAddress(at);
  return recordValueOf(embedded, self);
}

void writeStoredField(RecordObject& self, const ::mbs::MbsField& field, const Value& value) {
  ::mbs::MbsObject& view = self.view();
  ::mbs::MbsIO& io = view.getMbs();
  const int32_t at = ::mbs::offsetAddress(view.getAddress(), field.getAddress());
  const ::mbs::MbsType* type = field.getType();
  passRecordRefusal([&] {
    if (type == &::mbs::MbsTypes::BOOLEAN) io.writeBool(at, core::ValueCodec<bool>::fromValue(value));
    if (type == &::mbs::MbsTypes::INTEGER) io.writeInt(at, core::ValueCodec<int32_t>::fromValue(value));
    if (type == &::mbs::MbsTypes::FLOAT) io.writeFloat(at, core::ValueCodec<double>::fromValue(value));
    if (type == &::mbs::MbsTypes::STRING) io.writeString(at, core::ValueCodec<std::string>::fromValue(value));
    if (type == &::mbs::MbsTypes::DYNAMIC) {
      ::mbs::MbsDynamic d;
      if (value.isBool()) d = value.asBool();
      else if (value.isInt()) d = value.asInt();
      else if (value.isNumber()) d = value.asFloat();
      else if (value.isString()) d = value.asString();
      ::mbs::MbsDynamicHelper::writeDynamic(io, at, d);
    }
  });
}

// The root every record class derives from: the view's reader position and type.
const core::ClassInfo& recordRootClass() {
  static const core::ClassInfo info =
      core::ClassBuilder<RecordObject>("mbs.core.MbsObject")
          .property(
              "address", [](const RecordObject& r) { return r.view().getAddress(); },
              [](RecordObject& r, int32_t a) { r.view().setAddress(a); })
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

struct RecordClassTable {
  std::deque<core::ClassInfo> classes;  // stable addresses
  std::unordered_map<const ::mbs::MbsType*, const core::ClassInfo*> byType;
};

core::ClassInfo buildRecordClass(const ::mbs::ComposedType& type, const core::ClassInfo* base) {
  core::ClassInfo info(std::string(registryNameOf(type)), base);
  info.addMethod({"allocateNew", [](core::Object& o, std::span<const Value>) {
                    RecordObject& r = recordSelf(o);
                    return passRecordRefusal([&] { r.view().getMbs().allocate(r.view().getMbsType().getSize()); });
                  }});
  for (const auto& owned : type.getFields()) {
    const ::mbs::MbsField* field = owned.get();
    info.addMethod({recordAccessorName("get", field->getName()), [field](core::Object& o, std::span<const Value>) {
                      return readStoredField(recordSelf(o), *field);
                    }});
    if (field->getType() == &::mbs::MbsTypes::LIST) {
      info.addMethod({recordAccessorName("create", field->getName()), [](core::Object&, std::span<const Value>) -> Value {
                        throw core::ScriptError("Can't allocate new objects when reading");
                      }});
    } else if (dynamic_cast<const ::mbs::ComposedType*>(field->getType()) == nullptr) {
      info.addMethod({recordAccessorName("set", field->getName()), [field](core::Object& o, std::span<const Value> args) {
                        writeStoredField(recordSelf(o), *field, args.empty() ? Value() : args[0]);
                        return Value();
                      }});
    }
  }
  return info;
}

const RecordClassTable& recordClasses() {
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
        if (it != t.byType.end()) base = it->second;
      }
      t.classes.push_back(buildRecordClass(*composed, base));
      t.byType[type] = &t.classes.back();
    }
    return t;
  }();
  return table;
}

const core::ClassInfo& typedefsClass() {
  static const core::ClassInfo info = [] {
    core::ClassInfo c("virelon.io.mbs.Typedefs");
    c.addMethod({"getHash", [](core::Object&, std::span<const Value>) { return Value(Typedefs::get().getHash()); }});
    return c;
  }();
  return info;
}

}  // namespace

const core::ClassInfo& RecordObject::classInfo() const {
  const core::ClassInfo* info = recordClassOf(view_->getMbsType());
  return info != nullptr ? *info : recordRootClass();
}

std::string RecordObject::toString() const { return std::string(view_->getMbsType().getName()); }

const core::ClassInfo* recordClassOf(const ::mbs::MbsType& type) {
  const RecordClassTable& t = recordClasses();
  const auto it = t.byType.find(&type);
  return it != t.byType.end() ? it->second : nullptr;
}

void registerRecordClasses(core::ClassRegistry& registry) {
  registry.add(recordRootClass());
  for (const core::ClassInfo& info : recordClasses().classes) registry.add(info);
  registry.add(typedefsClass());
}

}  // namespace virelon::io::mbs
