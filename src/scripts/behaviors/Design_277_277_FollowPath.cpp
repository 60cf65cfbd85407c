// Moves its actor from node to node of a path, each node the text "x,y" or "x,y,speed" in scene
// coordinates; the actor's centre heads straight for the node being approached, slowing to the
// remaining distance in the last stretch, and goes on to the next node once it is on it. A looping
// path starts again at its first node. Other scripts can add nodes and clear the path. With the
// level's debug overlay on, the path is drawn.
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Numbers.h"
#include "scripts/shared/DebugOverlay.h"
#include "scripts/shared/ScriptBase.h"
#include "virelon/graphics/G.h"
#include "virelon/utils/Utils.h"

namespace scripts {

using virelon::graphics::G;

namespace {


// A node text's pieces between the commas.
std::vector<std::string> piecesOf(const std::string& node) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t comma; (comma = node.find(',', start)) != std::string::npos; start = comma + 1) {
    out.push_back(node.substr(start, comma - start));
  }
  out.push_back(node.substr(start));
  return out;
}

// The longest leading decimal number of a piece (after blanks); not-a-number when it has none.
double numberIn(std::string_view piece) {
  size_t n = 0;
  while (n < piece.size() && (piece[n] == ' ' || piece[n] == '\t' || piece[n] == '\n' || piece[n] == '\r')) ++n;
  for (size_t end = piece.size(); end > n; --end) {
    const std::string_view part = piece.substr(n, end - n);
    if (!(part.back() >= '0' && part.back() <= '9') && part.back() != '.') continue;
    if (const auto d = core::parseDouble(part)) return *d;
  }
  return std::numeric_limits<double>::quiet_NaN();
}

// A number as "%.15g" writes it.
std::string textOf(double x) {
  char buf[40];
  const auto result = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 15);
  return std::string(buf, result.ptr);
}

}  // namespace

class Design_277_277_FollowPath : public ActorBehavior<Design_277_277_FollowPath> {
 public:
  using Frame::Frame;
  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(ListRef, _Coordinates, "Coordinates")
  VIRELON_ATTR(double, _Xa, "X", 0.0)
  VIRELON_ATTR(double, _Ya, "Y", 0.0)
  VIRELON_ATTR(ListRef, _XY, "XY")
  VIRELON_ATTR(double, _PreviousX, "Previous X", 0.0)
  VIRELON_ATTR(double, _PreviousY, "Previous Y", 0.0)
  VIRELON_ATTR(bool, _First, "First", false)
  VIRELON_ATTR(bool, _Loop, "Loop", true)
  VIRELON_ATTR(double, _FirstX, "First X", 0.0)
  VIRELON_ATTR(double, _FirstY, "First Y", 0.0)
  VIRELON_ATTR(double, _DistanceX, "Distance X", 0.0)
  VIRELON_ATTR(double, _DistanceY, "Distance Y", 0.0)
  VIRELON_ATTR(double, _Distance, "Distance", 0.0)
  VIRELON_ATTR(double, _Direction, "Direction", 0.0)
  VIRELON_ATTR(double, _DefaultSpeed, "Default Speed", 10.0)
  VIRELON_ATTR(double, _CurrentNode, "Current Node", 0.0)
  VIRELON_ATTR(double, _CurrentSpeed, "Current Speed", 0.0)
  VIRELON_ATTR(bool, _JumptoStart, "Jump to Start", true)

  VIRELON_BLOCK(void, AddNode)(double x, double y) { append(textOf(x) + "," + textOf(y)); }
  VIRELON_BLOCK(void, AddNodeWithCustomSpeed)(double x, double y, double speed) {
    append(textOf(x) + "," + textOf(y) + "," + textOf(speed));
  }
  VIRELON_BLOCK(void, ClearPath)() {
    if (_Coordinates.get()) _Coordinates.get()->clear();
    _CurrentNode = 0;
  }

