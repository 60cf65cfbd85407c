#pragma once

// Trace: the system's one diagnostic line printer.
//
// A trace line is "<file base name>:<line>: <message>" on standard output, for example
//   Engine.cpp:120: Loading scene 3
// The printer can be silenced (release builds of a game turn tracing off) and replaced (tests capture
// lines; a tool may send them elsewhere). All functions here are safe to call from any thread.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#if __has_include(<source_location>)
#include <source_location>
#endif

namespace core {

#if defined(__cpp_lib_source_location)
using SourceLocation = std::source_location;
#else
// Stand-in for toolchains whose standard library lacks std::source_location (clang 14 with
// libstdc++ 12); the compiler builtins give the caller's position in both compilers.
struct SourceLocation {
  static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                          int line = __builtin_LINE()) noexcept {
    SourceLocation loc;
    loc.file_ = file;
    loc.line_ = line;
    return loc;
  }
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr uint_least32_t line() const noexcept { return static_cast<uint_least32_t>(line_); }

 private:
  const char* file_ = "";
  int line_ = 0;
};
#endif

// Receives every trace line while tracing is enabled. `file` is already reduced to its base name.
using TraceSink = std::function<void(std::string_view file, int line, std::string_view message)>;

// Traces `message` at the caller's source position.
void trace(std::string_view message, SourceLocation where = SourceLocation::current());

// Traces `message` at a position the caller names (e.g. a script's own file name). Directories in
// `file` are dropped.
void traceAt(std::string_view file, int line, std::string_view message);

// Silencing switch; tracing starts enabled. While disabled, nothing reaches stdout or the sink.
void setTraceEnabled(bool enabled);
bool traceEnabled();

// Replaces the printer. An empty function restores the standard-output printer.
void setTraceSink(TraceSink sink);
// The current replacement printer, or an empty function while the standard-output printer is in use.
TraceSink traceSink();

// "dir/sub/File.cpp" -> "File.cpp" (both '/' and '\\' separate directories).
std::string_view fileBaseName(std::string_view path);

// The line as printed: "File.cpp:12: message".
std::string formatTraceLine(std::string_view file, int line, std::string_view message);

// Collects trace lines (formatted as printed) for as long as it lives, then puts back the sink that
// was installed before it. Meant for tests; not for use from several threads at once.
class TraceCapture {
 public:
  TraceCapture();
  ~TraceCapture();
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;

  const std::vector<std::string>& lines() const { return lines_; }
  void clear() { lines_.clear(); }

 private:
  TraceSink previous_;
  std::vector<std::string> lines_;
};

}  // namespace core
