#pragma once
// Opens web pages in the user's browser. Only addresses that pass isWebUrl are opened; the
// launcher ("xdg-open" by default) is started directly with the address as its one argument,
// never through a shell, and the program does not wait for it. In record mode (tests, headless
// runs) nothing is started: the addresses are only kept.
//
// Main thread only (or any one thread at a time).
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace platform {

class UrlOpener {
 public:
  enum class Mode { Launch, Record };

  explicit UrlOpener(Mode mode, std::string launcher = "xdg-open");
  ~UrlOpener();
  UrlOpener(const UrlOpener&) = delete;
  UrlOpener& operator=(const UrlOpener&) = delete;

  // True when the address was accepted and the launcher started (or, in record mode, kept).
  // A refused address or a launcher that cannot start gives one trace line and false.
  bool open(std::string_view url);

  Mode mode() const { return mode_; }
  // Every accepted address, in order (both modes).
  const std::vector<std::string>& opened() const { return opened_; }

 private:
  void reapChildren();

  Mode mode_;
  std::string launcher_;
  std::vector<std::string> opened_;
  std::vector<pid_t> children_;  // launchers not yet reaped
};

}  // namespace platform
