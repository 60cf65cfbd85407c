// schema-gen TABLE OUTDIR: turns the game's schema table (src/virelon/io/mbs/Schema.table) into
// the record classes of the data files, written below OUTDIR:
//   virelon/io/mbs/<package path>/<Class>.h   one header per record class
//   virelon/io/mbs/Records.h                  includes them all; declares the type-list hook
//   virelon/io/mbs/Records.cpp                type building, list factories, the type list in
//                                             code order, and the field walk of every record
// A file is rewritten only when its text changes, so an unchanged table rebuilds nothing.
// Exit code 0 on success, 1 with a message on standard error for a bad table or a failed write.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Reads a schema table into Record and Field values, checks them as a whole, and then prints C++
// text from them, with a field's Kind choosing its width, accessors, member object and walker
// call. The order of steps matters: the generators dereference what find() returns and recurse
// through parents and elements without testing, which relies on check() having passed. The order
// of records in the table is kept from parse() through to the generated type list. Nothing is
// written until the whole table has been read and checked.
enum class Kind { Bool, Int, Float, String, Dynamic, IntList, DynamicList, RecordList, Embedded };

// One field line of the table. The line number is kept so that check(), which runs after parsing,
// can still point at the place in the table.
struct Field {
  std::string name;
  Kind kind;
  std::string element;  // RecordList and Embedded: the record class
  int line;
};

// One record with only the fields it declares itself; inherited ones are reached by looking up the
// parent name with find(). The package affects the header path and the registry name, not the C++
// namespace, so class names must be unique across all packages.
struct Record {
  std::string name;
  std::string package;  // "" for the root package, else "scene.layers"
  std::string parent;   // "" when the record has no parent type
  std::vector<Field> fields;
  int line;
};

// Carries faults in the table as well as file errors; main catches it as a std::exception and puts
// the table's path in front of the message.
struct SchemaError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(int line, const std::string& message) {
  throw SchemaError("line " + std::to_string(line) + ": " + message);
}

// Names a field may not take: C++ keywords, and the members every record class already has
// (its own generated statics and locals, and what it inherits from mbs::MbsObject).
const std::set<std::string>& reservedNames() {
  // The match is exact and case-sensitive. A field becomes a static member under its own name, so
  // one called v would be hidden by the setter's parameter v inside fieldAt(v->getAddress()). A
  // new parameter or local in the generated code needs an entry here if it can hide a field in the
  // same way.
  static const std::set<std::string> names = {
      "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case",
      "catch", "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const",
      "consteval", "constexpr", "constinit", "const_cast", "continue", "co_await", "co_return",
      "co_yield", "decltype", "default", "delete", "do", "double", "dynamic_cast", "else", "enum",
      "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if", "inline", "int",
      "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq", "nullptr", "operator", "or",
      "or_eq", "private", "protected", "public", "register", "reinterpret_cast", "requires", "return",
      "short", "signed", "sizeof", "static", "static_assert", "static_cast", "struct", "switch",
      "template", "this", "thread_local", "throw", "true", "try", "typedef", "typeid", "typename",
      "union", "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq",
      // members of every record class
      "data_", "address_", "fieldAt", "allocateRecord", "getMbs", "getAddress", "setAddress",
      "getMbsType", "allocateNew", "initializeType", "typeDescriptor", "REGISTRY_NAME", "composed",
      "data", "length", "v"};
  return names;
}

// Carriage returns are stripped too, so a table with Windows line ends parses the same. A line of
// nothing but blanks gives an empty string.
std::string trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

