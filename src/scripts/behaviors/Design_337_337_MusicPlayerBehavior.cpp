// The mute settings applied to the sound channels when a menu scene starts, and toggled by the
// "Mute Music" and "Mute Sounds" controls (on their release) while it runs: music plays on
// channel 0, effects on channels 1 to 3; an unmuted channel plays at 0.8, a muted one at 0.
// Also the game's empty class scripts.MyScripts, which nothing uses.
#include <initializer_list>

#include "core/ClassInfo.h"
#include "core/Object.h"
#include "scripts/shared/ScriptBase.h"

namespace scripts {

namespace {

constexpr double kUnmuted = 0.8;

struct MuteSetting {
  const char* name;  // the game attribute and the control
  std::initializer_list<int32_t> channels;
};

const MuteSetting kMusic{"Mute Music", {0}};
const MuteSetting kSounds{"Mute Sounds", {1, 2, 3}};

}  // namespace

class Design_337_337_MusicPlayerBehavior : public SceneBehavior<Design_337_337_MusicPlayerBehavior> {
 public:
  using Frame::Frame;

  void init() override {
    for (const MuteSetting* setting : {&kMusic, &kSounds}) apply(*setting, muted(*setting));
    for (const MuteSetting* setting : {&kMusic, &kSounds}) {
      addKeyStateListener(setting->name, [this, setting](bool, bool released, ListRef) {
        if (!released || !enabled() || isTransitioning()) return;
        const bool mute = !muted(*setting);
        setGameAttribute(setting->name, Value(mute));
        apply(*setting, mute);
      });
    }
  }

 private:
  static bool muted(const MuteSetting& setting) { return asBoolean(getGameAttribute(setting.name)); }
  static void apply(const MuteSetting& setting, bool mute) {
    for (int32_t channel : setting.channels) setVolumeForChannel(mute ? 0.0 : kUnmuted, channel);
  }
};

VIRELON_REGISTER(Design_337_337_MusicPlayerBehavior)

// An empty class of the game's own, registered by its name.
class MyScripts : public core::Object {
  CORE_REFLECTED_CLASS()
};

const core::ClassInfo& MyScripts::staticClassInfo() {
  static const core::ClassInfo info = core::ClassBuilder<MyScripts>("scripts.MyScripts").factory().build();
  return info;
}

const core::ClassInfo& registerClass_MyScripts() { return MyScripts::staticClassInfo(); }

}  // namespace scripts
