// The resource list (resources.mbs) and the images and sounds each resource brings along.
#include <cmath>
#include <fstream>
#include <sstream>

#include "mbswriter/MbsWriter.h"
#include "packer/PackerImpl.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Png.h"
#include "virelon/io/mbs/Records.h"
#include "virelon/io/mbs/Typedefs.h"

namespace packer {

using namespace virelon::io::mbs;
using Obj = std::shared_ptr<::mbs::MbsObject>;

namespace {

std::string size(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

// Gives exactly one duration per frame, in milliseconds. A missing key gives each frame 100, a
// single number is repeated for all frames, and a list is taken as it stands but must have as many
// entries as there are frames. With 3 frames, 80 becomes 80, 80, 80, while a list of two values
// fails.
std::vector<int32_t> durationsOf(const JsonNode& owner, size_t frames, const char* key = "durations") {
  // The check fails on the node it was handed, so a bad entry in a list is reported at that
  // entry's own index and not at the list as a whole. Zero is accepted.
  auto durationOf = [](const JsonNode& x) {
    const int32_t v = x.asInt();
    if (v < 0) x.fail("a duration is 0 or more milliseconds");
    return v;
  };
  std::vector<int32_t> out;
  auto d = owner.find(key);
  if (!d) return std::vector<int32_t>(frames, 100);
  if (d->isNumber()) return std::vector<int32_t>(frames, durationOf(*d));
  for (const JsonNode& x : d->elements()) out.push_back(durationOf(x));
  if (out.size() != frames) {
    d->fail(std::to_string(out.size()) + " durations for " + std::to_string(frames) + " frames");
  }
  return out;
}

// The list must already have been created for values.size() entries; callers pass the result of a
// create call made with that same count.
void writeInts(::mbs::MbsIntList& list, const std::vector<int32_t>& values) {
  for (int32_t v : values) list.writeInt(v);
}

// The UTF-8 characters of a text, as code points.
std::vector<uint32_t> codePoints(const JsonNode& node) {
  const std::string t = node.asString();
  std::vector<uint32_t> out;
  for (size_t i = 0; i < t.size();) {
    const auto c = uint8_t(t[i]);
    // The high bits of the lead byte give the length of the sequence: 110 means 2 bytes, 1110
    // means 3 and 11110 means 4. A continuation byte in lead position matches none of these and
    // gives 0.
    const int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // This refuses a bad lead byte and a sequence that runs past the end of the text, so the loop
    // below cannot read beyond the string.
    if (n == 0 || i + n > t.size()) node.fail("not valid UTF-8");
    // The mask strips the length bits from the lead byte, and each further byte adds six bits. For
    // the bytes C3 A9, n is 2, the mask is 1F and v starts at 3; shifting by six and adding 29
    // gives E9, the code point of é.
    uint32_t v = n == 1 ? c : c & (0x7F >> n);
    for (int k = 1; k < n; ++k) v = v << 6 | (uint8_t(t[i + k]) & 0x3F);
    out.push_back(v);
    i += size_t(n);
  }
  return out;
}

// Works in one pass over the source, so the ampersands it adds are not escaped a second time.
// Apostrophes stay as they are, which is enough for text placed in double-quoted attributes.
std::string xmlEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

}  // namespace

// Fills the list in the order given, one slot for each point, so the list must have been created
// with points.size() entries.
void setPoints(::mbs::MbsListOf<MbsPoint>& list, const std::vector<std::pair<double, double>>& points) {
  for (const auto& [x, y] : points) {
    MbsPoint& p = list.getNextObject();
    p.setX(x);
    p.setY(y);
  }
}

// Builds one record for each item of a resource kind, then a list of those records as the root of
// the image. The writer for each kind checks its description, writes its asset files and hands its
// record back through the last argument; the fields common to all resources are set here
// afterwards. A PackError from any item ends the whole run before resources.mbs is written.
void PackerImpl::writeResources() {
  ::mbs::tools::MbsWriter w(Typedefs::get());
  w.intern("");
  std::vector<::mbs::MbsDynamic> records;
  for (const Item& it : items_) {
    ::mbs::MbsDynamic record;
    switch (it.kind) {
      case Kind::Tileset: writeTileset(w, it, record); break;
      case Kind::Sprite: writeSprite(w, it, record); break;
      case Kind::Actor: writeActor(w, it, record); break;
      case Kind::Background: writeBackground(w, it, record); break;
      case Kind::Font: writeFont(w, it, record); break;
      case Kind::Sound: writeSound(w, it, record); break;
      // Items of other kinds get no record, so the list can be shorter than items_.
      default: continue;
    }
    // The cast result is used without a test, so a writer added to the switch must store a record
    // type derived from MbsResource.
    auto* resource = dynamic_cast<MbsResource*>(std::get<Obj>(record).get());
    resource->setId(it.id);
    resource->setName(it.name);
    resource->setDescription(it.node.text("description", ""));
    int32_t atlas = -1;
    // An atlas named by the item itself wins, and it must exist. Otherwise the first atlas that
    // lists this item among its members is taken. An item that no atlas lists falls back to the
    // first atlas, or to 0 when there are none.
    if (auto a = it.node.find("atlas")) {
      atlas = a->asInt();
      if (!atlasMembers_.count(atlas)) a->fail("no atlas with id " + std::to_string(atlas));
    } else {
      for (const auto& [id, members] : atlasMembers_) {
        // The test for a negative value keeps the first match when several atlases list the same
        // item.
        if (atlas < 0 && std::find(members.begin(), members.end(), it.id) != members.end()) atlas = id;
      }
      if (atlas < 0) atlas = atlasMembers_.empty() ? 0 : atlasMembers_.begin()->first;
    }
    resource->setAtlasID(atlas);
    resourceAtlas_[it.id] = atlas;
    records.push_back(record);
  }
  // The list is allocated only now because its length must be known up front, and that depends on
  // how many items were skipped above.
  auto list = std::make_shared<::mbs::MbsDynamicList>(w);
  list->allocateNew(int32_t(records.size()));
  for (const auto& r : records) list->writeObject(r);
  // The root has to be set before finish(), which fills in the header and may be called only once.
  w.header().setRoot(Obj(list));
  const auto bytes = w.finish();
  writeFile("assets/data/resources.mbs", std::string(bytes.begin(), bytes.end()));
}

// Cuts one sheet image into a grid of equal tiles and writes a record for each tile listed in the
// description; cells that are not listed get no record. A tile may also bring its own strip or
// autotile template, which is written as a separate picture.
void PackerImpl::writeTileset(::mbs::tools::MbsWriter& w, const Item& it, ::mbs::MbsDynamic& out) {
  const JsonNode& n = it.node;
  // The keys id, name, description and atlas are listed here although this method does not read
  // all of them from the node. A new key shared by all resources must be added to the list in each
  // writer, or expectObject refuses it.
  n.expectObject({"id", "name", "description", "atlas", "image", "tileWidth", "tileHeight", "tiles", "readableImages"});
  const int32_t tw = n.integer("tileWidth"), th = n.integer("tileHeight");
  if (tw <= 0 || th <= 0) n.fail("tileWidth and tileHeight must be above 0");
  auto sheet = loadImage(it, n.at("image"));
  // The remainder tests alone would let an image of width or height 0 through, so the size is also
  // compared with one tile. A 96x64 sheet with 32x32 tiles passes and gives 3 across and 2 down.
  if (sheet->width() % tw != 0 || sheet->height() % th != 0 || sheet->width() < tw || sheet->height() < th) {
    n.at("image").fail("the " + size(sheet->width(), sheet->height()) + " image is not a whole number of " +
                       size(tw, th) + " tiles");
  }
  const int32_t across = sheet->width() / tw, down = sheet->height() / th;
  writeScaled(it, n.at("image"), *sheet, tw, th, "tileset-" + std::to_string(it.id) + ".png");

  auto rec = make<MbsTileset>(w);
  rec->setAcross(across);
  rec->setDown(down);
  rec->setReadableImages(n.boolean("readableImages", false));
  rec->setTileWidth(tw);
  rec->setTileHeight(th);
  std::vector<JsonNode> tiles = n.has("tiles") ? n.at("tiles").elements() : std::vector<JsonNode>{};
  auto& list = rec->createTiles(int32_t(tiles.size()));
  // The reference fills the tileset's entry in tilesetTiles_ while the loop checks for duplicates.
  // The entry is created even when the tileset lists no tiles.
  std::set<int32_t>& ids = tilesetTiles_[it.id];
  for (const JsonNode& t : tiles) {
    t.expectObject({"id", "frame", "collision", "metadata", "strip", "durations", "autotile", "template", "merge"});
    const int32_t id = t.integer("id");
    if (id < 0 || id > 1023) t.at("id").fail("tile ids are 0 to 1023");
    if (!ids.insert(id).second) t.at("id").fail("duplicate tile id " + std::to_string(id));
    // Without a frame key the tile id doubles as its cell in the sheet. On a 4x4 sheet, tile 20
    // therefore needs an explicit frame from 0 to 15, and this holds for animated tiles too.
    const int32_t frame = t.integer("frame", id);
    if (frame < 0 || frame >= across * down) {
      t.fail("frame " + std::to_string(frame) + " lies outside the " + std::to_string(across) + "x" +
             std::to_string(down) + " tile sheet");
    }
    // The value -1 stands for no collision shape and skips the lookup.
    const int32_t collision = t.integer("collision", -1);
    if (collision != -1 && !collisionShapes_.count(collision)) {
      t.at("collision").fail("no collision shape with id " + std::to_string(collision));
    }
    int32_t autotile = -1;
    std::vector<int32_t> durations{100};
    // Both forms would write their picture under the same name, made of the tileset id and the
    // tile id, and both set the durations.
    if (t.has("strip") && t.has("autotile")) t.fail("a tile is animated by a strip or by an autotile template, not both");
    if (auto strip = t.find("strip")) {
      auto image = loadImage(it, *strip);
      // A list of durations decides the frame count; otherwise the width of the strip does. With
      // 32 pixel tiles a 96 pixel strip has 3 frames, but given two durations it is expected to be
      // 64 wide and is refused. A width of 100 also gives 3 by division and then fails the exact
      // comparison below.
      const size_t frames = t.has("durations") && t.at("durations").isArray() ? t.at("durations").size()
                                                                               : size_t(image->width() / tw);
      durations = durationsOf(t, frames);
      if (image->width() != int(frames) * tw || image->height() != th) {
        strip->fail("the strip is " + size(image->width(), image->height()) + ", not " + std::to_string(frames) +
                    " frames of " + size(tw, th));
      }
      writeScaled(it, *strip, *image, tw, th, "tileset-" + std::to_string(it.id) + "-" + std::to_string(id) + ".png");
    } else if (auto format = t.find("autotile")) {
      // A format is given by id or by name. The -2 only holds the place until the name is looked
      // up; a value that is neither a number nor a text keeps it and goes to the id check.
      autotile = format->isNumber() ? format->asInt() : -2;
      if (format->isString()) {
        auto found = autotileFormats_.find(format->asString());
        if (found == autotileFormats_.end()) format->fail("no autotile format named \"" + format->asString() + "\"");
        autotile = found->second;
      } else if (!autotileFormatIds_.count(autotile)) {
        format->fail("no autotile format with id " + std::to_string(autotile));
      }
      // The pair is the size of one template frame, counted in tiles.
      const auto [fa, fd] = autotileSizes_.at(autotile);
      auto image = loadImage(it, t.at("template"));
      // The guard avoids a division by zero, and the test below then demands an exact fit. If a
      // format were 4 tiles across with 32 pixel tiles, a frame would be 128 wide and a 256 pixel
      // template would hold 2 frames.
      const int32_t frames = fa > 0 && tw > 0 ? image->width() / (fa * tw) : 0;
      if (fa <= 0 || fd <= 0 || frames <= 0 || image->width() != frames * fa * tw || image->height() != fd * th) {
        t.at("template").fail("the template is " + size(image->width(), image->height()) + ", not frames of " +
                              size(fa * tw, fd * th));
      }
      durations = durationsOf(t, size_t(frames));
      writeScaled(it, t.at("template"), *image, tw, th,
                  "tileset-" + std::to_string(it.id) + "-" + std::to_string(id) + ".png");
    } else if (t.has("durations") || t.has("template")) {
      // A tile with neither strip nor autotile keeps the single duration of 100 set above, so
      // these keys would have no effect on it and are refused.
      t.fail("durations and template belong to an animated tile (strip or autotile)");
    }
    std::vector<int32_t> merge;
    if (auto m = t.find("merge")) {
      for (const JsonNode& x : m->elements()) merge.push_back(x.asInt());
    }
    MbsTile& tile = list.getNextObject();
    tile.setId(id);
    tile.setCollision(collision);
    tile.setMetadata(t.text("metadata", ""));
    tile.setFrames(frame);
    tile.setOrder(id);
    tile.setAutotile(autotile);
    writeInts(tile.createDurations(int32_t(durations.size())), durations);
    writeInts(tile.createAutotileMerge(int32_t(merge.size())), merge);
  }
  out = Obj(rec);
}

// Writes one sheet picture and one animation record for each entry, with its collision shapes, and
// then picks the default animation, whose frame size becomes the size of the sprite.
void PackerImpl::writeSprite(::mbs::tools::MbsWriter& w, const Item& it, ::mbs::MbsDynamic& out) {
  const JsonNode& n = it.node;
  n.expectObject({"id", "name", "description", "atlas", "default", "readableImages", "animations"});
  std::vector<JsonNode> anims = n.at("animations").elements();
  if (anims.empty()) n.at("animations").fail("a sprite needs at least one animation");
  auto rec = make<MbsSprite>(w);
  rec->setReadableImages(n.boolean("readableImages", false));
  auto& list = rec->createAnimations(int32_t(anims.size()));
  std::map<std::string, int32_t> names;
  // Holds the frame width and height by animation id. It serves the duplicate check, the check of
  // the default id and the sprite's own size at the end.
  std::map<int32_t, std::pair<int32_t, int32_t>> frameSizes;
  for (size_t i = 0; i < anims.size(); ++i) {
    const JsonNode& a = anims[i];
    a.expectObject({"id", "name", "image", "across", "down", "frames", "durations", "loop", "sync", "origin", "shapes"});
    // The position in the list is the id when none is given, so the third entry gets 2.
    const int32_t id = a.integer("id", int32_t(i));
    const std::string name = a.text("name");
    if (frameSizes.count(id)) a.at("id").fail("duplicate animation id " + std::to_string(id));
    if (names.count(name)) a.at("name").fail("duplicate animation name \"" + name + "\"");
    names[name] = id;
    const int32_t across = a.integer("across", 1), down = a.integer("down", 1);
    if (across <= 0 || down <= 0) a.fail("across and down must be above 0");
    auto image = loadImage(it, a.at("image"));
    if (image->width() % across != 0 || image->height() % down != 0 || image->width() < across ||
        image->height() < down) {
      a.at("image").fail("a frame grid of " + std::to_string(across) + "x" + std::to_string(down) +
                         " does not fit the " + size(image->width(), image->height()) + " image");
    }
    const int32_t fw = image->width() / across, fh = image->height() / down;
    // The last cells of the grid may be left unused: a 3x2 grid can hold 5 frames. The default is
    // the full grid and always passes the test below, so a failure there means that the frames key
    // is present.
    const int32_t frames = a.integer("frames", across * down);
    if (frames <= 0 || frames > across * down) {
      a.at("frames").fail(std::to_string(frames) + " frames do not fit a grid of " + std::to_string(across) + "x" +
                          std::to_string(down));
    }
    frameSizes[id] = {fw, fh};
    const std::vector<int32_t> durations = durationsOf(a, size_t(frames));
    const auto origin = a.pair("origin", {fw / 2.0, fh / 2.0});
    writeScaled(it, a.at("image"), *image, fw, fh,
                "sprite-" + std::to_string(it.id) + "-" + std::to_string(id) + ".png");

    MbsAnimation& anim = list.getNextObject();
    anim.setAcross(across);
    anim.setDown(down);
    writeInts(anim.createDurations(int32_t(durations.size())), durations);
    // The animation stores the size of the whole sheet, while the sprite record below gets the
    // size of a single frame.
    anim.setWidth(image->width());
    anim.setHeight(image->height());
    anim.setId(id);
    anim.setLoop(a.boolean("loop", true));
    anim.setName(name);
    anim.setNumFrames(frames);
    // The origin defaults to the middle of the frame and may be fractional. It is rounded to the
    // nearest integer with halves going away from zero, so a frame 33 wide has its origin at 16.5,
    // stored as 17.
    anim.setOriginX(int32_t(std::lround(origin.first)));
    anim.setOriginY(int32_t(std::lround(origin.second)));
    anim.setSync(a.boolean("sync", false));
    anim.setVersion(1);

    std::vector<JsonNode> shapes = a.has("shapes") ? a.at("shapes").elements() : std::vector<JsonNode>{};
    auto& sl = anim.createShapes(int32_t(shapes.size()));
    for (size_t k = 0; k < shapes.size(); ++k) {
      const JsonNode& s = shapes[k];
      s.expectObject({"box", "circle", "polygon", "sensor", "group", "density", "friction", "restitution", "id", "name"});
      // Counting the keys refuses a shape with none of them as well as one with several, so the
      // last branch below can rely on the polygon key being there.
      const int kinds = int(s.has("box")) + int(s.has("circle")) + int(s.has("polygon"));
      if (kinds != 1) s.fail("a shape is one of box, circle or polygon");
      Obj shape;
      if (auto b = s.find("box")) {
        if (b->size() != 4) b->fail("a box is [x, y, width, height]");
        const double x = (*b)[0].asNumber(), y = (*b)[1].asNumber(), bw = (*b)[2].asNumber(), bh = (*b)[3].asNumber();
        if (bw <= 0 || bh <= 0) b->fail("a box needs a width and a height above 0");
        auto poly = make<MbsPolygon>(w);
        // The corners run around the box in order, starting at x, y. The box 2, 3, 10, 20 becomes
        // the points 2,3 then 12,3 then 12,23 then 2,23.
        setPoints(poly->createPoints(4), {{x, y}, {x + bw, y}, {x + bw, y + bh}, {x, y + bh}});
        shape = poly;
      } else if (auto c = s.find("circle")) {
        if (c->size() != 3) c->fail("a circle is [centre x, centre y, radius]");
        const double r = (*c)[2].asNumber();
        if (r <= 0) c->fail("a circle needs a radius above 0");
        auto circle = make<MbsCircle>(w);
        circle->setRadius(r);
        // Stored by the corner of its bounding square.
        circle->getPosition().setX((*c)[0].asNumber() - r);
        circle->getPosition().setY((*c)[1].asNumber() - r);
        shape = circle;
      } else {
        const JsonNode p = s.at("polygon");
        std::vector<std::pair<double, double>> points;
        for (const JsonNode& q : p.elements()) points.push_back(q.asPair());
        if (points.size() < 3) p.fail("a polygon needs at least 3 points");
        auto poly = make<MbsPolygon>(w);
        setPoints(poly->createPoints(int32_t(points.size())), points);
        shape = poly;
      }
      MbsAnimShape& as = sl.getNextObject();
      as.setShape(shape);
      as.setDensity(s.number("density", 1));
      as.setFriction(s.number("friction", 0));
      as.setRestitution(s.number("restitution", 0));
      as.setSensor(s.boolean("sensor", false));
      // A missing group and the literal number -1000 both store -1000 without a lookup; other
      // values go through ref as a group. The number test comes first because asInt would throw on
      // a group given as a text.
      as.setGroupID(s.has("group") ? (s.at("group").isNumber() && s.at("group").asInt() == -1000
                                          ? -1000
                                          : ref(s.at("group"), Kind::Group))
                                   : -1000);
      as.setId(s.integer("id", int32_t(k)));
      as.setName(s.text("name", ""));
    }
  }
  int32_t def = frameSizes.begin()->first;
  if (auto d = n.find("default")) {
    if (d->isNumber()) {
      def = d->asInt();
      if (!frameSizes.count(def)) d->fail("no animation with id " + std::to_string(def));
    } else {
      auto found = names.find(d->asString());
      if (found == names.end()) d->fail("no animation named \"" + d->asString() + "\"");
      def = found->second;
    }
  } else {
    // The first listed animation is the default. The fallback of 0 must match the id the loop
    // above gives to an entry without one at position 0, because the lookup below would otherwise
    // add an empty size to frameSizes.
    def = n.at("animations")[0].integer("id", 0);
  }
  rec->setDefaultAnimation(def);
  rec->setWidth(frameSizes[def].first);
  rec->setHeight(frameSizes[def].second);
  out = Obj(rec);
}

// Maps the description almost directly onto the record, with a default for each optional key. The
// sprite is required, and ref resolves the links to sprites, groups and behaviors.
void PackerImpl::writeActor(::mbs::tools::MbsWriter& w, const Item& it, ::mbs::MbsDynamic& out) {
  const JsonNode& n = it.node;
  n.expectObject({"id", "name", "description", "atlas", "sprite", "group", "body", "fixedRotation", "ignoreGravity",
                  "continuous", "friction", "restitution", "mass", "inertia", "linearDamping", "angularDamping",
                  "physicsMode", "pausable", "autoScale", "events", "behaviors"});
  auto rec = make<MbsActorType>(w);
  rec->setSprite(ref(n.at("sprite"), Kind::Sprite));
  rec->setGroupID(n.has("group") ? ref(n.at("group"), Kind::Group) : 3);
  const std::string body = n.text("body", "dynamic");
  if (body != "static" && body != "kinematic" && body != "dynamic") {
    n.at("body").fail("expected \"static\", \"kinematic\" or \"dynamic\"");
  }
  // The body text sets two fields, the type code and the static flag, which must agree. The text
  // was checked above, so the last case can only be dynamic.
  rec->setBodyType(body == "static" ? 0 : body == "kinematic" ? 1 : 2);
  rec->setIsStatic(body == "static");
  const std::string mode = n.text("physicsMode", "normal");
  if (mode != "normal" && mode != "simple" && mode != "minimal") {
    n.at("physicsMode").fail("expected \"normal\", \"simple\" or \"minimal\"");
  }
  rec->setPhysicsMode(mode == "normal" ? 0 : mode == "simple" ? 1 : 2);
  rec->setFixedRotation(n.boolean("fixedRotation", false));
  rec->setIgnoreGravity(n.boolean("ignoreGravity", false));
  rec->setContinuous(n.boolean("continuous", false));
  rec->setFriction(n.number("friction", 0));
  rec->setRestitution(n.number("restitution", 0));
  rec->setMass(n.number("mass", 1));
  rec->setInertia(n.number("inertia", 1));
  rec->setLinearDamping(n.number("linearDamping", 0));
  rec->setAngularDamping(n.number("angularDamping", 0));
  rec->setPausable(n.boolean("pausable", true));
  rec->setAutoScale(n.boolean("autoScale", true));
  rec->setEventSnippetID(n.has("events") ? ref(n.at("events"), Kind::Behavior) : -1);
  // The behaviors are written through a callback that creates the snippet list for a given count.
  // Its return type is a reference so that the entries go into the record's own list and not into
  // a copy.
  writeBehaviors(w, [&](int32_t count) -> auto& { return rec->createSnippets(count); }, n.has("behaviors") ? n.at("behaviors").elements() : std::vector<JsonNode>{});
  out = Obj(rec);
}

void PackerImpl::writeBackground(::mbs::tools::MbsWriter& w, const Item& it, ::mbs::MbsDynamic& out) {
  const JsonNode& n = it.node;
  n.expectObject({"id", "name", "description", "atlas", "frames", "image", "durations", "parallax", "velocity",
                  "repeats", "readableImages"});
  std::vector<JsonNode> frames;
  // Comparing the two answers refuses both cases at once: neither key present, or both.
  if (n.has("image") == n.has("frames")) n.fail("a background has either \"image\" or \"frames\"");
  if (n.has("image")) {
    // A single image is handled as a list of one frame, so the rest of the method has one path.
    frames.push_back(n.at("image"));
  } else {
    frames = n.at("frames").elements();
    if (frames.empty()) n.at("frames").fail("a background needs at least one frame");
  }
  int bw = 0, bh = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    auto image = loadImage(it, frames[i]);
    // The first frame sets the size that the others must match, since the record holds only one
    // width and height.
    if (i == 0) {
      bw = image->width();
      bh = image->height();
    } else if (image->width() != bw || image->height() != bh) {
      frames[i].fail("frame is " + size(image->width(), image->height()) + ", the first is " + size(bw, bh));
    }
    // The whole picture is passed as one cell, unlike the sheets of tiles or glyphs. Files are
    // numbered from 0, so the second frame of background 7 is background-7-1.png.
    writeScaled(it, frames[i], *image, image->width(), image->height(),
                "background-" + std::to_string(it.id) + "-" + std::to_string(i) + ".png");
  }
  const std::vector<int32_t> durations = durationsOf(n, frames.size());
  const auto parallax = n.pair("parallax", {1, 1});
  const auto velocity = n.pair("velocity", {0, 0});
  auto rec = make<MbsBackground>(w);
  rec->setReadableImages(n.boolean("readableImages", false));
  writeInts(rec->createDurations(int32_t(durations.size())), durations);
  rec->setWidth(bw);
  rec->setHeight(bh);
  rec->setNumFrames(int32_t(frames.size()));
  rec->setRepeats(n.boolean("repeats", false));
  rec->setResized(false);
  rec->setXParallaxFactor(parallax.first);
  rec->setYParallaxFactor(parallax.second);
  rec->setXVelocity(velocity.first);
  rec->setYVelocity(velocity.second);
  out = Obj(rec);
}

// Treats the image as a grid of equal cells and the glyphs key as rows of text laid over it: the
// character at position c of row r is drawn in that cell. It writes the scaled pictures, a glyph
// descriptor for each scale and the record.
void PackerImpl::writeFont(::mbs::tools::MbsWriter& w, const Item& it, ::mbs::MbsDynamic& out) {
  const JsonNode& n = it.node;
  n.expectObject({"id", "name", "description", "atlas", "image", "cellWidth", "cellHeight", "glyphs", "advance",
                  "lineHeight", "readableImages", "default"});
  const int32_t cw = n.integer("cellWidth"), ch = n.integer("cellHeight");
  if (cw <= 0 || ch <= 0) n.fail("cellWidth and cellHeight must be above 0");
  auto image = loadImage(it, n.at("image"));
  if (image->width() % cw != 0 || image->height() % ch != 0 || image->width() < cw || image->height() < ch) {
    n.at("image").fail("the " + size(image->width(), image->height()) + " image is not a whole number of " +
                       size(cw, ch) + " cells");
  }
  const int32_t across = image->width() / cw, down = image->height() / ch;
  std::vector<JsonNode> rows = n.at("glyphs").elements();
  // Fewer rows than the image has cells for is fine, as is a row shorter than the grid; the cells
  // left over get no glyph.
  if (int32_t(rows.size()) > down) n.at("glyphs").fail(std::to_string(rows.size()) + " rows of glyphs for " +
                                                      std::to_string(down) + " rows of cells");
  struct Glyph {
    uint32_t code;
    int32_t col, row;
  };
  std::vector<Glyph> glyphs;
  std::set<uint32_t> seen;
  std::string alphabet;
  for (size_t r = 0; r < rows.size(); ++r) {
    // Cells are counted in code points, not bytes, so é in its single code point form takes one
    // cell although it is two bytes long.
    const std::vector<uint32_t> codes = codePoints(rows[r]);
    if (int32_t(codes.size()) > across) {
      rows[r].fail(std::to_string(codes.size()) + " glyphs for " + std::to_string(across) + " cells in a row");
    }
    for (size_t c = 0; c < codes.size(); ++c) {
      // The set spans all rows, so a character may appear once in the whole font. This includes
      // the space, which cannot be used to pad several rows.
      if (!seen.insert(codes[c]).second) rows[r].fail("a glyph is listed twice");
      glyphs.push_back({codes[c], int32_t(c), int32_t(r)});
    }
    alphabet += rows[r].asString();
  }
  const int32_t advance = n.integer("advance", cw), lineHeight = n.integer("lineHeight", ch);
  // The glyph descriptor of the font drawn at `scale`, its picture in the file `page`.
  const auto descriptor = [&](double scale, const std::string& page) {
    // The cell is cut to whole pixels first and glyph positions are multiples of that result. A
    // cell 9 wide at scale 1.5 becomes 13, so column 3 starts at 39 and not at 40. The advance and
    // line height are scaled and cut separately.
    const int sw = int(std::trunc(cw * scale)), sh = int(std::trunc(ch * scale));
    std::ostringstream fnt;
    fnt << "<?xml version=\"1.0\"?>\n<font>\n  <info face=\"" << xmlEscape(it.name) << "\" size=\"" << sh << "\" lspace=\"0\"/>\n"
        << "  <common lineHeight=\"" << int(std::trunc(lineHeight * scale)) << "\" base=\"" << sh << "\" scaleW=\""
        << across * sw << "\" scaleH=\"" << down * sh << "\" pages=\"1\"/>\n"
        << "  <pages>\n    <page id=\"0\" file=\"" << page << "\"/>\n  </pages>\n"
        << "  <chars count=\"" << glyphs.size() << "\">\n";
    for (const Glyph& g : glyphs) {
      fnt << "    <char id=\"" << g.code << "\" x=\"" << g.col * sw << "\" y=\"" << g.row * sh << "\" width=\"" << sw
          << "\" height=\"" << sh << "\" xoffset=\"0\" yoffset=\"0\" xadvance=\"" << int(std::trunc(advance * scale))
          << "\" page=\"0\" chnl=\"15\"/>\n";
    }
    fnt << "  </chars>\n</font>\n";
    return fnt.str();
  };
  const std::string png = "font-" + std::to_string(it.id) + ".png";
  writeScaled(it, n.at("image"), *image, cw, ch, png);
  // The two arrays are read in step, so scaleNames needs an entry for each scale. The descriptors
  // share one file name and differ by folder, and each names the same picture file.
  for (size_t i = 0; i < scales.size(); ++i) {
    writeFile("assets/graphics/" + scaleNames[i] + "/font-" + std::to_string(it.id) + ".fnt", descriptor(scales[i], png));
  }
  // The engine's default font is one picture at 1x beside the scale folders; the engine scales it.
  if (n.boolean("default", false)) {
    // Only one font in a project may claim this. The pointer refers to the item itself, so the
    // item must stay where it is for as long as defaultFont_ is used.
    if (defaultFont_ != nullptr) n.at("default").fail("\"" + defaultFont_->name + "\" is the default font already");
    defaultFont_ = &it;
    // The picture's source bytes are written unchanged, which is why the descriptor beside it is
    // made at scale 1.
    writeFile("assets/graphics/default-font.png", readAsset(sourcePath(it, n.at("image")), n.at("image"), n.at("image").asString()));
    writeFile("assets/graphics/default-font.fnt", descriptor(1, "default-font.png"));
  }
  resourceImages_[it.id].push_back("font-" + std::to_string(it.id) + ".fnt");
  auto rec = make<MbsFont>(w);
  rec->setAlphabet(alphabet);
  rec->setReadableImages(n.boolean("readableImages", false));
  // The record keeps the unscaled cell height and line height; scaled values appear only in the
  // descriptors.
  rec->setHeight(ch);
  rec->setOffsets("");
  rec->setPrerendered(true);
  rec->setRowHeight(lineHeight);
  out = Obj(rec);
}

// Copies the sound file unchanged after a check of its first bytes, and stores the playback
// settings in the record.
void PackerImpl::writeSound(::mbs::tools::MbsWriter& w, const Item& it, ::mbs::MbsDynamic& out) {
  const JsonNode& n = it.node;
  n.expectObject({"id", "name", "description", "atlas", "file", "music", "loop", "volume", "pan"});
  const std::string bytes = readAsset(sourcePath(it, n.at("file")), n.at("file"), n.at("file").asString());
  // An Ogg page, and a Vorbis identification header in the first one.
  const bool ogg = bytes.size() > 34 && bytes.compare(0, 4, "OggS") == 0 &&
                   bytes.find("\x01vorbis", 0, 7) != std::string::npos && bytes.find("\x01vorbis", 0, 7) < 64;
  // Only the start of the file is examined, without decoding. The marker must begin before byte
  // 64; in a first page with a single segment it sits at byte 28, after 27 bytes of page header
  // and one of segment table.
  if (!ogg) n.at("file").fail("\"" + n.at("file").asString() + "\" is not an Ogg Vorbis file");
  const bool music = n.boolean("music", false);
  // The music flag chooses the folder here and the stream field of the record below, so the two
  // must come from the same value.
  writeFile(std::string(music ? "assets/music" : "assets/sfx") + "/sound-" + std::to_string(it.id) + ".ogg", bytes);
  const int32_t volume = n.integer("volume", 100), pan = n.integer("pan", 0);
  if (volume < 0 || volume > 100) n.at("volume").fail("volume is 0 to 100");
  if (pan < -100 || pan > 100) n.at("pan").fail("pan is -100 to 100");
  auto rec = make<MbsMusic>(w);
  rec->setLoop(n.boolean("loop", false));
  rec->setPan(pan);
  rec->setStream(music);
  rec->setType("ogg");
  rec->setVolume(volume);
  out = Obj(rec);
}

}  // namespace packer
