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
  FileError(const std::string& message, std::string file, std::string problem)
      : std::runtime_error(message), parts_(std::make_shared<const Parts>(Parts{std::move(file), std::move(problem)})) {}

  const std::string& file() const noexcept { return parts_->file; }
  const std::string& problem() const noexcept { return parts_->problem; }
  // "<file>: <problem>", followed by " (<message>)" when the message says something else.
  std::string describe() const {
    std::string line = parts_->file + ": " + parts_->problem;
    if (parts_->problem != what()) line += std::string(" (") + what() + ")";
    return line;
  }

 private:
  struct Parts {
    std::string file;
    std::string problem;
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
