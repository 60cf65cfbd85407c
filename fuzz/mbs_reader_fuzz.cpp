// Fuzz target of the data-file reader: an arbitrary image is read in every reader mode and
// everything reachable from its root is walked, as mbs-dump and the engine's value bridge do,
// and then once more through the game schema's typed record classes: every getter of every
// record reached, the behaviour and attribute readers on behaviour records, and the shape
// reader on every stored shape (Box2D's asserts are live, so a shape check that lets bad
// data through stops the run).
// Only the reader's own error may come out; anything else (a crash, a sanitizer report, another
// exception, a huge allocation, a hang) is a finding.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <ostream>
#include <streambuf>
#include <vector>

#include "core/Trace.h"
#include "mbs-dump/MbsJson.h"
#include "mbs/MbsError.h"
#include "mbs/io/MbsReader.h"
#include "virelon/io/AttributeValues.h"
#include "virelon/io/BehaviorReader.h"
#include "virelon/io/MbsValue.h"
#include "virelon/io/ShapeReader.h"
#include "virelon/io/mbs/RecordWalker.h"
#include "virelon/io/mbs/Records.h"
#include "virelon/io/mbs/Typedefs.h"

namespace {

namespace rec = virelon::io::mbs;
using virelon::io::ShapeReader;

struct NullBuffer : std::streambuf {
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Walks records through their generated getters, into record lists, embedded records and
// records held in dynamic values, with a bound on depth and on the records visited.
class TypedWalk final : public rec::RecordWalker {
 public:
  void record(mbs::MbsObject& r) {
    if (depth_ >= 12 || ++visited_ > 4000) return;
    ++depth_;
    if (rec::walkRecord(r, *this)) readers(r);
    --depth_;
  }

  void field(std::string_view, bool) override {}
  void field(std::string_view, int32_t) override {}
  void field(std::string_view, double) override {}
  void field(std::string_view, std::string_view) override {}
  void field(std::string_view, const mbs::MbsDynamic& v) override { dynamic(v); }
  void list(std::string_view, mbs::MbsListBase& cursor) override { listElements(cursor); }
  void embedded(std::string_view, mbs::MbsObject& r) override { record(r); }

  void dynamic(const mbs::MbsDynamic& v) {
    if (auto object = mbs::dynamicAs<mbs::MbsObject>(v)) {
      if (auto* cursor = dynamic_cast<mbs::MbsListBase*>(object.get())) {
        listElements(*cursor);
      } else {
        record(*object);
      }
    }
  }

 private:
  void listElements(mbs::MbsListBase& cursor) {
    if (depth_ >= 12) return;
    const int32_t n = std::min<int32_t>(cursor.length(), 64);
    if (auto* records = dynamic_cast<mbs::MbsList*>(&cursor)) {
      for (int32_t i = 0; i < n && visited_ < 4000; ++i) record(records->getNextObject());
    } else if (auto* values = dynamic_cast<mbs::MbsDynamicList*>(&cursor)) {
      ++depth_;
      for (int32_t i = 0; i < n && visited_ < 4000; ++i) dynamic(values->readObject());
      --depth_;
    }
  }

  // The readers that consume these records, on the records they consume.
  void readers(mbs::MbsObject& r) {
    if (auto* def = dynamic_cast<rec::MbsSnippetDef*>(&r)) {
      (void)virelon::io::BehaviorReader::readBehavior(*def);
    } else if (auto* game = dynamic_cast<rec::MbsGame*>(&r)) {
      (void)virelon::io::AttributeValues::readMap(&game->getGameAttributes());
      auto& shapes = game->getShapes();
      for (int32_t i = 0; i < std::min<int32_t>(shapes.length(), 64); ++i) {
        (void)ShapeReader::createPolygon("MbsPolygon", ShapeReader::readPoints(shapes.getNextObject().getPoints()));
      }
    } else if (auto* type = dynamic_cast<rec::MbsActorType*>(&r)) {
      (void)virelon::io::AttributeValues::readBehaviors(type->getSnippets());
    } else if (auto* circle = dynamic_cast<rec::MbsCircle*>(&r)) {
      const double x = circle->getPosition().getX(), y = circle->getPosition().getY();
      (void)ShapeReader::createCircle(circle->getRadius(), x, y, 32, 32);
    } else if (auto* polygon = dynamic_cast<rec::MbsPolygon*>(&r)) {
      const auto points = ShapeReader::readPoints(polygon->getPoints());
      (void)ShapeReader::createPolygon(polygon->getMbsType().getName(), points, 33, 20);
    }
  }

  int depth_ = 0;
  int visited_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    core::setTraceEnabled(false);
    return true;
  }();
  (void)quiet;
  static NullBuffer nullBuffer;
  static std::ostream sink(&nullBuffer);

  const std::vector<uint8_t> bytes(data, data + size);
  for (int mode = 0; mode < 4; ++mode) {
    const bool storedTypes = (mode & 1) != 0;
    const bool eagerStrings = (mode & 2) != 0;
    mbs::MbsReader reader(virelon::io::mbs::Typedefs::get(), storedTypes, eagerStrings);
    (void)reader.canRead(std::span<const uint8_t>(bytes));
    try {
      reader.readData(bytes);
    } catch (const mbs::MbsError&) {
      continue;
    }
    try {
      mbs::tools::writeImageJson(reader, sink, {32, 20000});
    } catch (const mbs::MbsError&) {
    }
    try {
      (void)virelon::io::toValue(reader.getRoot());
    } catch (const mbs::MbsError&) {
    }
    try {
      TypedWalk walk;
      walk.dynamic(reader.getRoot());
    } catch (const mbs::MbsError&) {
    }
  }
  return 0;
}
