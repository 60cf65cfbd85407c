#include "core/Trace.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>

namespace core {
namespace {

struct TraceState {
  std::atomic<bool> enabled{true};
  std::mutex mutex;                         // guards `sink`
  std::shared_ptr<const TraceSink> sink;    // null: print to stdout
};

TraceState& state() {
  static TraceState s;
  return s;
}

void printLine(std::string_view file, int line, std::string_view message) {
  // The line's parts are written with the stream held, so lines from different threads never
  // interleave, and without putting the line together first (a game may trace on every step);
  // flushed so that a program that is stopped from outside still leaves every line it traced.
  char number[16];
  const int digits = std::snprintf(number, sizeof number, "%d", line);
  flockfile(stdout);
  std::fwrite(file.data(), 1, file.size(), stdout);
  std::fputc(':', stdout);
  std::fwrite(number, 1, digits > 0 ? size_t(digits) : 0, stdout);
  std::fwrite(": ", 1, 2, stdout);
  std::fwrite(message.data(), 1, message.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  funlockfile(stdout);
}

}  // namespace

std::string_view fileBaseName(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string formatTraceLine(std::string_view file, int line, std::string_view message) {
  std::string text;
  text.reserve(file.size() + message.size() + 16);
  text += file;
  text += ':';
  text += std::to_string(line);
  text += ": ";
  text += message;
  return text;
}

void traceAt(std::string_view file, int line, std::string_view message) {
  TraceState& s = state();
  if (!s.enabled.load(std::memory_order_relaxed)) return;
  std::shared_ptr<const TraceSink> sink;
  {
    std::lock_guard lock(s.mutex);
    sink = s.sink;
  }
  // Called outside the lock: a sink may itself trace or replace the sink.
  if (sink)
    (*sink)(fileBaseName(file), line, message);
  else
    printLine(fileBaseName(file), line, message);
}

void trace(std::string_view message, SourceLocation where) {
  traceAt(where.file_name(), static_cast<int>(where.line()), message);
}

void setTraceEnabled(bool enabled) { state().enabled.store(enabled, std::memory_order_relaxed); }

bool traceEnabled() { return state().enabled.load(std::memory_order_relaxed); }

void setTraceSink(TraceSink sink) {
  std::shared_ptr<const TraceSink> next;
  if (sink) next = std::make_shared<const TraceSink>(std::move(sink));
  TraceState& s = state();
  std::lock_guard lock(s.mutex);
  s.sink = std::move(next);
}

TraceSink traceSink() {
  TraceState& s = state();
  std::lock_guard lock(s.mutex);
  return s.sink ? *s.sink : TraceSink();
}

TraceCapture::TraceCapture() : previous_(traceSink()) {
  setTraceSink([this](std::string_view file, int line, std::string_view message) {
    lines_.push_back(formatTraceLine(file, line, message));
  });
}

TraceCapture::~TraceCapture() { setTraceSink(std::move(previous_)); }

}  // namespace core
