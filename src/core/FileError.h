#pragma once

// A failure that one file caused. what() is the failure's own message, unchanged (the text an
// "Error" box shows); the exception also carries the file and what is wrong with it, so that the
// line a log gets can name both.

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace core {

class FileError : public std::runtime_error {
 public:
  // `problem`: what is wrong with the file ("no such file", a parser's message, ...).
  // `noteMessage`: whether the log line adds the message after the problem; false where the
  // message would be no reason at all (a parser's complaint about the empty text a missing file
  // reads as, a box's "check your logs").
  FileError(const std::string& message, std::string file, std::string problem, bool noteMessage = true)
      : std::runtime_error(message),
        parts_(std::make_shared<const Parts>(Parts{std::move(file), std::move(problem), noteMessage})) {}

  const std::string& file() const noexcept { return parts_->file; }
  const std::string& problem() const noexcept { return parts_->problem; }
  // "<file>: <problem>", followed by " (<message>)" when the message says something else and
  // is to be noted.
  std::string describe() const {
    std::string line = parts_->file + ": " + parts_->problem;
    if (parts_->noteMessage && parts_->problem != what()) line += std::string(" (") + what() + ")";
    return line;
  }

 private:
  struct Parts {
    std::string file;
    std::string problem;
    bool noteMessage;
  };
  // Shared so that copying the exception never throws.
  std::shared_ptr<const Parts> parts_;
};

// Runs `body`; a failure it throws that names no file yet leaves as a FileError naming `file`,
// with the failure's message as the problem and as the message.
template <typename Body>
decltype(auto) namingFile(const std::string& file, Body&& body) {
  try {
    return std::forward<Body>(body)();
  } catch (const FileError&) {
    throw;
  } catch (const std::exception& e) {
    throw FileError(e.what(), file, e.what());
  }
}

}  // namespace core
