/*
 * Implements the dynamic value type, its reference-held containers and the insertion-ordered map.
 * A Value is a variant whose active alternative is its kind, so the typed accessors test that
 * alternative and report a mismatch through one throwing helper. Printing, structural comparison
 * and deep copying recurse through lists and maps, each carrying its own record of containers
 * already met, so that cycles end. Map keeps its entries in a vector, which sets the order, and
 * adds a hash index of positions once it outgrows linear search. Each change to the entries must
 * therefore keep that index in step.
 */
#include "core/Value.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "core/ClassInfo.h"
#include "core/Numbers.h"
#include "core/Object.h"

namespace core {

// ---- Function ------------------------------------------------------------------------------------

Value Function::operator()(std::span<const Value> args) const { return invoke(args); }
// Both call operators end here, so a subclass changes what a call does by overriding this one
// method. A subclass built through the protected default constructor has an empty fn_, which would
// throw std::bad_function_call if this version ran.
Value Function::invoke(std::span<const Value> args) const { return fn_(args); }

Value Function::operator()(std::initializer_list<Value> args) const {
  return invoke(std::span<const Value>(args.begin(), args.size()));
}

// ---- Value: construction -------------------------------------------------------------------------

Value::Value(const char* s) {
  // Without the check a null pointer would reach the std::string constructor, which is undefined
  // behaviour. Skipping the emplace leaves v_ at its first alternative, which is Null.
  if (s) v_.emplace<std::string>(s);
}

// An empty reference leaves the Value Null. Code that has seen Kind::List may then dereference the
// pointer without testing it, as the printing and comparison code below does; the map and function
// constructors keep the same rule.
Value::Value(ListRef list) noexcept {
  if (list) v_.emplace<ListRef>(std::move(list));
}

Value::Value(MapRef map) noexcept {
  if (map) v_.emplace<MapRef>(std::move(map));
}

Value::Value(FunctionRef fn) noexcept {
  if (fn) v_.emplace<FunctionRef>(std::move(fn));
}

Value Value::list(std::initializer_list<Value> items) { return Value(std::make_shared<List>(items)); }

// Takes over the vector's storage by moving it, while the initializer_list overload has to copy
// its items.
Value Value::list(List items) { return Value(std::make_shared<List>(std::move(items))); }

Value Value::map() { return Value(std::make_shared<Map>()); }

Value Value::map(std::initializer_list<std::pair<std::string, Value>> entries) {
  return Value(std::make_shared<Map>(entries));
}

// Tested before wrapping, because a Function around an empty callable would look callable and
// throw only when called.
Value Value::function(Function::Callable fn) {
  if (!fn) return Value();
  return Value(makeFunction(std::move(fn)));
}

// The bounds are inclusive: 2147483647 stays Int, while 2147483648 becomes Float 2147483648.0.
// Beyond 2^53 the conversion rounds, so 9007199254740993 becomes 9007199254740992.
Value Value::fromInt64(int64_t n) noexcept {
  if (n >= INT32_MIN && n <= INT32_MAX) return Value(static_cast<int32_t>(n));
  return Value(static_cast<double>(n));
}

// ---- Value: access -------------------------------------------------------------------------------

std::string_view Value::kindName(Kind kind) noexcept {
  switch (kind) {
    case Kind::Null: return "Null";
    case Kind::Bool: return "Bool";
    case Kind::Int: return "Int";
    case Kind::Float: return "Float";
    case Kind::String: return "String";
    case Kind::List: return "List";
    case Kind::Map: return "Map";
    case Kind::Object: return "Object";
    case Kind::Function: return "Function";
  }
  // Reached only when a number outside the enumerators was cast to Kind.
  return "?";
}

// Declared noreturn, which is why the accessors below can end with this call and no return
// statement. Calling asList() on an Int gives "expected a List value, got Int".
void Value::wrongKind(Kind expected) const {
  std::string message = "expected a ";
  message += kindName(expected);
  message += " value, got ";
  message += kindName();
  throw TypeError(message);
}

bool Value::asBool() const {
  if (auto* b = std::get_if<bool>(&v_)) return *b;
  wrongKind(Kind::Bool);
}

int32_t Value::asInt() const {
  if (auto* i = std::get_if<int32_t>(&v_)) return *i;
  wrongKind(Kind::Int);
}

// Float is tried first, then Int is widened, which is exact because a double holds every int32_t.
// A Bool is refused here, although operator== does treat it as a number.
double Value::asFloat() const {
  if (auto* d = std::get_if<double>(&v_)) return *d;
  if (auto* i = std::get_if<int32_t>(&v_)) return *i;
  wrongKind(Kind::Float);
}

const std::string& Value::asString() const {
  if (auto* s = std::get_if<std::string>(&v_)) return *s;
  wrongKind(Kind::String);
}

const ListRef& Value::asList() const {
  if (auto* l = std::get_if<ListRef>(&v_)) return *l;
  wrongKind(Kind::List);
}

const MapRef& Value::asMap() const {
  if (auto* m = std::get_if<MapRef>(&v_)) return *m;
  wrongKind(Kind::Map);
}

const ObjectRef& Value::asObject() const {
  if (auto* o = std::get_if<ObjectRef>(&v_)) return *o;
  wrongKind(Kind::Object);
}

const FunctionRef& Value::asFunction() const {
  if (auto* f = std::get_if<FunctionRef>(&v_)) return *f;
  wrongKind(Kind::Function);
}

// The raw pointer shares no ownership: it stays valid only while some reference keeps the list
// alive.
List* Value::getIfList() const noexcept {
  auto* l = std::get_if<ListRef>(&v_);
  return l ? l->get() : nullptr;
}

Map* Value::getIfMap() const noexcept {
  auto* m = std::get_if<MapRef>(&v_);
  return m ? m->get() : nullptr;
}

Object* Value::getIfObject() const noexcept {
  auto* o = std::get_if<ObjectRef>(&v_);
  return o ? o->get() : nullptr;
}

const Function* Value::getIfFunction() const noexcept {
  auto* f = std::get_if<FunctionRef>(&v_);
  return f ? f->get() : nullptr;
}

// asFunction() does the kind check, so a Value of another kind throws TypeError before anything is
// called.
Value Value::call(std::span<const Value> args) const { return (*asFunction())(args); }

Value Value::call(std::initializer_list<Value> args) const {
  return call(std::span<const Value>(args.begin(), args.size()));
}

// ---- Equality ------------------------------------------------------------------------------------

namespace {

bool numericKind(Value::Kind k) {
  return k == Value::Kind::Bool || k == Value::Kind::Int || k == Value::Kind::Float;
}

// The argument must satisfy numericKind. For another kind asFloat() would throw, and inside the
// noexcept operator== that would end the program.
double numericValue(const Value& v) {
  if (auto* b = v.getIfBool()) return *b ? 1.0 : 0.0;
  return v.asFloat();
}

}  // namespace

bool operator==(const Value& a, const Value& b) noexcept {
  const Value::Kind ka = a.kind();
  const Value::Kind kb = b.kind();
  // Numeric kinds are handled before the kinds are compared, since Int 1, Float 1.0 and true must
  // match across kinds. Mixed pairs go through double, so Int 3 against Float 3.5 is unequal
  // rather than truncated.
  if (numericKind(ka) && numericKind(kb)) {
    if (ka == Value::Kind::Int && kb == Value::Kind::Int) return *a.getIfInt() == *b.getIfInt();
    return numericValue(a) == numericValue(b);
  }
  if (ka != kb) return false;
  switch (ka) {
    case Value::Kind::Null: return true;
    case Value::Kind::String: return *a.getIfString() == *b.getIfString();
    // The same kind held by shared reference: identity of the referenced thing.
    default: return a.v_ == b.v_;
  }
}

// ---- Debug text ----------------------------------------------------------------------------------

namespace {

// Appends to one shared string instead of joining partial results. `open` is the stack of
// containers being printed on the path from the root down to `v`. A list holding itself and then 1
// prints as "[[...],1]".
void appendText(std::string& out, const Value& v, std::vector<const void*>& open) {
  switch (v.kind()) {
    case Value::Kind::Null: out += "null"; return;
    case Value::Kind::Bool: out += v.asBool() ? "true" : "false"; return;
    case Value::Kind::Int: out += formatInt(v.asInt()); return;
    case Value::Kind::Float: out += formatNumber(v.asFloat()); return;
    case Value::Kind::String: out += v.asString(); return;
    case Value::Kind::Object: out += v.asObject()->toString(); return;
    case Value::Kind::Function: out += "<function>"; return;
    case Value::Kind::List: {
      const List* list = v.getIfList();
      if (std::find(open.begin(), open.end(), list) != open.end()) {
        out += "[...]";
        return;
      }
      open.push_back(list);
      out += '[';
      for (size_t i = 0; i < list->size(); ++i) {
        if (i) out += ',';
        appendText(out, (*list)[i], open);
      }
      out += ']';
      // Popped once printed, so only a real cycle is abbreviated: a list that appears twice side
      // by side is written out in full both times.
      open.pop_back();
      return;
    }
    case Value::Kind::Map: {
      const Map* map = v.getIfMap();
      if (std::find(open.begin(), open.end(), map) != open.end()) {
        out += "{...}";
        return;
      }
      open.push_back(map);
      out += '{';
      bool first = true;
      for (const Map::Entry& e : *map) {
        if (!first) out += ", ";
        first = false;
        // Neither keys nor text values are quoted or escaped, so the output can't be parsed back
        // reliably.
        out += e.key;
        out += ": ";
        appendText(out, e.value, open);
      }
      out += '}';
      open.pop_back();
      return;
    }
  }
}

}  // namespace

std::string Value::toString() const {
  std::string out;
  std::vector<const void*> open;
  appendText(out, *this, open);
  return out;
}

// ---- Structural equality -------------------------------------------------------------------------

namespace {

using PairSet = std::set<std::pair<const void*, const void*>>;

// `assumed` holds the container pairs whose comparison has begun. Pairs are never removed: a
// finished pair was either equal, or its false result is already travelling up through every
// caller.
bool deepEqualsImpl(const Value& a, const Value& b, PairSet& assumed) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Value::Kind::Float: {
      const double x = a.asFloat(), y = b.asFloat();
      // NaN is unequal to itself under ==, so the second test is what lets two NaNs match. 0.0 and
      // -0.0 match through the first.
      return x == y || (std::isnan(x) && std::isnan(y));
    }
    case Value::Kind::List: {
      const List* x = a.getIfList();
      const List* y = b.getIfList();
      if (x == y) return true;
      if (x->size() != y->size()) return false;
      // A pair already under comparison is assumed equal; any real difference shows elsewhere.
      if (!assumed.emplace(x, y).second) return true;
      for (size_t i = 0; i < x->size(); ++i)
        if (!deepEqualsImpl((*x)[i], (*y)[i], assumed)) return false;
      return true;
    }
    case Value::Kind::Map: {
      const Map* x = a.getIfMap();
      const Map* y = b.getIfMap();
      if (x == y) return true;
      if (x->size() != y->size()) return false;
      if (!assumed.emplace(x, y).second) return true;
      for (size_t i = 0; i < x->size(); ++i) {
        const Map::Entry& ex = x->entryAt(i);
        const Map::Entry& ey = y->entryAt(i);
        // Entries are paired by position, not looked up by key, so {a: 1, b: 2} and {b: 2, a: 1}
        // differ.
        if (ex.key != ey.key || !deepEqualsImpl(ex.value, ey.value, assumed)) return false;
      }
      return true;
    }
    default:
      return a == b;  // same kind: Null, Bool, Int, String by value; Object, Function by identity
  }
}

}  // namespace

