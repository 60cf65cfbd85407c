/*
 * Checks how trace lines are formatted and where they go: to a capture, a custom sink or standard
 * output. The sink and the enabled flag are shared by the whole program, so a test that changes
 * them must put them back before it ends. The last test covers the script error type, which keeps
 * its text whole.
 */
#include "core/Trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ScriptError.h"

namespace {

TEST(Trace, LineCarriesBaseNameAndCallerLine) {
  core::TraceCapture capture;
  // The call must stay on the very next line, or the expected number is wrong.
  const int line = __LINE__ + 1;
  core::trace("hello");
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0], "TraceTest.cpp:" + std::to_string(line) + ": hello");
}

TEST(Trace, TraceAtDropsDirectories) {
  core::TraceCapture capture;
  core::traceAt("/a/b/Engine.cpp", 12, "x");
  core::traceAt("C:\\game\\src\\Utils.hx", 3, "y");
  // An empty message still leaves the colon and space after the line number.
  core::traceAt("Utils", 0, "");
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"Engine.cpp:12: x", "Utils.hx:3: y", "Utils:0: "}));
}

TEST(Trace, DisabledTraceReachesNoOne) {
  core::TraceCapture capture;
  core::setTraceEnabled(false);
  EXPECT_FALSE(core::traceEnabled());
  core::trace("silent");
  // Must be turned on again, or later traces in this process would be lost.
  core::setTraceEnabled(true);
  core::trace("loud");
  EXPECT_EQ(capture.lines().size(), 1u);
}

TEST(Trace, SinkReplacementAndRestore) {
  struct Call {
    std::string file;
    int line;
    std::string message;
  };
  std::vector<Call> calls;
  core::setTraceSink([&](std::string_view file, int line, std::string_view message) {
    // The views are copied into strings, since they need not outlive the call.
    calls.push_back({std::string(file), line, std::string(message)});
  });
  {
    core::TraceCapture nested;  // takes over, then gives the custom sink back
    core::traceAt("dir/F.cpp", 1, "to capture");
    EXPECT_EQ(nested.lines().size(), 1u);
  }
  core::traceAt("dir/F.cpp", 2, "to sink");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].file, "F.cpp");
  EXPECT_EQ(calls[0].line, 2);
  EXPECT_EQ(calls[0].message, "to sink");

  core::setTraceSink(nullptr);  // back to standard output
  EXPECT_FALSE(core::traceSink());
  // Capturing has to start before the trace that it should see.
  testing::internal::CaptureStdout();
  core::traceAt("x/Main.cpp", 7, "printed");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Main.cpp:7: printed\n");
  EXPECT_EQ(calls.size(), 1u);
}

TEST(Trace, SinkMayTraceItself) {
  // A sink that traces again (e.g. a forwarding sink) must not deadlock.
  int depth = 0;
  core::setTraceSink([&](std::string_view, int, std::string_view message) {
    // Traces again on the first call only, so the recursion ends at a depth of 2.
    if (depth++ == 0) core::traceAt("F", 1, std::string(message) + " again");
  });
  core::traceAt("F", 1, "once");
  EXPECT_EQ(depth, 2);
  // The sink refers to the local depth and must be gone before this function returns.
  core::setTraceSink(nullptr);
}

TEST(ScriptError, CarriesTheThrownText) {
  // The length 9 is needed: built from the literal alone, the string would end at the NUL after
  // "bad".
  const std::string text("bad\0value", 9);
  try {
    throw core::ScriptError(text);
  } catch (const std::runtime_error& e) {
    const auto* script = dynamic_cast<const core::ScriptError*>(&e);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->text(), text);  // whole, even past a NUL
    EXPECT_STREQ(e.what(), "bad");
  }
  const core::ScriptError a("copy me");
  const core::ScriptError b = a;
  EXPECT_EQ(b.text(), "copy me");
}

}  // namespace
