// The level's debug overlay: while on, the physics world's debug view (shapes, joints, boxes,
// centres of mass as chosen) and, over the scene, each simulated actor's velocity as a line and
// its type and id as a label, and the mouse position. Three controls switch it and make the game
// faster or slower by shortening or lengthening the engine's fixed step. The movers that draw
// their own paths read its "_Enabled", "_CustomColor" and "_StrokeThickness" by name.
#include <box2d/b2_draw.h>

#include <algorithm>
#include <string>

#include "core/Numbers.h"
#include "core/Trace.h"
#include "scripts/shared/ScriptBase.h"
#include "virelon/engine/Engine.h"
#include "virelon/graphics/G.h"
#include "virelon/models/Font.h"
#include "virelon/models/actor/ActorType.h"
#include "virelon/physics/DebugDraw.h"

namespace scripts {

using virelon::Engine;
using virelon::graphics::G;
using virelon::models::Font;

// Two paths run side by side here. The physics view is set up once per switch-on by the Enable
// event, while the actor and mouse layer is redrawn by the drawing listener, which tests
// "_Enabled" each time. The attributes for the screen centre and the text are scratch space,
// overwritten for each actor or label drawn. Start-up and the toggle control both go through
// Enable, so the physics view picks up the chosen options at those moments.
class Design_903_903_GameDebugger : public SceneBehavior<Design_903_903_GameDebugger> {
 public:
  using Frame::Frame;

  static constexpr double kStartStep = 10;

  // The overlay's own switch, separate from the behaviour's enabled(): the drawing listener needs
  // both, the controls only the latter, so they still work while the overlay is off.
  VIRELON_ATTR(bool, _Enabled, "Enabled", true)
  VIRELON_ATTR(double, _StepSize, "Step Size", 0.0)
  VIRELON_ATTR(double, _StrokeThickness, "Stroke Thickness", 2.0)
  VIRELON_ATTR(double, _XCenterOnScreen, "X Center On Screen", 0.0)
  VIRELON_ATTR(double, _YCenterOnScreen, "Y Center On Screen", 0.0)
  VIRELON_ATTR(bool, _DrawOrientation, "Draw Orientation", true)
  VIRELON_ATTR(bool, _DrawVelocity, "Draw Velocity", true)
  VIRELON_ATTR(std::string, _Text, "Text", "")
  VIRELON_ATTR(double, _ActorIDXOffset, "Actor ID X-Offset", 0.0)
  VIRELON_ATTR(double, _ActorIDYOffset, "Actor ID Y-Offset", 32.0)
  VIRELON_ATTR(bool, _DrawActorIDs, "Draw Actor IDs", false)
  VIRELON_ATTR(bool, _ExcludeLightweightActors, "Exclude Lightweight Actors", true)
  VIRELON_ATTR(bool, _MouseasSceneCoordinates, "Mouse as Scene Coordinates", false)
  VIRELON_ATTR(double, _MouseXOffset, "Mouse X-Offset", 8.0)
  VIRELON_ATTR(double, _MouseYOffset, "Mouse Y-Offset", 0.0)
  VIRELON_ATTR(bool, _DrawMousePosition, "Draw Mouse Position", false)
  VIRELON_ATTR(std::string, _ToggleControl, "Toggle Control")
  VIRELON_ATTR(std::string, _IncreaseGameSpeedControl, "Increase Game Speed Control")
  VIRELON_ATTR(std::string, _DecreaseGameSpeedControl, "Decrease Game Speed Control")
  VIRELON_ATTR(std::shared_ptr<Font>, _Font, "Font")
  VIRELON_ATTR(double, _VelocityColor, "Velocity Color", 32768.0)
  VIRELON_ATTR(double, _CustomColor, "Custom Color", 128.0)
  VIRELON_ATTR(bool, _DrawShapes, "Draw Shapes", true)
  VIRELON_ATTR(bool, _DrawJoints, "Draw Joints", true)
  VIRELON_ATTR(bool, _DrawAxisAlignedBoundingBoxes, "Draw Axis-Aligned Bounding Boxes", false)

  VIRELON_EVENT(Enable)() {
    enableDebugDrawing();
    // Without physics there is no world view to configure, but the listener's own layer still
    // draws.
    if (Engine::NO_PHYSICS) return;
    virelon::physics::DebugDraw* drawer = Engine::debugDrawer();
    if (drawer == nullptr) return;
    drawer->setLineThickness(_StrokeThickness);
    // The mask is built from zero and replaces the old one, so an option turned off since the last
    // Enable is cleared too. A change to these options shows only after the next Enable.
    uint32_t flags = 0;
    if (_DrawShapes) flags |= b2Draw::e_shapeBit;
    if (_DrawJoints) flags |= b2Draw::e_jointBit;
    if (_DrawAxisAlignedBoundingBoxes) flags |= b2Draw::e_aabbBit;
    // Box2D draws a body's axes at its centre of mass, which is how this bit shows orientation.
    if (_DrawOrientation) flags |= b2Draw::e_centerOfMassBit;
    drawer->SetFlags(flags);
  }

