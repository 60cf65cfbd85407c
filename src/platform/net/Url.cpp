/*
 * Decides whether an address may leave the program, and renders addresses for trace lines.
 * isWebUrl tests length and scheme first, then the bytes, then the host and port cut out of the
 * authority. The first failing test gives the reason and ends the check, so later steps rely on
 * earlier ones. Nothing is decoded or rewritten.
 */
#include "platform/net/Url.h"

#include <cctype>

namespace platform {
namespace {

// The cast matters: isxdigit is undefined for a negative char, which a byte above 127 can be.
bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// RFC 3986 unreserved, gen-delims and sub-delims; '%' is checked separately.
bool isUrlChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '-': case '.': case '_': case '~':                      // unreserved
    case ':': case '/': case '?': case '#': case '[': case ']': case '@':  // gen-delims
    case '!': case '$': case '&': case '\'': case '(': case ')':
    case '*': case '+': case ',': case ';': case '=':            // sub-delims
      return true;
    default:
      return false;
  }
}

bool refuse(std::string* why, const char* reason) {
  if (why) *why = reason;
  return false;
}

// Only `text` is folded, so `prefix` must be given in lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

bool isWebUrl(std::string_view url, std::string* why) {
  if (url.empty()) return refuse(why, "empty address");
  if (url.size() > kMaxUrlLength) return refuse(why, "address too long");
  size_t schemeEnd = 0;
  if (startsWithNoCase(url, "http://")) schemeEnd = 7;
  else if (startsWithNoCase(url, "https://")) schemeEnd = 8;
  else return refuse(why, "only http and https addresses are opened");

  for (size_t i = 0; i < url.size(); ++i) {
    const char c = url[i];
    if (c == '%') {
      // Both digits must lie inside the text: "%4" at the end is refused before url[i + 2] is
      // read.
      if (i + 2 >= url.size() || !isHex(url[i + 1]) || !isHex(url[i + 2]))
        return refuse(why, "malformed % escape");
      i += 2;
    } else if (!isUrlChar(c)) {
      return refuse(why, "character not allowed in an address");
    }
  }

  const std::string_view rest = url.substr(schemeEnd);
  // Cutting here keeps an '@' in a path or query from counting as a user part.
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.find('@') != std::string_view::npos) return refuse(why, "addresses with a user part are not opened");
  // The host is what stands before an optional ":port" (or the whole "[v6]" literal).
  std::string_view host = authority;
  if (!host.empty() && host.front() == '[') {
    const size_t close = host.find(']');
    if (close == std::string_view::npos) return refuse(why, "malformed host");
    // The brackets stay in the host, since colons inside them do not start a port: "[::1]:80"
    // leaves ":80".
    host = host.substr(0, close + 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  if (host.empty() || host == "[]") return refuse(why, "no host");
  const std::string_view port = authority.substr(host.size());
  if (!port.empty()) {
    // A colon and at most five digits; text straight after a bracket, as in "[::1]x", fails the
    // first test.
    if (port.front() != ':' || port.size() > 6) return refuse(why, "malformed port");
    for (char c : port.substr(1))
      if (c < '0' || c > '9') return refuse(why, "malformed port");
  }
  return true;
}

std::string printableUrl(std::string_view url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  constexpr size_t kShown = 200;
  std::string out;
  // The limit counts input bytes, so 200 escaped ones give 600 characters.
  for (size_t i = 0; i < url.size() && i < kShown; ++i) {
    const auto c = static_cast<unsigned char>(url[i]);
    if (c >= 0x20 && c < 0x7f) {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  if (url.size() > kShown) out += "...";
  return out;
}

}  // namespace platform
