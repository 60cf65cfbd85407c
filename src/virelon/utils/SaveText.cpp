#include "virelon/utils/SaveText.h"

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>
#include <unordered_map>
#include <vector>

#include <locale.h>

#include "core/Object.h"

namespace virelon::utils {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Bytes from 33 to 126 that an encoded text still writes as %XX.
constexpr bool escapedPrintable(unsigned char c) {
  switch (c) {
    case '"': case '#': case '$': case '%': case '&': case '+': case ',': case '/':
    case ':': case ';': case '<': case '=': case '>': case '?': case '@': case '[':
    case '\\': case ']': case '^': case '`': case '{': case '|': case '}': case '~':
      return true;
    default:
      return false;
  }
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The reader's message for a fault at that position of a text.
std::string invalidAt(size_t position, std::string_view reason) {
  return "Invalid save text at " + std::to_string(position) + ": " + std::string(reason);
}

void checkSize(std::string_view text) {
  if (text.size() > SaveText::kMaxInputBytes) {
    throw SaveTextTooLarge(invalidAt(0, "longer than " + std::to_string(SaveText::kMaxInputBytes) + " bytes"));
  }
}

constexpr std::string_view kTooManyElements = "too many elements";
constexpr std::string_view kTooMuchText = "too much text";

// What one save text may hold besides its length: elements of lists, maps and objects (a run of
// nulls counts each null) and bytes of decoded text (a reference gives its text again). The reader
// keeps this account as it reads and the writer as it writes, at the same points of the text, so
// the writer refuses exactly the texts the reader would, with the same message.
class SaveBudget {
 public:
  bool count(size_t n) {
    if (n > SaveText::kMaxElements - elements_) return false;
    elements_ += n;
    return true;
  }
  bool spend(size_t bytes) {
    if (bytes > SaveText::kMaxTextBytes - textBytes_) return false;
    textBytes_ += bytes;
    return true;
  }

 private:
  size_t elements_ = 0;
  size_t textBytes_ = 0;
};

// ---- writing ----

class Writer {
 public:
  std::string out;

  // The text written, or SaveTextTooLarge with the fault the reader would meet first: its length
  // (which the reader checks before anything else), else the first element or text over the budget.
  std::string finish() {
    checkSize(out);
    if (refusal_) throw SaveTextTooLarge(*refusal_);
    return std::move(out);
  }

  void value(const core::Value& v, int depth) {
    using Kind = core::Value::Kind;
    switch (v.kind()) {
      case Kind::Null: out += 'n'; return;
      case Kind::Bool: out += v.asBool() ? 't' : 'f'; return;
      case Kind::Int: integer(v.asInt()); return;
      case Kind::Float: number(v.asFloat()); return;
      case Kind::String: text(v.asString()); return;
      case Kind::List: list(*v.asList(), depth); return;
      case Kind::Map:
        enter(depth);
        out += 'b';
        fields(*v.asMap(), depth);
        out += 'h';
        return;
      case Kind::Function: throw SaveTextError("Cannot serialize function");
      case Kind::Object: throw SaveTextError("Cannot serialize " + v.asObject()->toString());
    }
  }

  void object(const core::Map& map, int depth) {
    enter(depth);
    out += 'o';
    fields(map, depth);
    out += 'g';
  }

 private:
  std::unordered_map<std::string, size_t, core::detail::StringHash, std::equal_to<>> texts_;
  SaveBudget budget_;
  std::optional<std::string> refusal_;

  // Accounts at the current end of the text, where the reader accounts for the same part.
  void count(size_t n) {
    if (!refusal_ && !budget_.count(n)) refusal_ = invalidAt(out.size(), kTooManyElements);
  }
  void spend(size_t bytes) {
    if (!refusal_ && !budget_.spend(bytes)) refusal_ = invalidAt(out.size(), kTooMuchText);
  }

  static void enter(int depth) {
    if (depth >= SaveText::kMaxDepth) {
      throw SaveTextError("Cannot serialize a list or map nested more than " + std::to_string(SaveText::kMaxDepth) +
                          " deep (or holding itself)");
    }
  }

  void integer(int32_t i) {
    if (i == 0) {
      out += 'z';
      return;
    }
    out += 'i';
    out += std::to_string(i);
  }

  void number(double d) {
    if (std::isnan(d)) {
      out += 'k';
    } else if (std::isinf(d)) {
      out += d < 0 ? 'm' : 'p';
    } else if (d >= -1 && d <= 255 && d == std::floor(d)) {
      // Small whole numbers are always held as integers, however they were computed.
      integer(static_cast<int32_t>(d));
    } else {
      // std::to_chars with a precision prints exactly as "%.15g" in the C locale.
      char buf[40];
      const auto result = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 15);
      out += 'd';
      out.append(buf, result.ptr);
    }
  }

  void text(const std::string& s) {
    if (const auto it = texts_.find(s); it != texts_.end()) {
      out += 'R';
      out += std::to_string(it->second);
      spend(s.size());
      return;
    }
    texts_.emplace(s, texts_.size());
    const std::string encoded = SaveText::encodeText(s);
    out += 'y';
    out += std::to_string(encoded.size());
    out += ':';
    out += encoded;
    spend(s.size());  // decoding gives back exactly the bytes encoded
  }

  void list(const core::List& items, int depth) {
    enter(depth);
    out += 'a';
    size_t nulls = 0;
    const auto endRun = [&] {
      if (nulls == 1) {
        count(1);
        out += 'n';
      } else if (nulls > 1) {
        out += 'u';
        out += std::to_string(nulls);
        count(nulls);
      }
      nulls = 0;
    };
    for (const core::Value& item : items) {
      if (item.isNull()) {
        ++nulls;
        continue;
      }
      endRun();
      count(1);
      value(item, depth + 1);
    }
    endRun();
    out += 'h';
  }

  void fields(const core::Map& map, int depth) {
    for (const auto& entry : map) {
      count(1);
      text(entry.key);
      value(entry.value, depth + 1);
    }
  }
};

// ---- reading ----

// A decimal number std::from_chars refused as out of range, read by strtod in the C locale.
std::optional<double> outOfRange(const std::string& number) {
  static const locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  if (c == static_cast<locale_t>(nullptr)) return std::nullopt;
  return ::strtod_l(number.c_str(), nullptr, c);
}

class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}

  core::Value value(int depth) {
    const char tag = next();
    switch (tag) {
      case 'n': return {};
      case 't': return true;
      case 'f': return false;
      case 'z': return 0;
      case 'i': return integer();
      case 'd': return number();
      case 'k': return std::numeric_limits<double>::quiet_NaN();
      case 'm': return -std::numeric_limits<double>::infinity();
      case 'p': return std::numeric_limits<double>::infinity();
      case 'y': return newText();
      case 'R': return oldText();
      case 'a': return list(depth);
      case 'b': return core::Value(fields(depth, 'h'));
      case 'o': return core::Value(fields(depth, 'g'));
      default:
        --pos_;
        fail(tag == '\0' && pos_ >= s_.size() ? "unexpected end" : "unknown tag");
    }
  }

  core::MapRef object() {
    if (peek() != 'o') fail("an object must begin with o");
    ++pos_;
    return fields(0, 'g');
  }

  void finish() {
    if (pos_ != s_.size()) fail("text after the value");
  }

 private:
  std::string_view s_;
  size_t pos_ = 0;
  std::vector<std::string> texts_;
  SaveBudget budget_;

  [[noreturn]] void fail(std::string_view reason) const { throw SaveTextError(invalidAt(pos_, reason)); }

  char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
  char next() { return pos_ < s_.size() ? s_[pos_++] : (++pos_, '\0'); }

  void enter(int depth) const {
    if (depth >= SaveText::kMaxDepth) fail("nested too deep");
  }
  void count(size_t n) {
    if (!budget_.count(n)) throw SaveTextTooLarge(invalidAt(pos_, kTooManyElements));
  }
  void spend(size_t bytes) {
    if (!budget_.spend(bytes)) throw SaveTextTooLarge(invalidAt(pos_, kTooMuchText));
  }

  // Decimal digits without a sign, at most `limit`.
  size_t digits(size_t limit, std::string_view what) {
    const size_t start = pos_;
    size_t n = 0;
    while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') {
      const size_t digit = static_cast<size_t>(s_[pos_] - '0');
      if (digit > limit || n > (limit - digit) / 10) fail(std::string(what) + " too large");
      n = n * 10 + digit;
      ++pos_;
    }
    if (pos_ == start) fail(std::string(what) + " expected");
    return n;
  }

  core::Value integer() {
    const bool negative = peek() == '-';
    if (negative) ++pos_;
    const size_t limit = negative ? size_t{1} << 31 : (size_t{1} << 31) - 1;
    const size_t n = digits(limit, "integer");
    return core::Value(negative ? static_cast<int32_t>(-static_cast<int64_t>(n)) : static_cast<int32_t>(n));
  }

  core::Value number() {
    const size_t start = pos_;
    size_t at = pos_;
    if (at < s_.size() && s_[at] == '-') ++at;
    // from_chars would also take "inf" and "nan"; the format spells those k, m and p.
    if (at >= s_.size() || !((s_[at] >= '0' && s_[at] <= '9') || s_[at] == '.')) fail("number expected");
    double d = 0;
    const auto result = std::from_chars(s_.data() + start, s_.data() + s_.size(), d, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
      // Read as C reads it: subnormal numbers (which "%.15g" prints, e.g. 4.94065645841247e-324)
      // and tinier ones become the nearest double, larger ones infinity; so the largest double,
      // which prints as 1.79769313486232e+308, reads back as infinity, as in other readers.
      const std::optional<double> read = outOfRange(std::string(s_.data() + start, result.ptr));
      if (!read) fail("number out of range");
      d = *read;
    } else if (result.ec != std::errc()) {
      fail("malformed number");
    }
    pos_ = static_cast<size_t>(result.ptr - s_.data());
    return d;
  }

  std::string readText() {
    const size_t length = digits(s_.size(), "text length");
    if (next() != ':') {
      --pos_;
      fail("':' expected after a text length");
    }
    if (length > s_.size() - pos_) fail("text longer than the rest of the input");
    std::string decoded = SaveText::decodeText(s_.substr(pos_, length));
    pos_ += length;
    spend(decoded.size());
    texts_.push_back(decoded);
    return decoded;
  }

  core::Value newText() { return core::Value(readText()); }

  core::Value oldText() { return core::Value(referencedText()); }

  const std::string& referencedText() {
    const size_t index = digits(std::numeric_limits<size_t>::max() / 2, "text number");
    if (index >= texts_.size()) fail("reference to a text not met yet");
    spend(texts_[index].size());
    return texts_[index];
  }

  std::string key() {
    const char tag = next();
    if (tag == 'y') return readText();
    if (tag == 'R') return referencedText();
    --pos_;
    fail("a field name or key must be a text");
  }

  core::Value list(int depth) {
    enter(depth);
    auto items = core::makeList();
    while (true) {
      const char tag = peek();
      if (tag == 'h') {
        ++pos_;
        return core::Value(items);
      }
      if (tag == '\0' && pos_ >= s_.size()) fail("unexpected end of a list");
      if (tag == 'u') {
        ++pos_;
        // A run past the budget is refused by the count, as writing it is.
        const size_t run = digits(std::numeric_limits<size_t>::max() / 2, "null count");
        count(run);
        items->resize(items->size() + run);
        continue;
      }
      count(1);
      items->push_back(value(depth + 1));
    }
  }

  core::MapRef fields(int depth, char end) {
    enter(depth);
    auto map = core::makeMap();
    while (true) {
      const char tag = peek();
      if (tag == end) {
        ++pos_;
        return map;
      }
      if (tag == '\0' && pos_ >= s_.size()) fail("unexpected end of a map or object");
      count(1);
      std::string name = key();
      map->set(name, value(depth + 1));
    }
  }
};

}  // namespace