// The casts to unsigned char are needed because the cctype functions are undefined for negative
// values, which a plain char may hold for bytes above 127.
bool isIdentifier(const std::string& s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Judges the form of a single line only. Whether a named record exists is left to check(), since
// it may be defined further down the table.
Field parseField(const std::vector<std::string>& w, int line) {
  if (w.size() != 2) fail(line, "a field line is '<name> <kind>'");
  // Int is a placeholder: each branch below either sets the kind or fails.
  Field f{w[0], Kind::Int, "", line};
  if (!isIdentifier(f.name)) fail(line, "bad field name '" + f.name + "'");
  if (reservedNames().count(f.name)) fail(line, "field name '" + f.name + "' clashes with C++ or a record member");
  const std::string& k = w[1];
  static const std::map<std::string, Kind> plain = {{"bool", Kind::Bool},       {"int", Kind::Int},
                                                    {"float", Kind::Float},     {"string", Kind::String},
                                                    {"dynamic", Kind::Dynamic}, {"[int]", Kind::IntList},
                                                    {"[dynamic]", Kind::DynamicList}};
  // The built-in names go first, or "[int]" would be taken for a list of a record called int.
  // "[float]" is not among them, so it parses as a record list and is refused later by check() as
  // an unknown record.
  if (auto it = plain.find(k); it != plain.end()) {
    // The element stays empty for these kinds; later steps test that emptiness to tell whether a
    // field refers to a record.
    f.kind = it->second;
  } else if (k.size() > 2 && k.front() == '[' && k.back() == ']') {
    f.kind = Kind::RecordList;
    f.element = k.substr(1, k.size() - 2);
  } else if (k.size() > 2 && k.front() == '<' && k.back() == '>') {
    f.kind = Kind::Embedded;
    f.element = k.substr(1, k.size() - 2);
  } else {
    fail(line, "unknown field kind '" + k + "'");
  }
  // Catches nested or malformed brackets: "[[MbsA]]" leaves the element "[MbsA]", which is no
  // identifier.
  if (!f.element.empty() && !isIdentifier(f.element)) fail(line, "bad record name '" + f.element + "'");
  return f;
}

// A record line opens a record, and the field lines after it belong to it until the next record
// line. Parsing stops at the first fault by throwing.
std::vector<Record> parse(std::istream& in) {
  std::vector<Record> records;
  std::string raw;
  for (int line = 1; std::getline(in, raw); ++line) {
    // Without a '#', find gives npos and substr keeps the whole line. Skipped lines still advance
    // the counter, so reported numbers match the file.
    const std::string text = trim(raw.substr(0, raw.find('#')));
    if (text.empty()) continue;
    const auto w = words(text);
    // The word record is tested before anything else, so it cannot serve as a field name: "record
    // int" fails as an incomplete record line.
    if (w[0] == "record") {
      if (w.size() < 3 || w.size() > 4) fail(line, "a record line is 'record <Class> <package> [<Parent>]'");
      // A package of "." stands for the root and is stored as an empty string, which the path and
      // name helpers test for.
      Record r{w[1], w[2] == "." ? "" : w[2], w.size() == 4 ? w[3] : "", {}, line};
      // rfind with position 0 is a prefix test. typeConstant() cuts off the first three characters
      // and depends on this prefix.
      if (!isIdentifier(r.name) || r.name.rfind("Mbs", 0) != 0) fail(line, "record names are identifiers starting with Mbs");
      // Dots become blanks so that words() can split the package: "scene.layers" is checked as
      // "scene" and "layers". The root package yields no parts and passes.
      for (const auto& part : words([&] {
             std::string p = r.package;
             std::replace(p.begin(), p.end(), '.', ' ');
             return p;
           }())) {
        if (!isIdentifier(part)) fail(line, "bad package '" + r.package + "'");
      }
      records.push_back(std::move(r));
    } else {
      if (records.empty()) fail(line, "a field before the first record");
      records.back().fields.push_back(parseField(w, line));
    }
  }
  return records;
}

// Returns a pointer into the vector, valid only while the vector is not changed, or null when no
// record has that name.
const Record* find(const std::vector<Record>& records, const std::string& name) {
  for (const auto& r : records) {
    if (r.name == name) return &r;
  }
  return nullptr;
}

// Every name used is defined; a parent comes before its children (so that building in code
// order builds parents first); no field repeats a name along its parent chain; no record embeds
// itself, directly or not (its view would hold a view of itself without end).
void check(const std::vector<Record>& records) {
  std::set<std::string> seen;
  for (const auto& r : records) {
    if (!seen.insert(r.name).second) fail(r.line, "record " + r.name + " defined twice");
    if (!r.parent.empty() && !seen.count(r.parent)) fail(r.line, "parent " + r.parent + " must be defined before " + r.name);
    std::set<std::string> names;
    for (const Record* p = &r; p != nullptr; p = p->parent.empty() ? nullptr : find(records, p->parent)) {
      for (const auto& f : p->fields) {
        if (!names.insert(f.name).second) fail(f.line, "field " + f.name + " repeats a name of " + r.name + "'s chain");
      }
    }
  }
  // A second pass, because a field may name a record defined later in the table; only parents have
  // to come first.
  for (const auto& r : records) {
    for (const auto& f : r.fields) {
      if (!f.element.empty() && find(records, f.element) == nullptr) fail(f.line, "unknown record " + f.element);
    }
  }
  // Member objects are built in constructors: a record whose members (through lists, embedded
  // views and parents) lead back to itself could never be constructed.
  std::map<std::string, int> state;  // 1 visiting, 2 done
  // A depth-first walk over parents and elements. If MbsA lists MbsB and MbsB embeds MbsA, MbsA is
  // met again while still marked 1 and the walk fails. The same guarantee ends the recursion in
  // sizeOf() and keeps the generated headers from including each other in a circle.
  std::function<void(const Record&)> visit = [&](const Record& r) {
    if (state[r.name] == 2) return;
    if (state[r.name] == 1) fail(r.line, "record " + r.name + " holds itself through its members");
    // The mark must be set before going deeper, or a cycle would recurse without end instead of
    // being noticed.
    state[r.name] = 1;
    if (!r.parent.empty()) visit(*find(records, r.parent));
    for (const auto& f : r.fields) {
      if (!f.element.empty()) visit(*find(records, f.element));
    }
    // Marking the record done lets several records share an element without that counting as a
    // cycle, and without walking it again.
    state[r.name] = 2;
  };
  for (const auto& r : records) visit(r);
}

// Needs a non-empty string, which field names are once parsed. A leading underscore stays as it
// is, so _x gives get_x.
std::string upperFirst(std::string s) {
  s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  return s;
}

// MbsCollisionPair -> MBS_COLLISION_PAIR
std::string typeConstant(const std::string& cls) {
  // An underscore goes only before a capital that follows a small letter or a digit, so runs of
  // capitals stay together: MbsURLItem gives MBS_URLITEM, and MbsTile2D gives MBS_TILE2_D.
  const std::string tail = cls.substr(3);
  std::string out = "MBS_";
  for (size_t i = 0; i < tail.size(); ++i) {
    const auto c = static_cast<unsigned char>(tail[i]);
    if (i > 0 && std::isupper(c) && (std::islower(static_cast<unsigned char>(tail[i - 1])) || std::isdigit(static_cast<unsigned char>(tail[i - 1])))) {
      out += '_';
    }
    out += static_cast<char>(std::toupper(c));
  }
  return out;
}

// Ends in a slash unless empty, so callers can append the class name directly: "scene.layers"
// gives "scene/layers/".
std::string packagePath(const Record& r) {
  std::string p = r.package;
  std::replace(p.begin(), p.end(), '.', '/');
  return p.empty() ? "" : p + "/";
}

// Serves both as the path below OUTDIR where the header is written and as the text of the include
// lines that name it, so the two cannot drift apart.
std::string headerOf(const Record& r) { return "virelon/io/mbs/" + packagePath(r) + r.name + ".h"; }

std::string dottedName(const Record& r) {
  return "virelon.io.mbs." + (r.package.empty() ? "" : r.package + ".") + r.name;
}

// Declared ahead because widthOf() and sizeOf() call each other for embedded records.
int sizeOf(const std::vector<Record>& records, const Record& r);

// An embedded record counts with its full size because its bytes lie inside the outer record. A
// list counts 4 whatever its length, since the field stores only the list's address.
int widthOf(const std::vector<Record>& records, const Field& f) {
  switch (f.kind) {
    case Kind::Bool: return 1;
    case Kind::Dynamic: return 8;
    case Kind::Embedded: return sizeOf(records, *find(records, f.element));
    default: return 4;
  }
}

// Adds up widths with no padding: a parent with an int and a bool is 5 bytes, and a child adding a
// dynamic makes 13. The result only appears in a comment of the generated header; the accessors
// take their offsets from the field descriptors at run time.
int sizeOf(const std::vector<Record>& records, const Record& r) {
  int size = r.parent.empty() ? 0 : sizeOf(records, *find(records, r.parent));
  for (const auto& f : r.fields) size += widthOf(records, f);
  return size;
}

// The default is meant for the three list kinds. Embedded would land there too, so recordsSource()
// handles it before calling this.
const char* basicType(Kind k) {
  switch (k) {
    case Kind::Bool: return "::mbs::MbsTypes::BOOLEAN";
    case Kind::Int: return "::mbs::MbsTypes::INTEGER";
    case Kind::Float: return "::mbs::MbsTypes::FLOAT";
    case Kind::String: return "::mbs::MbsTypes::STRING";
    case Kind::Dynamic: return "::mbs::MbsTypes::DYNAMIC";
    default: return "::mbs::MbsTypes::LIST";
  }
}

// An empty result means the field needs no member object and is read straight from storage.
// classHeader() tests for that when it writes the members and the constructor.
std::string memberType(const Field& f) {
  switch (f.kind) {
    case Kind::IntList: return "::mbs::MbsIntList";
    case Kind::DynamicList: return "::mbs::MbsDynamicList";
    case Kind::RecordList: return "::mbs::MbsListOf<" + f.element + ">";
    case Kind::Embedded: return f.element;
    default: return "";
  }
}

// Part of every generated file, so changing this text causes all of them to be rewritten.
const char* kGeneratedNote = "// Generated by schema-gen from src/virelon/io/mbs/Schema.table: change the table, not this file.\n";

// Builds the complete header as a string, which lets writeIfChanged() compare it with the file on
// disk.
std::string classHeader(const std::vector<Record>& records, const Record& r) {
  std::ostringstream o;
  const std::string base = r.parent.empty() ? "::mbs::MbsObject" : r.parent;
  const std::string constant = typeConstant(r.name);
  o << "#pragma once\n" << kGeneratedNote;
  o << "// " << dottedName(r) << ": a view of one stored " << r.name << " record (" << sizeOf(records, r)
    << " bytes" << (r.parent.empty() ? "" : ", after the " + r.parent + " fields") << ").\n";
  o << "#include <cstdint>\n#include <string_view>\n\n";
  o << "#include \"mbs/core/MbsObject.h\"\n#include \"mbs/core/MbsType.h\"\n#include \"mbs/io/MbsDynamic.h\"\n"
       "#include \"mbs/io/MbsDynamicHelper.h\"\n#include \"mbs/io/MbsList.h\"\n";
  // The set drops repeats when several fields use the same record, and its sorted order keeps the
  // text stable. Full headers are needed, not forward declarations, because elements are held as
  // members by value.
  std::set<std::string> includes;
  if (!r.parent.empty()) includes.insert(headerOf(*find(records, r.parent)));
  for (const auto& f : r.fields) {
    if (!f.element.empty()) includes.insert(headerOf(*find(records, f.element)));
  }
  for (const auto& inc : includes) o << "#include \"" << inc << "\"\n";
  o << "\nnamespace virelon::io::mbs {\n\n";
  o << "class " << r.name << " : public " << base << " {\n public:\n";
  o << "  explicit " << r.name << "(::mbs::MbsIO& data);\n\n";
  o << "  static constexpr std::string_view REGISTRY_NAME = \"" << dottedName(r) << "\";\n";
  o << "  static inline ::mbs::ComposedType* " << constant << " = nullptr;\n";
  // These descriptors are null until initializeType() has run. The accessors dereference them
  // without a test, which holds because every constructor runs it first.
  for (const auto& f : r.fields) o << "  static inline ::mbs::MbsField* " << f.name << " = nullptr;\n";
  o << "\n  // Builds the type once (its parent first); later calls change nothing.\n";
  o << "  static void initializeType();\n";
  o << "  static const ::mbs::ComposedType* typeDescriptor() {\n    initializeType();\n    return " << constant
    << ";\n  }\n";
  o << "  // A cursor over a list of " << r.name << " records, read through one shared " << r.name << ".\n";
  o << "  static ::mbs::MbsListOf<" << r.name << "> new_" << r.name << "_list(::mbs::MbsIO& data);\n\n";
  o << "  const ::mbs::ComposedType& getMbsType() const override { return *" << constant << "; }\n";
  // A record without a parent introduces allocateNew as virtual and its descendants override it,
  // so a call through a parent reference runs the version of the object's own class.
  if (r.parent.empty()) {
    o << "  virtual void allocateNew() { allocateRecord(); }\n";
  } else {
    o << "  void allocateNew() override { allocateRecord(); }\n";
  }
  for (const auto& f : r.fields) {
    // A field initSceneID gives getInitSceneID and setInitSceneID. Only list kinds use the create
    // form, in place of a setter.
    const std::string g = "get" + upperFirst(f.name), s = "set" + upperFirst(f.name), c = "create" + upperFirst(f.name);
    // This is text for the generated code, not an offset worked out here, so accessors follow
    // whatever layout the type was built with.
    const std::string at = "fieldAt(" + f.name + "->getAddress())";
    o << "\n";
    switch (f.kind) {
      case Kind::Bool:
        o << "  bool " << g << "() const { return data_->readBool(" << at << "); }\n";
        o << "  void " << s << "(bool v) { data_->writeBool(" << at << ", v); }\n";
        break;
      case Kind::Int:
        o << "  int32_t " << g << "() const { return data_->readInt(" << at << "); }\n";
        o << "  void " << s << "(int32_t v) { data_->writeInt(" << at << ", v); }\n";
        break;
      case Kind::Float:
        o << "  double " << g << "() const { return data_->readFloat(" << at << "); }\n";
        o << "  void " << s << "(double v) { data_->writeFloat(" << at << ", v); }\n";
        break;
      case Kind::String:
        o << "  std::string_view " << g << "() const { return data_->readString(" << at << "); }\n";
        o << "  void " << s << "(std::string_view v) { data_->writeString(" << at << ", v); }\n";
        break;
      case Kind::Dynamic:
        o << "  // Decoded anew on every call: each call makes its own cursors and record objects.\n";
        o << "  ::mbs::MbsDynamic " << g << "() const { return ::mbs::MbsDynamicHelper::readDynamic(*data_, " << at
          << "); }\n";
        o << "  void " << s << "(const ::mbs::MbsDynamic& v) { ::mbs::MbsDynamicHelper::writeDynamic(*data_, " << at
          << ", v); }\n";
        break;
      case Kind::IntList:
      case Kind::DynamicList:
      case Kind::RecordList:
        o << "  // The record's own cursor, re-pointed at the stored list (from its first element).\n";
        // The getter returns a reference to the one cursor kept in the record, so calling it again
        // moves the cursor that earlier callers still hold. Two independent walks over the same
        // list need two record objects.
        o << "  " << memberType(f) << "& " << g << "() {\n    _" << f.name << ".setAddress(data_->readInt(" << at
          << "));\n    return _" << f.name << ";\n  }\n";
        // The list is allocated first because its address, which is what the record's field
        // stores, is not known before that.
        o << "  " << memberType(f) << "& " << c << "(int32_t length) {\n    _" << f.name
          << ".allocateNew(length);\n    data_->writeInt(" << at << ", _" << f.name << ".getAddress());\n    return _"
          << f.name << ";\n  }\n";
        break;
      case Kind::Embedded:
        o << "  // The record's own view, re-pointed at the embedded record.\n";
        // Unlike a list, no address is read from storage: the field's own position is where the
        // embedded record begins. There is no setter; callers change the embedded record through
        // the returned view.
        o << "  " << f.element << "& " << g << "() {\n    _" << f.name << ".setAddress(" << at << ");\n    return _"
          << f.name << ";\n  }\n";
        break;
    }
  }
  bool anyMember = false;
  for (const auto& f : r.fields) anyMember = anyMember || !memberType(f).empty();
  if (anyMember) {
    o << "\n protected:\n";
    // Members are declared in field order and the constructor below initialises them in the same
    // order, which avoids reorder warnings.
    for (const auto& f : r.fields) {
      if (!memberType(f).empty()) o << "  " << memberType(f) << " _" << f.name << ";\n";
    }
  }
  o << "};\n\n";
  o << "inline " << r.name << "::" << r.name << "(::mbs::MbsIO& data)\n    : " << base << "(data)";
  for (const auto& f : r.fields) {
    if (!memberType(f).empty()) o << ",\n      _" << f.name << "(data)";
  }
  // Building the type in the constructor is what makes the descriptors usable by the time any
  // accessor of the object is called.
  o << " {\n  initializeType();\n}\n\n}  // namespace virelon::io::mbs\n";
  return o.str();
}

std::string recordsHeader(const std::vector<Record>& records) {
  std::ostringstream o;
  o << "#pragma once\n" << kGeneratedNote;
  o << "// Every record class of the game's data files, and the hooks over all of them.\n";
  o << "#include <string_view>\n#include <vector>\n\n#include \"mbs/core/MbsType.h\"\n";
  for (const auto& r : records) o << "#include \"" << headerOf(r) << "\"\n";
  o << "\nnamespace virelon::io::mbs {\n\n";
  // A forward declaration is enough since the header only takes the walker by reference;
  // Records.cpp includes the full class.
  o << "class RecordWalker;\n\n";
  // Equals the number of types appendRecordTypes() adds, as both come from the same list of
  // records.
  o << "inline constexpr int kRecordTypeCount = " << records.size() << ";\n\n";
  o << "// Builds every record type and appends them to `types` in type-code order.\n";
  o << "void appendRecordTypes(std::vector<const ::mbs::MbsType*>& types);\n\n";
  o << "// The dotted registry name of a record type of this schema, or \"\" for any other type.\n";
  o << "std::string_view registryNameOf(const ::mbs::MbsType& type);\n\n";
  o << "// Hands every field of `record` to `walker` through the record class's own getters, the\n";
  o << "// parent's fields first. False when `record` is not of a record class of this schema.\n";
  o << "bool walkRecord(::mbs::MbsObject& record, RecordWalker& walker);\n\n";
  o << "}  // namespace virelon::io::mbs\n";
  return o.str();
}

std::string recordsSource(const std::vector<Record>& records) {
  std::ostringstream o;
  o << kGeneratedNote;
  o << "#include \"virelon/io/mbs/Records.h\"\n\n#include <memory>\n\n#include \"virelon/io/mbs/RecordWalker.h\"\n\n";
  o << "namespace virelon::io::mbs {\nnamespace {\n\n";
  o << "template <class T>\nstd::shared_ptr<::mbs::MbsObject> instantiate(::mbs::MbsIO& data) {\n"
       "  return std::make_shared<T>(data);\n}\n\n";
  // One overload per record, in table order. A parent stands before its children in the table, so
  // its overload is already declared when a child calls it.
  for (const auto& r : records) {
    o << "void walkFields(" << r.name << "& r, RecordWalker& w) {\n";
    // The cast picks the parent's overload; without it the function would call itself forever.
    if (!r.parent.empty()) o << "  walkFields(static_cast<" << r.parent << "&>(r), w);\n";
    if (r.fields.empty()) o << "  (void)r;\n  (void)w;\n";
    for (const auto& f : r.fields) {
      const std::string g = "r.get" + upperFirst(f.name) + "()";
      switch (f.kind) {
        case Kind::IntList:
        case Kind::DynamicList:
        case Kind::RecordList: o << "  w.list(\"" << f.name << "\", " << g << ");\n"; break;
        case Kind::Embedded: o << "  w.embedded(\"" << f.name << "\", " << g << ");\n"; break;
        default: o << "  w.field(\"" << f.name << "\", " << g << ");\n"; break;
      }
    }
    o << "}\n\n";
  }
  o << "}  // namespace\n\n";
  for (const auto& r : records) {
    const std::string constant = typeConstant(r.name);
    // The function-local static lives until the program ends, so the pointers kept in the class
    // constants stay valid. The constant is set last, after the fields are created.
    o << "void " << r.name << "::initializeType() {\n  if (" << constant << " != nullptr) return;\n";
    if (!r.parent.empty()) o << "  " << r.parent << "::initializeType();\n";
    o << "  static ::mbs::ComposedType composed(\"" << r.name << "\");\n";
    o << "  composed.setInstantiator(&instantiate<" << r.name << ">);\n";
    // Inheriting comes before the record's own fields are created, so the parent's fields lead the
    // layout, as the header's size comment says.
    if (!r.parent.empty()) o << "  composed.inherit(*" << r.parent << "::" << typeConstant(r.parent) << ");\n";
    for (const auto& f : r.fields) {
      // Calling typeDescriptor() builds the embedded type on demand, so an embedded record may
      // stand later in the table than the record that holds it.
      const std::string type =
          f.kind == Kind::Embedded ? "*" + f.element + "::typeDescriptor()" : std::string(basicType(f.kind));
      o << "  " << f.name << " = composed.createField(\"" << f.name << "\", " << type << ");\n";
    }
    o << "  " << constant << " = &composed;\n}\n\n";
    o << "::mbs::MbsListOf<" << r.name << "> " << r.name << "::new_" << r.name << "_list(::mbs::MbsIO& data) {\n"
      << "  return ::mbs::MbsListOf<" << r.name << ">(data);\n}\n\n";
  }
  o << "void appendRecordTypes(std::vector<const ::mbs::MbsType*>& types) {\n";
  // A type's place in this list follows its record's place in the table, so moving, inserting or
  // removing a record line shifts the codes of those after it.
  for (const auto& r : records) o << "  types.push_back(" << r.name << "::typeDescriptor());\n";
  o << "}\n\n";
  o << "std::string_view registryNameOf(const ::mbs::MbsType& type) {\n";
  // Types are compared by address. The constant of a type not built yet is null and so matches
  // nothing.
  for (const auto& r : records) {
    o << "  if (&type == " << r.name << "::" << typeConstant(r.name) << ") return " << r.name << "::REGISTRY_NAME;\n";
  }
  o << "  return {};\n}\n\n";
  o << "bool walkRecord(::mbs::MbsObject& record, RecordWalker& walker) {\n";
  o << "  // Each class answers getMbsType with its own constant, so the type names the object's class.\n";
  o << "  const ::mbs::MbsType* type = &record.getMbsType();\n";
  for (const auto& r : records) {
    // The match is on the exact type, not on a parent, so a child record reaches its own overload
    // and none of its fields are left out.
    o << "  if (type == " << r.name << "::" << typeConstant(r.name) << ") {\n    walkFields(static_cast<" << r.name
      << "&>(record), walker);\n    return true;\n  }\n";
  }
  o << "  return false;\n}\n\n}  // namespace virelon::io::mbs\n";
  return o.str();
}

// Writes `text` to `path` unless the file already holds exactly that text.
void writeIfChanged(const fs::path& path, const std::string& text) {
  {
    // The inner scope closes the reader before the same path is opened again for writing. A file
    // that can't be opened counts as changed and is written.
    std::ifstream in(path, std::ios::binary);
    if (in) {
      std::ostringstream current;
      current << in.rdbuf();
      if (current.str() == text) return;
    }
  }
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw SchemaError("can't write " + path.string());
}

}  // namespace