  void init() override {
    // Overwrites any configured "Step Size". The engine's own step is not written until a speed
    // control is released, when it becomes 9 or 11.
    _StepSize = kStartStep;
    if (_Enabled) {
      _customEvent_Enable();
    } else {
      disableDebugDrawing();
    }
    addWhenDrawingListener(nullptr, [this](std::shared_ptr<G> g, double, double) {
      if (enabled() && _Enabled && g) draw(*g);
    });
    onRelease(_ToggleControl, [this] {
      _Enabled = !_Enabled;
      if (_Enabled) {
        _customEvent_Enable();
      } else {
        disableDebugDrawing();
      }
    });
    // A shorter step runs more steps in each second of real time: the game goes faster.
    onRelease(_IncreaseGameSpeedControl, [this] { setStep(std::max(1.0, _StepSize - 1)); });
    // Slowing has no ceiling, while speeding up stops at 1: nine releases take 10 down to 1 and
    // further ones leave it there.
    onRelease(_DecreaseGameSpeedControl, [this] { setStep(_StepSize + 1); });
  }

 private:
  template <class F>
  void onRelease(const std::string& control, F act) {
    // Acting on release gives one change per press, however long the control is held. The action
    // is captured by value because the listener outlives this call.
    addKeyStateListener(control, [this, act](bool, bool released, ListRef) {
      if (released && enabled()) act();
    });
  }

  void setStep(double step) {
    // The attribute, the engine's whole-number step and the log line are updated together, so
    // speed changes should come through here.
    _StepSize = step;
    Engine::STEP_SIZE = core::toInt32(_StepSize);
    core::trace("Step Size: " + core::formatNumber(_StepSize));
  }

  void draw(G& g) {
    if (_Font.get() && _Font.get() != g.font) g.setFont(_Font.get());
    // From here on coordinates are relative to the screen, so scene positions need the camera
    // subtracted first.
    g.translateToScreen();
    if (_DrawOrientation || _DrawVelocity || _DrawActorIDs) {
      for (const ActorPtr& a : Engine::engine->actorList()) {
        // Recycled actors can still be in the list, so they are skipped along with dead ones and
        // those off screen.
        if (!a || a->dead || a->recycled || !a->isOnScreenCache) continue;
        if (_ExcludeLightweightActors && a->physicsMode != virelon::models::kNormalPhysics) continue;
        drawActor(g, *a);
      }
    }
    if (_DrawMousePosition) {
      double mx = getMouseX(), my = getMouseY();
      // The label's place is fixed before the camera is added, so only the printed numbers change.
      // With the mouse at (100, 50), the camera at (300, 0) and the default offsets, the text
      // reads (400, 50) but is drawn at (108, 50).
      const double labelX = mx + _MouseXOffset, labelY = my + _MouseYOffset;
      if (_MouseasSceneCoordinates) {
        mx += getScreenX();
        my += getScreenY();
      }
      _Text = "(" + core::formatNumber(mx) + ", " + core::formatNumber(my) + ")";
      g.drawString(_Text.get(), labelX, labelY);
    }
  }

  void drawActor(G& g, virelon::models::Actor& a) {
    g.strokeSize = core::toInt32(_StrokeThickness);
    _XCenterOnScreen = a.getXCenter() - getScreenX();
    _YCenterOnScreen = a.getYCenter() - getScreenY();
    if (_DrawVelocity) {
      g.strokeColor = core::toInt32(_VelocityColor);
      // One unit of velocity is drawn as one unit of length: a centre at 200 with an x velocity of
      // 20 gives a line ending at 220.
      g.drawLine(_XCenterOnScreen, _YCenterOnScreen, _XCenterOnScreen + a.getXVelocity(),
                 _YCenterOnScreen + a.getYVelocity());
    }
    if (!_DrawActorIDs) return;
    _Text = (a.getType() ? a.getType()->sID() : std::string("null")) + " (" + core::formatInt(a.ID) + ")";
    // With no font to measure, both stay 0 and the label starts at the centre plus the offsets
    // instead of being centred there.
    double width = 0, height = 0;
    if (g.font && g.font->font) {
      width = g.font->font->getTextWidth(_Text.get(), g.font->letterSpacing, g.font->fontScale);
      height = g.font->getHeight();
    }
    // The measured size is divided by the scale to match the drawing coordinates, then halved to
    // centre the text: a width of 80 at scale 2 moves it left by 20.
    g.drawString(_Text.get(), _XCenterOnScreen - width / Engine::SCALE * 0.5 + _ActorIDXOffset,
                 _YCenterOnScreen - height / Engine::SCALE * 0.5 + _ActorIDYOffset);
  }
};

VIRELON_REGISTER(Design_903_903_GameDebugger)

}  // namespace scripts
