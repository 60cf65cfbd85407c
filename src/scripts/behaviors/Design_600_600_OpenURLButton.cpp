// Buttons that open a web page in the system browser when a click on them is released: a press
// and a release over the button with the pointer never leaving it in between. The page opens only
// through the scripting interface's browser call, which accepts web addresses alone and starts the
// browser without a shell. The desktop button fixes itself to the screen; the two mobile variants
// switch themselves off as they are created, so on this platform they keep the look they were
// created with and react to nothing.
#include <string>

#include "scripts/shared/ScriptBase.h"

namespace scripts {

namespace {

struct UrlButtonKind {
  const char* defaultUrl;
  bool desktop;  // false: a mobile variant, disabled at creation
};

constexpr const char* kHomePage = "https://example.com/";
constexpr UrlButtonKind kDesktop{kHomePage, true}, kAndroid{"", false}, kIos{kHomePage, false};

class OpenUrlButton : public virelon::behavior::ActorScript {
 public:
  using ScriptSelf = OpenUrlButton;
  OpenUrlButton(ActorPtr owner, const UrlButtonKind& kind) : ActorScript(std::move(owner)), kind_(kind) {
    _URL = kind.defaultUrl;
  }

  VIRELON_ATTR(std::string, _URL, "URL", "")
  VIRELON_ATTR(std::string, _PressedAnimation, "Pressed Animation", "")
  VIRELON_ATTR(bool, _Down, "Down", false)
  VIRELON_ATTR(std::string, _NormalAnimation, "Normal Animation", "")
  VIRELON_ATTR(std::string, _HoverAnimation, "Hover Animation", "")

  VIRELON_EVENT(Action)() { openURLInBrowser(_URL); }

  void init() override {
    if (kind_.desktop) {
      actor->anchorToScreen();
    } else {
      disableThisBehavior();
    }
    onMouse(3, [this] {
      actor->setAnimation(_PressedAnimation);
      _Down = true;
    });
    onMouse(5, [this] {
      if (_Down) openURLInBrowser(_URL);
      actor->setAnimation(_HoverAnimation);
      _Down = false;
    });
    onMouse(1, [this] { actor->setAnimation(_HoverAnimation); });
    onMouse(-1, [this] {
      actor->setAnimation(_NormalAnimation);
      _Down = false;
    });
  }

 private:
  template <class F>
  void onMouse(double state, F f) {
    addMouseOverActorListener(actor, virelon::behavior::bindToScript(*this, [this, state, f](double s) {
                                if (enabled() && s == state) f();
                              }));
  }

  const UrlButtonKind& kind_;
};

}  // namespace

#define URL_BUTTON_MEMBER(Name, kind)                                                     \
  class Name : public virelon::behavior::Frame<Name, OpenUrlButton> {                     \
   public:                                                                               \
    explicit Name(ActorPtr a = nullptr) : Frame(std::move(a), kind) {}                    \
  };                                                                                     \
  VIRELON_REGISTER(Name)

URL_BUTTON_MEMBER(Design_600_600_OpenURLButton, kDesktop)
URL_BUTTON_MEMBER(Design_597_597_OpenURLButtonAndroid, kAndroid)
URL_BUTTON_MEMBER(Design_315_315_OpenURLButtoniOS, kIos)

#undef URL_BUTTON_MEMBER

}  // namespace scripts
