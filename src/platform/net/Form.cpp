/*
 * Converts between form text and name-value pairs, with percent escapes worked byte by byte and no
 * check of the character encoding.
 */
#include "platform/net/Form.h"

namespace platform {
namespace {

int hexValue(char c) {
  // Gives 0 to 15, or -1 for a character that is no hexadecimal digit.
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      // "%41" gives 4 * 16 + 1 = 65, the letter "A". In "%4" at the end of the text the second
      // digit is missing, so both characters are kept.
      out += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

void encode(std::string_view text, std::string& out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char ch : text) {
    // Plain char may be negative above 127, and the shift below would then index outside kHex.
    // Byte 0xC3 becomes "%C3".
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
}

}  // namespace

FormVariables parseFormVariables(std::string_view text) {
  FormVariables variables;
  // The text is split before it is decoded, so an escaped "%26" or "%3D" stays part of its name or
  // value.
  while (!text.empty()) {
    const size_t amp = text.find('&');
    const std::string_view pair = text.substr(0, amp);
    text.remove_prefix(amp == std::string_view::npos ? text.size() : amp + 1);
    if (pair.empty()) continue;
    const size_t eq = pair.find('=');
    if (eq == std::string_view::npos) variables.emplace_back(decode(pair), std::string());
    else variables.emplace_back(decode(pair.substr(0, eq)), decode(pair.substr(eq + 1)));
  }
  return variables;
}

std::string encodeFormVariables(const FormVariables& variables) {
  std::string out;
  for (const auto& [name, value] : variables) {
    // Each pair writes at least "=", so a non-empty `out` reliably means a pair came before.
    if (!out.empty()) out += '&';
    encode(name, out);
    out += '=';
    encode(value, out);
  }
  return out;
}

}  // namespace platform
