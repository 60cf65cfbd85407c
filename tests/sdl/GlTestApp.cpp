#include "GlTestApp.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/render/ImageRenderer.h"

namespace platform::testing {

void useOffscreenVideoUnlessSet() {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // The system's GL drivers are unloaded when SDL closes them, and whatever they leak at exit
  // would then be reported from an unknown module that no suppression can name. Keeping them
  // loaded lets the leak checker still read their memory at exit.
  static bool pinned = false;
  if (pinned) return;
  pinned = true;
  for (const char* lib : {"libEGL.so.1", "libEGL_mesa.so.0", "libGL.so.1", "libGLX_mesa.so.0",
                          "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
    dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
}

sdl::SdlApplication* glTestApp(std::string* whyNot) {
  static std::unique_ptr<sdl::SdlApplication> app;
  static std::string error;
  static bool tried = false;
  if (!tried) {
    tried = true;
    useOffscreenVideoUnlessSet();
    sdl::WindowOptions o;
    o.width = 96;
    o.height = 64;
    o.hidden = true;
    app = sdl::SdlApplication::create(o, &error);
    if (!app) std::fprintf(stderr, "GL tests cannot run: %s\n", error.c_str());
  }
  if (!app) {
    if (whyNot) *whyNot = error;
    return nullptr;
  }
  app->makeCurrent();
  // Another application opened and closed by a test takes the image renderer with it; images drawn
  // after it must reach this window's GPU again.
  render::setImageRenderer(app->glRenderer(), render::ImageRendererUse::WhenNeeded);
  return app.get();
}

}  // namespace platform::testing
