#pragma once

// A thrown text: the one exception kind that script code raises on purpose ("throw a text").
//
// Only the places that are documented to catch thrown texts (message sending, listener walks,
// behaviour initialisation, ...) catch ScriptError and trace its text; every other exception travels
// on to the top-level error handler. Programming errors such as reading a Value as the wrong kind
// are therefore NOT ScriptErrors (see core::TypeError).

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace core {

class ScriptError : public std::runtime_error {
 public:
  explicit ScriptError(std::string text)
      : std::runtime_error(text), text_(std::make_shared<const std::string>(std::move(text))) {}

  // The thrown text exactly as given (what() is the same text, cut at an embedded NUL if any).
  const std::string& text() const noexcept { return *text_; }

 private:
  // Shared so that copying the exception never throws.
  std::shared_ptr<const std::string> text_;
};

}  // namespace core