bool deepEquals(const Value& a, const Value& b) {
  PairSet assumed;
  return deepEqualsImpl(a, b, assumed);
}

// ---- Deep copy -----------------------------------------------------------------------------------

namespace {

// Holds the state of one deep copy: memo_ maps the address of each source container or object to
// its copy, so a source reached by two paths yields one shared copy.
class DeepCopier {
 public:
  Value copy(const Value& v) {
    switch (v.kind()) {
      case Value::Kind::Null:
      // This applies at every depth: a list of 1 and a function copies to a list of 1 and Null, so
      // positions and length are kept.
      case Value::Kind::Function: return Value();
      case Value::Kind::List: return copyList(v.asList());
      case Value::Kind::Map: return copyMap(v.asMap());
      case Value::Kind::Object: return copyObject(v.asObject());
      default: return v;  // Bool, Int, Float, String
    }
  }

 private:
  // Each copy is recorded before its contents are copied, so a cycle leads back to it.
  Value copyList(const ListRef& source) {
    if (const Value* done = memoFor(source.get())) return *done;
    ListRef target = std::make_shared<List>();
    // The memo entry shares ownership of the still empty target. For a list containing itself, the
    // inner visit returns this same target, which the loop below then fills.
    memo_.emplace(source.get(), Value(target));
    target->reserve(source->size());
    for (size_t i = 0; i < source->size(); ++i) target->push_back(copy((*source)[i]));
    return Value(target);
  }