  void init() override {
    // The game data always gives a list; an empty one stands in for a missing one.
    if (!_Coordinates.get()) _Coordinates = core::makeList();
    actor->makeAlwaysSimulate(true);
    _CurrentNode = 0;
    if (_JumptoStart && nodeCount() > 0) {
      const std::vector<std::string> xy = piecesOf(nodeText(0));
      if (xy.size() >= 2) {
        actor->setX(numberIn(xy[0]) - actor->getWidth() * 0.5);
        actor->setY(numberIn(xy[1]) - actor->getHeight() * 0.5);
      }
    }
    addWhenUpdatedListener(nullptr, [this](double, ListRef) {
      if (enabled()) onStep();
    });
    addWhenDrawingListener(nullptr, [this](std::shared_ptr<G> g, double, double) {
      if (enabled() && g) draw(*g);
    });
  }

 private:
  size_t nodeCount() const { return _Coordinates.get()->size(); }
  std::string nodeText(size_t i) const { return virelon::behavior::convert::toText((*_Coordinates.get())[i]); }
  void append(const std::string& node) { _Coordinates.get()->push_back(Value(node)); }

  // The node's pieces, kept in "XY" as the game data sees it.
  std::vector<std::string> split(size_t i) {
    std::vector<std::string> pieces = piecesOf(nodeText(i));
    const ListRef list = core::makeList();
    for (const std::string& p : pieces) list->push_back(Value(p));
    _XY = list;
    return pieces;
  }

  void onStep() {
    if (nodeCount() == 0) {
      actor->setVelocity(0, 0);
      return;
    }
    if (_Loop && core::toInt32(_CurrentNode) >= int64_t(nodeCount())) _CurrentNode = 0;
    const int32_t node = core::toInt32(_CurrentNode);
    if (node < 0 || size_t(node) >= nodeCount()) return;
    const std::vector<std::string> xy = split(size_t(node));
    if (xy.size() < 2) return;
    _Xa = numberIn(xy[0]);
    _Ya = numberIn(xy[1]);
    _CurrentSpeed = xy.size() > 2 ? numberIn(xy[2]) : _DefaultSpeed.get();
    _DistanceX = _Xa - actor->getXCenter();
    _DistanceY = _Ya - actor->getYCenter();
    _Distance = std::sqrt(_DistanceY * _DistanceY + _DistanceX * _DistanceX);
    _Direction = std::atan2(_DistanceY.get(), _DistanceX.get()) * virelon::utils::Utils::RAD_TO_DEG;
    if (!(_Distance > 0)) {
      actor->setVelocity(0, 0);
      _CurrentNode += 1;
      return;
    }
    double speed = _CurrentSpeed;
    if (_Distance <= speed) speed = _Distance;
    actor->setVelocity(_Direction, speed);
  }

  // Lines between the nodes, a dot on each and, on a loop, the closing line; camera-relative.
  void draw(G& g) {
    if (!DebugOverlay::setUpPen(g)) return;
    const double radius = DebugOverlay::strokeThickness();
    const double sx = getScreenX(), sy = getScreenY();
    _First = true;
    for (size_t i = 0; i < nodeCount(); ++i) {
      const std::vector<std::string> xy = split(i);
      const double x = numberIn(xy[0]), y = xy.size() > 1 ? numberIn(xy[1]) : std::nan("");
      if (_First) {
        _First = false;
        _FirstX = x;
        _FirstY = y;
        _PreviousX = x;
        _PreviousY = y;
      } else {
        _Xa = x;
        _Ya = y;
        g.drawLine(_PreviousX - sx, _PreviousY - sy, _Xa - sx, _Ya - sy);
        _PreviousX = x;
        _PreviousY = y;
      }
      g.fillCircle(_PreviousX - sx, _PreviousY - sy, radius);
    }
    if (_Loop && nodeCount() > 0) g.drawLine(_PreviousX - sx, _PreviousY - sy, _FirstX - sx, _FirstY - sy);
  }
};

VIRELON_REGISTER(Design_277_277_FollowPath)

}  // namespace scripts
