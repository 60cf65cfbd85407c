/*
 * Turns JSON text into Values and Values back into compact JSON. Reading is recursive descent in
 * one pass: a parser holds the text and one position, picks a method by the next character, and
 * calls itself for the values inside arrays and objects. The first mistake throws a JsonError, so
 * a caller gets a complete Value or none. Writing recurses over a Value in the same way, appending
 * to one shared string while a list of the containers still open stops it at a cycle.
 */
#include "core/Json.h"

#include <cmath>
#include <vector>

#include "core/Numbers.h"

namespace core {
namespace {

// Each level of nesting costs a few stack frames, so this bounds the stack a text can use. The
// 512th level is still read; the 513th throws.
constexpr int kMaxDepth = 512;

// The methods share pos_, the next unread byte. A parse method is entered with pos_ on the first
// character of its value, which the caller has looked at but not consumed, and leaves it just
// after the last.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  Value document() {
    Value value = parseValue(0);
    skipSpace();
    // Only whitespace may follow the value: "1 2" is refused at position 2.
    if (pos_ < text_.size()) invalidChar();
    return value;
  }

 private:
  [[noreturn]] void invalidChar() const {
    // Through unsigned char, so that a byte above 127 is reported as a positive code where char is
    // signed.
    const int code = pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : 0;
    throw JsonError("Invalid char " + std::to_string(code) + " at position " + std::to_string(pos_));
  }

  void skipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r')) ++pos_;
  }

  // Skips whitespace even when the answer is false, so an error raised next points at the
  // character that did not fit and not at the space before it.
  bool consume(char c) {
    skipSpace();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  void expect(char c) {
    if (!consume(c)) invalidChar();
  }

  // What follows the word is left to the caller: in "truex" the word is accepted, and the x is
  // then refused as neither separator nor end.
  void literal(std::string_view word) {
    for (char c : word) {
      if (pos_ >= text_.size() || text_[pos_] != c) invalidChar();
      ++pos_;
    }
  }

  // `depth` counts the containers around this value, 0 at the top.
  Value parseValue(int depth) {
    skipSpace();
    if (pos_ >= text_.size()) invalidChar();
    switch (text_[pos_]) {
      case '{': return parseObject(depth + 1);
      case '[': return parseArray(depth + 1);
      case '"': return Value(parseString());
      case 't': literal("true"); return Value(true);
      case 'f': literal("false"); return Value(false);
      case 'n': literal("null"); return Value();
      default:
        if (text_[pos_] == '-' || (text_[pos_] >= '0' && text_[pos_] <= '9')) return parseNumber();
        invalidChar();
    }
  }

  void checkDepth(int depth) const {
    if (depth > kMaxDepth) throw JsonError("Nesting too deep at position " + std::to_string(pos_));
  }

  Value parseObject(int depth) {
    checkDepth(depth);
    ++pos_;
    MapRef map = makeMap();
    if (consume('}')) return Value(map);
    // A comma must be followed by another key, so {"a":1,} is refused at the closing brace.
    do {
      skipSpace();
      if (pos_ >= text_.size() || text_[pos_] != '"') invalidChar();
      std::string key = parseString();
      expect(':');
      map->set(key, parseValue(depth));
    } while (consume(','));
    expect('}');
    return Value(map);
  }

  Value parseArray(int depth) {
    checkDepth(depth);
    ++pos_;
    ListRef list = makeList();
    if (consume(']')) return Value(list);
    do {
      list->push_back(parseValue(depth));
    } while (consume(','));
    expect(']');
    return Value(list);
  }

  // Encodes one code point. For example 0x20AC takes the three-byte branch and gives E2 82 AC.
  static void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  uint32_t hex4() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      if (pos_ >= text_.size()) throw JsonError("Unclosed string");
      const char c = text_[pos_];
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (digit < 0) invalidChar();
      value = value * 16 + static_cast<uint32_t>(digit);
      ++pos_;
    }
    return value;
  }

  std::string parseString() {
    ++pos_;  // the opening quote
    std::string out;
    while (true) {
      if (pos_ >= text_.size()) throw JsonError("Unclosed string");
      const char c = text_[pos_++];
      if (c == '"') return out;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= text_.size()) throw JsonError("Unclosed string");
      const char e = text_[pos_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          uint32_t cp = hex4();
          if (cp >= 0xD800 && cp < 0xDC00 && text_.substr(pos_, 2) == "\\u") {
            const size_t mark = pos_;
            pos_ += 2;
            const uint32_t low = hex4();
            if (low >= 0xDC00 && low < 0xE000) {
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            } else {
              pos_ = mark;
            }
          }
          if (cp >= 0xD800 && cp < 0xE000) cp = 0xFFFD;  // a lone surrogate is no character
          appendUtf8(out, cp);
          break;
        }
        default:
          // Back onto the character after the backslash, so that the error names it.
          --pos_;
          invalidChar();
      }
    }
  }

  Value parseNumber() {
    const size_t start = pos_;
    const auto digits = [&] {
      const size_t from = pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
      return pos_ - from;
    };
    if (text_[pos_] == '-') ++pos_;
    const size_t intStart = pos_;
    // The digit count is tested first, so text_[intStart] is read only when a digit is there. "0"
    // and "-0" pass, "01" does not.
    bool valid = digits() > 0 && !(text_[intStart] == '0' && pos_ - intStart > 1);
    bool integral = true;
    // Once a part is malformed the later ones are skipped and pos_ stays put, so the message
    // quotes the text up to the fault: "1.x" is reported as "1.".
    if (valid && pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      integral = false;
      valid = digits() > 0;
    }
    if (valid && pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      integral = false;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      valid = digits() > 0;
    }
    const std::string_view number = text_.substr(start, pos_ - start);
    if (!valid) throw JsonError("Invalid number at position " + std::to_string(start) + ": " + std::string(number));
    if (integral) {
      // An integer that parseInt does not accept falls through and is read as a double.
      if (const auto i = parseInt(number)) return Value(*i);
    }
    const auto d = parseDouble(number);
    if (!d) {
      // Beyond the range of a double: the nearest representable value.
      return Value(number.find("e-") != std::string_view::npos || number.find("E-") != std::string_view::npos
                       ? (number[0] == '-' ? -0.0 : 0.0)
                       : (number[0] == '-' ? -HUGE_VAL : HUGE_VAL));
    }
    return Value(*d);
  }

  // A view, not a copy: the text must outlive the parser.
  std::string_view text_;
  size_t pos_ = 0;
};

