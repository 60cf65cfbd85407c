#pragma once
// Checks for addresses that leave the program: only absolute http and https URLs made of the
// characters a URL may hold are let through, so that an address from game data can neither
// name a local file or another scheme handler nor carry anything a launcher could misread.
#include <string>
#include <string_view>

namespace platform {

inline constexpr size_t kMaxUrlLength = 2048;

// True for "http://host…" and "https://host…" (scheme in any letter case) with a host, no user
// part ("name@"), at most kMaxUrlLength bytes, and nothing but RFC 3986 characters and
// well-formed %XX escapes (no blank, control character, quote, backslash or byte above 127).
// `why` receives the reason of a refusal.
bool isWebUrl(std::string_view url, std::string* why = nullptr);

// The URL as it may appear in a trace line: bytes outside printable ASCII as %XX, and long
// texts cut to 200 bytes followed by "...".
std::string printableUrl(std::string_view url);

}  // namespace platform