  Value copyMap(const MapRef& source) {
    if (const Value* done = memoFor(source.get())) return *done;
    MapRef target = std::make_shared<Map>();
    memo_.emplace(source.get(), Value(target));
    for (size_t i = 0; i < source->size(); ++i) {
      const Map::Entry& e = source->entryAt(i);
      // Source keys are unique, so each set() appends and the copy keeps the source's order.
      target->set(e.key, copy(e.value));
    }
    return Value(target);
  }

  Value copyObject(const ObjectRef& source) {
    if (const Value* done = memoFor(source.get())) return *done;
    const ClassInfo& info = source->classInfo();
    std::vector<const FieldInfo*> fields;
    info.forEachField([&](const FieldInfo& f) { fields.push_back(&f); });
    // With no way to create an instance, or no fields to carry over, the original reference is
    // shared. Gathering the fields first means no instance is created just to be thrown away.
    if (!info.hasFactory() || fields.empty()) return Value(source);
    ObjectRef target = info.create();
    if (!target) return Value(source);
    // Recorded before the fields are copied, so an object whose field leads back to it gets the
    // new instance instead of recursing without end.
    memo_.emplace(source.get(), Value(target));
    for (const FieldInfo* f : fields) f->set(*target, copy(f->get(*source)));
    return Value(target);
  }