constexpr const char* kUsage =
    "usage: schema-gen TABLE OUTDIR\n"
    "  TABLE   the schema table (src/virelon/io/mbs/Schema.table)\n"
    "  OUTDIR  receives the record classes' headers and sources (files whose text is unchanged are\n"
    "          left as they are)\n";

int main(int argc, char** argv) {
  // Help that was asked for goes to standard output with status 0; a wrong call prints the same
  // text on standard error with status 2, apart from the 1 used for table and write errors.
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  // A leading dash marks an option, and there are none besides help, so a mistyped option is not
  // taken for a path.
  if (argc != 3 || argv[1][0] == '-' || argv[2][0] == '-') {
    std::cerr << kUsage;
    return 2;
  }
  try {
    std::error_code error;
    // The form with an error code does not throw for a missing file, which is left to the open
    // test below. A folder is caught here because on some systems it can be opened as a stream and
    // would look like an empty table.
    const fs::file_status status = fs::status(argv[1], error);
    if (fs::is_directory(status)) throw SchemaError("a folder, not a schema table");
    std::ifstream in(argv[1]);
    if (!in) throw SchemaError("can't open it");
    const std::vector<Record> records = parse(in);
    // An empty table would write record classes of nothing and a type list the data files do
    // not match.
    if (records.empty()) throw SchemaError("an empty table: no record line");
    check(records);
    const fs::path out = argv[2];
    // A fault in the table stops the run before this point and leaves earlier output alone,
    // whereas a failed write can leave some files new and others old.
    for (const auto& r : records) writeIfChanged(out / headerOf(r), classHeader(records, r));
    writeIfChanged(out / "virelon/io/mbs/Records.h", recordsHeader(records));
    writeIfChanged(out / "virelon/io/mbs/Records.cpp", recordsSource(records));
    // Written on every run that gets this far, even when no other file changed, so its time tells
    // when the generator last finished its work.
    std::ofstream(out / "schema.stamp", std::ios::trunc) << records.size() << " records\n";
  } catch (const std::exception& e) {
    std::cerr << "schema-gen: " << argv[1] << ": " << e.what() << '\n';
    return 1;
  }
  return 0;
}