std::string SaveText::encodeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 33 && c <= 126 && !escapedPrintable(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string SaveText::decodeText(std::string_view encoded) {
  std::string out;
  out.reserve(encoded.size());
  for (size_t i = 0; i < encoded.size(); ++i) {
    const char c = encoded[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < encoded.size() && hexDigit(encoded[i + 1]) >= 0 && hexDigit(encoded[i + 2]) >= 0) {
      out += static_cast<char>(hexDigit(encoded[i + 1]) * 16 + hexDigit(encoded[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::string SaveText::write(const core::Value& value) {
  Writer writer;
  writer.value(value, 0);
  return writer.finish();
}

std::string SaveText::writeObject(const core::Map& fields) {
  Writer writer;
  writer.object(fields, 0);
  return writer.finish();
}

core::Value SaveText::read(std::string_view text) {
  checkSize(text);
  Reader reader(text);
  core::Value value = reader.value(0);
  reader.finish();
  return value;
}

core::MapRef SaveText::readObject(std::string_view text) {
  checkSize(text);
  Reader reader(text);
  core::MapRef fields = reader.object();
  reader.finish();
  return fields;
}

std::string SaveTextCodec::encode(const core::Map& data) const {
  try {
    return SaveText::writeObject(data);
  } catch (const SaveTextTooLarge& e) {
    throw platform::StoreTextRefused(e.what());
  }
}

std::optional<core::MapRef> SaveTextCodec::decode(std::string_view text) const {
  try {
    return SaveText::readObject(text);
  } catch (const SaveTextError&) {
    return std::nullopt;
  }
}

}  // namespace virelon::utils