  const Value* memoFor(const void* p) const {
    auto it = memo_.find(p);
    return it == memo_.end() ? nullptr : &it->second;
  }

  std::unordered_map<const void*, Value> memo_;
};

}  // namespace

// The memo lives for one call: sharing is reproduced within `v`, but two calls on the same list
// give two separate copies.
Value deepCopy(const Value& v) {
  DeepCopier copier;
  return copier.copy(v);
}

// ---- Map -----------------------------------------------------------------------------------------

Map::Map(std::initializer_list<std::pair<std::string, Value>> entries) {
  // Going through set() settles duplicates: {a: 1, b: 2, a: 3} becomes {a: 3, b: 2}, the last
  // value at the first position.
  for (const auto& [key, value] : entries) set(key, value);
}

// The index is filled only while the map has more than kLinearLimit entries, so an empty index
// means at most 8 keys to scan. The result is a position in entries_, or npos.
size_t Map::indexOf(std::string_view key) const noexcept {
  if (!index_.empty()) {
    auto it = index_.find(key);
    return it == index_.end() ? npos : it->second;
  }
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].key == key) return i;
  return npos;
}

const Value* Map::find(std::string_view key) const noexcept {
  const size_t i = indexOf(key);
  return i == npos ? nullptr : &entries_[i].value;
}

Value* Map::find(std::string_view key) noexcept {
  const size_t i = indexOf(key);
  return i == npos ? nullptr : &entries_[i].value;
}

Value Map::get(std::string_view key) const {
  const Value* v = find(key);
  return v ? *v : Value();
}

// The caller must already know that `key` is absent, since a second entry with the same key would
// break lookup and removal. The returned reference lasts only until entries_ next reallocates or
// shifts.
Value& Map::append(std::string_view key, Value value) {
  // The key is copied into its own string before the vector can grow, so `key` may view text
  // stored in this map.
  entries_.push_back(Entry{std::string(key), std::move(value)});
  if (!index_.empty()) {
    index_.emplace(entries_.back().key, entries_.size() - 1);
  } else if (entries_.size() > kLinearLimit) {
    // Runs when the ninth entry arrives and indexes all nine at once; later additions insert just
    // their own position above.
    for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].key, i);
  }
  return entries_.back().value;
}

// Replacing a value leaves its key and position alone, so neither the order nor the index changes.
void Map::set(std::string_view key, Value value) {
  if (Value* existing = find(key))
    *existing = std::move(value);
  else
    append(key, std::move(value));
}

Value& Map::operator[](std::string_view key) {
  if (Value* existing = find(key)) return *existing;
  return append(key, Value());
}

bool Map::remove(std::string_view key) {
  const size_t i = indexOf(key);
  if (i == npos) return false;
  // The index goes first: `key` may view the very entry that is erased.
  if (!index_.empty()) index_.erase(index_.find(key));
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
  // Erasing moves each later entry down by one, so their stored positions must follow: removing
  // position 3 of 10 rewrites positions 3 to 8. Falling to 8 entries drops the index instead, and
  // the next addition past the limit rebuilds it.
  if (entries_.size() <= kLinearLimit)
    index_.clear();
  else
    for (size_t j = i; j < entries_.size(); ++j) index_.find(entries_[j].key)->second = j;
  return true;
}

// Both must be emptied together, because a leftover index would keep answering with positions that
// no longer exist.
void Map::clear() noexcept {
  entries_.clear();
  index_.clear();
}

std::vector<std::string> Map::keys() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const Entry& e : entries_) out.push_back(e.key);
  return out;
}

}  // namespace core