void writeString(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (char ch : s) {
    // Unsigned, or bytes of 0x80 and up could compare below 0x20 and index kHex with a negative
    // number.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

// `path` holds the lists and maps being written at this moment, outermost first, compared by
// address.
void write(std::string& out, const Value& v, std::vector<const void*>& path) {
  switch (v.kind()) {
    case Value::Kind::Null: out += "null"; return;
    case Value::Kind::Bool: out += v.asBool() ? "true" : "false"; return;
    case Value::Kind::Int: out += formatInt(v.asInt()); return;
    case Value::Kind::Float: {
      const double d = v.asFloat();
      if (!std::isfinite(d)) {
        out += "null";
        return;
      }
      const std::string text = formatNumber(d);
      out += text;
      // Keeps a whole Float from being read back as an Int: "3" becomes "3.0", while "1e21"
      // already shows what it is.
      if (text.find_first_of(".e") == std::string::npos) out += ".0";
      return;
    }
    case Value::Kind::String: writeString(out, v.asString()); return;
    case Value::Kind::List:
    case Value::Kind::Map: {
      const void* identity = v.isList() ? static_cast<const void*>(v.getIfList()) : static_cast<const void*>(v.getIfMap());
      for (const void* seen : path) {
        if (seen == identity) {
          out += "null";
          return;
        }
      }
      path.push_back(identity);
      if (const List* list = v.getIfList()) {
        out += '[';
        for (size_t i = 0; i < list->size(); ++i) {
          if (i > 0) out += ',';
          write(out, (*list)[i], path);
        }
        out += ']';
      } else {
        out += '{';
        bool first = true;
        for (const auto& entry : *v.getIfMap()) {
          if (!first) out += ',';
          first = false;
          writeString(out, entry.key);
          out += ':';
          write(out, entry.value, path);
        }
        out += '}';
      }
      // Off the path once written, so a list that appears twice side by side is written in full
      // both times; only one inside itself becomes null.
      path.pop_back();
      return;
    }
    case Value::Kind::Object:
    case Value::Kind::Function: out += "null"; return;
  }
}

}  // namespace

Value parseJson(std::string_view text) { return Parser(text).document(); }

std::string toJson(const Value& value) {
  std::string out;
  std::vector<const void*> path;
  write(out, value, path);
  return out;
}

}  // namespace core
