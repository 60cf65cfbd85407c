// The browser launcher: refused addresses never start anything, record mode starts nothing,
// and a launched address reaches the launcher as one untouched argument, with no shell between.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/Trace.h"
#include "platform/net/UrlOpener.h"

using platform::UrlOpener;

TEST(UrlOpener, RecordModeKeepsAcceptedAddressesAndTracesRefusals) {
  core::TraceCapture trace;
  UrlOpener opener(UrlOpener::Mode::Record, "/nonexistent/launcher");  // never started
  EXPECT_TRUE(opener.open("https://example.com/a"));
  EXPECT_FALSE(opener.open("file:///etc/passwd"));
  EXPECT_FALSE(opener.open("https://x.test/; rm -rf ~"));
  EXPECT_TRUE(opener.open("http://example.org"));
  EXPECT_EQ(opener.opened(), (std::vector<std::string>{"https://example.com/a", "http://example.org"}));
  ASSERT_EQ(trace.lines().size(), 2u);
  EXPECT_NE(trace.lines()[0].find("file:///etc/passwd"), std::string::npos);
}

TEST(UrlOpener, LaunchPassesTheAddressAsOneArgumentWithoutAShell) {
  const auto record = std::filesystem::temp_directory_path() / ("argv-" + std::to_string(::getpid()) + ".txt");
  std::filesystem::remove(record);
  ::setenv("VIRELON_ARGV_RECORD", record.c_str(), 1);
  // Characters a shell would act on; here they are only data.
  const std::string url = "https://example.com/a;b&c=$(touch%20x)!d*'e'";
  UrlOpener opener(UrlOpener::Mode::Launch, VIRELON_ARGV_RECORDER);
  ASSERT_TRUE(opener.open(url));

  std::string text;
  for (int i = 0; i < 200 && text.find('\n', text.find('\n') + 1) == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(record);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::filesystem::remove(record);
  EXPECT_EQ(text, "1\n" + url + "\n");
}

TEST(UrlOpener, ALauncherThatCannotStartIsReported) {
  core::TraceCapture trace;
  UrlOpener opener(UrlOpener::Mode::Launch, "/nonexistent/launcher");
  EXPECT_FALSE(opener.open("https://example.com"));
  ASSERT_EQ(trace.lines().size(), 1u);
  EXPECT_NE(trace.lines()[0].find("cannot start"), std::string::npos);
  EXPECT_TRUE(opener.opened().empty());
}
