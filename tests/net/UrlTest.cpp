// Which addresses may leave the program, and the form encoding of POST bodies.
#include <gtest/gtest.h>

#include "platform/net/Form.h"
#include "platform/net/Url.h"

using platform::isWebUrl;

TEST(WebUrl, OnlyWellFormedHttpAndHttpsAddressesPass) {
  const char* accepted[] = {
      "http://example.com",
      "https://example.com/",
      "HTTPS://Example.COM/Path?q=1&r=a+b#frag",
      "https://twitter.com/home?status=Hello%20world%20https%3A%2F%2Fx.io",
      "http://127.0.0.1:8080/x",
      "http://[::1]:80/",
      "https://example.com/a;b=$(c)!*'()",  // sub-delims are plain data in an argument vector
  };
  for (const char* url : accepted) EXPECT_TRUE(isWebUrl(url)) << url;

  // The second text only labels a failure. The addresses are std::string because one holds a NUL:
  // its length of 21 takes the 20 characters up to the last slash and the NUL, and leaves the x
  // out. The longest row is 20 characters over the limit.
  const std::pair<std::string, const char*> refused[] = {
      {"", "empty"},
      {"file:///etc/passwd", "other scheme"},
      {"javascript:alert(1)", "other scheme"},
      {"ftp://example.com", "other scheme"},
      {"-http://example.com", "could read as an option"},
      {" https://example.com", "leading blank"},
      {"https:example.com", "no //"},
      {"http://", "no host"},
      {"http:///path", "no host"},
      {"http://:80/", "no host"},
      {"https://example.com:80a/", "bad port"},
      {"https://user:pw@example.com/", "user part"},
      {"https://example.com@evil.test/", "user part"},
      {"https://exa mple.com", "blank"},
      {"https://example.com/\nrm -rf", "control character"},
      {std::string("https://example.com/\0x", 21), "NUL"},
      {"https://example.com/\"quoted\"", "quote"},
      {"https://example.com/`id`", "backtick"},
      {"https://example.com/a\\b", "backslash"},
      {"https://example.com/%zz", "bad escape"},
      {"https://example.com/%4", "cut escape"},
      {"https://example.com/\xc3\xa9", "raw non-ASCII"},
      {"https://example.com/" + std::string(platform::kMaxUrlLength, 'a'), "too long"},
  };
  for (const auto& [url, what] : refused) {
    // Declared inside the loop so that a reason left by an earlier row cannot pass for this one's.
    std::string why;
    EXPECT_FALSE(isWebUrl(url, &why)) << what;
    EXPECT_FALSE(why.empty()) << what;
  }
}

TEST(WebUrl, PrintableFormShowsUnprintableBytesAndCutsLongTexts) {
  EXPECT_EQ(platform::printableUrl("a\nb\x7f\xc3"), "a%0Ab%7F%C3");
  // Of 500 characters the first 200 are kept, and the dots come on top of them.
  const std::string shown = platform::printableUrl(std::string(500, 'x'));
  EXPECT_EQ(shown, std::string(200, 'x') + "...");
}

TEST(FormVariables, ParseDecodesAndEncodeIsItsInverse) {
  // One text for many rules: the empty piece in "&&" is skipped, '+' is a space, %41 is 'A', the
  // broken %zz stays as it is, "flag" gets an empty value, "k=v=w" splits at its first '=', and
  // the second "a" is kept in its place.
  const platform::FormVariables parsed = platform::parseFormVariables("a=1&name=Jo+Doe&&x=%41%zz&flag&k=v=w&a=2");
  const platform::FormVariables expected = {
      {"a", "1"}, {"name", "Jo Doe"}, {"x", "A%zz"}, {"flag", ""}, {"k", "v=w"}, {"a", "2"}};
  EXPECT_EQ(parsed, expected);
  // Encoding has one spelling: a space becomes %20 and not '+', and '%' and '=' inside a value are
  // escaped. Only the variables survive a round trip, not the text they were first read from.
  EXPECT_EQ(platform::encodeFormVariables(expected), "a=1&name=Jo%20Doe&x=A%25zz&flag=&k=v%3Dw&a=2");
  EXPECT_EQ(platform::parseFormVariables(platform::encodeFormVariables(expected)), expected);
  EXPECT_TRUE(platform::parseFormVariables("").empty());
}
