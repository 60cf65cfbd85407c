#pragma once

#include <string>

#include "platform/sdl/SdlApplication.h"

namespace platform::testing {

// The largest premultiplied channel difference a GL golden picture allows against its reference.
inline constexpr int kGlTolerance = 2;

// One small hidden window with its GL context, shared by the GL tests of this binary. It opens
// on SDL's offscreen driver unless SDL_VIDEODRIVER names another. Null when no GL context can
// be had, with the reason in `whyNot`. The context is current on return and its renderer draws
// the images that need the GPU.
sdl::SdlApplication* glTestApp(std::string* whyNot);

// Makes sure tests open windows on the offscreen driver unless the environment chose one.
void useOffscreenVideoUnlessSet();

}  // namespace platform::testing

// Skips the test, saying why, when the machine cannot make a GL context at all.
#define VIRELON_REQUIRE_GL(app)                          \
  std::string whyNoGl_;                                  \
  auto* app = ::platform::testing::glTestApp(&whyNoGl_); \
  if (!app) GTEST_SKIP() << "no GL context on this machine: " << whyNoGl_
