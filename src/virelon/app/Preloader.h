#pragma once
// The sprite shown while the asset library loads. It draws nothing; when loading completes it
// makes one SplashBox and keeps no reference to it.
#include "platform/display/DisplayObjectContainer.h"

namespace virelon::app {

struct SplashBox {};

class VirelonPreloader : public platform::Sprite {
 public:
  VirelonPreloader();
  void onLoaded();
};

}  // namespace virelon::app
