// Scenes: scene-N.mbs (the scene record) and scene-N.scn (its tile layers, big-endian runs).
#include <algorithm>
#include <cmath>
#include <limits>

#include "mbswriter/MbsWriter.h"
#include "packer/PackerImpl.h"
#include "virelon/graphics/BlendModes.h"
#include "virelon/io/mbs/Records.h"
#include "virelon/io/mbs/Typedefs.h"
#include "virelon/models/scene/Scene.h"

namespace packer {

using namespace virelon::io::mbs;
using Obj = std::shared_ptr<::mbs::MbsObject>;

namespace {

// One square of a tile layer. The defaults, tileset and tile both -1, stand for an empty square.
// The comparison covers all three fields, and writeScene relies on it to merge neighbouring
// squares into runs, so a field added here also splits runs.
struct Cell {
  int32_t tileset = -1, tile = -1, autotile = 0;
  bool operator==(const Cell&) const = default;
};

// Appends four bytes, highest first: 258 becomes 00 00 01 02. The cast to unsigned comes before
// the shift, so a negative value goes out as its two's complement bits and -1 gives FF FF FF FF.
void putInt(std::string& out, int32_t v) {
  for (int s = 24; s >= 0; s -= 8) out += char(uint32_t(v) >> s & 0xFF);
}
// Appends the low 16 bits, high byte first, and drops whatever lies above them. The -1 of an empty
// cell becomes FF FF.
void putShort(std::string& out, int32_t v) {
  out += char(uint32_t(v) >> 8 & 0xFF);
  out += char(uint32_t(v) & 0xFF);
}

// Reads an outline as x, y pairs in the order written. Fewer than three points enclose no area, so
// such a list is refused; polygon regions and terrain outlines both come through here.
std::vector<std::pair<double, double>> pointsOf(const JsonNode& list) {
  std::vector<std::pair<double, double>> out;
  for (const JsonNode& p : list.elements()) out.push_back(p.asPair());
  if (out.size() < 3) list.fail("an outline needs at least 3 points");
  return out;
}

}  // namespace

// Writes the files of each scene item and passes over items of other kinds. An item that carries a
// stamp goes to writeStampedScene; the others are built from their JSON node by writeScene.
void PackerImpl::writeScenes() {
  for (const Item& it : items_) {
    if (it.kind != Kind::Scene) continue;
    if (it.stamp != nullptr) {
      writeStampedScene(it);
    } else {
      writeScene(it);
    }
  }
}

// Builds one scene from its JSON node in a fixed order: size first, then legends and layers,
// actors, regions, terrain, joints, behaviors and atlases. Later steps use what earlier ones
// collected: actors look up layer ids, joints look up actor instance ids, and atlases follow from
// the image backgrounds shown. Both output files are written at the very end, after the checks
// made here. Code after a fail() call counts on that call not returning.
void PackerImpl::writeScene(const Item& it) {
  const JsonNode& n = it.node;
  n.expectObject({"id", "name", "description", "width", "height", "tileWidth", "tileHeight", "gravity", "background",
                  "legend", "layers", "actors", "regions", "terrain", "terrainRegions", "joints", "behaviors",
                  "events", "atlases", "retainAtlases", "revision", "type"});
  // Both tile sizes are divisors further down, where pixels are turned into columns and rows, so
  // zero has to be refused before that.
  const int32_t tw = n.integer("tileWidth", 16), th = n.integer("tileHeight", 16);
  if (tw <= 0 || th <= 0) n.fail("tileWidth and tileHeight must be above 0");
  std::vector<JsonNode> layers = n.has("layers") ? n.at("layers").elements() : std::vector<JsonNode>{};

  // The scene size: as written, or that of the first tile layer's rows.
  int32_t width = n.integer("width", -1), height = n.integer("height", -1);
  // -1 marks a size that was left out. Testing has() as well tells a missing width from a written
  // -1, which is an error and must not be quietly replaced by the size of the rows.
  if (n.has("width") && width <= 0) n.at("width").fail("the width must be above 0");
  if (n.has("height") && height <= 0) n.at("height").fail("the height must be above 0");
  for (const JsonNode& l : layers) {
    // A layer without a kind counts as a tile layer. Layers with no rows are passed over, which
    // also keeps rows[0] below from reading an empty list.
    if (l.text("kind", "tiles") != "tiles" || !l.has("rows") || l.at("rows").size() == 0) continue;
    const JsonNode rows = l.at("rows");
    // Taken from the rows, the size must still be a 32-bit number of pixels.
    auto extent = [&](size_t cells, int32_t tile, const char* what) {
      // Multiplied in 64 bits so that a product too large for the scene size is noticed before it
      // is narrowed to 32 bits.
      const int64_t pixels = int64_t(cells) * tile;
      if (pixels > std::numeric_limits<int32_t>::max()) {
        l.at("rows").fail(std::string("the rows make the scene ") + std::to_string(pixels) + " pixels " + what +
                          ", more than the scene size can hold");
      }
      return int32_t(pixels);
    };
    // Width and height are filled in separately, so one may be written and the other taken from
    // the rows. With 16-pixel tiles, 15 rows of 20 characters give 320 by 240. Once set, a value
    // stays, so later layers don't change it; their rows are checked against it instead.
    if (width < 0) width = extent(rows[0].asString().size(), tw, "wide");
    if (height < 0) height = extent(rows.size(), th, "high");
  }
  if (width < 0 || height < 0) n.fail("the scene needs a width and a height (or tile rows to take them from)");
  // Whole tiles only: a width of 330 with 16-pixel tiles gives 20 columns, and the last 10 pixels
  // have no cell.
  const int32_t cols = width / tw, rowsWanted = height / th;
  // The engine reads at most this many tile cells from a scene's tile file, over all its layers.
  int64_t tileLayers = 0;
  // Background layers hold no cells and are left out of the count. Three tile layers of 100 by 50
  // come to 15000 cells. The limit is tested before any cell grid is allocated.
  for (const JsonNode& l : layers) tileLayers += l.text("kind", "tiles") == "tiles";
  if (int64_t(cols) * rowsWanted * tileLayers > virelon::models::Scene::kMaxTileFileCells) {
    n.fail("the scene holds more tile cells than the engine reads (" + std::to_string(cols) + "x" +
           std::to_string(rowsWanted) + " on " + std::to_string(tileLayers) + " layers)");
  }

  ::mbs::tools::MbsWriter w(Typedefs::get());
  w.intern("");
  auto rec = make<MbsScene>(w);
  rec->setId(it.id);
  rec->setName(it.name);
  rec->setDescription(n.text("description", ""));
  rec->setRevision(n.text("revision", ""));
  rec->setType(n.text("type", ""));
  rec->setFormat("");
  rec->setWidth(width);
  rec->setHeight(height);
  rec->setExtendedWidth(width);
  rec->setExtendedHeight(height);
  rec->setTileWidth(tw);
  rec->setTileHeight(th);
  const auto gravity = n.pair("gravity", {0, 0});
  rec->setGravityX(gravity.first);
  rec->setGravityY(gravity.second);
  rec->setRetainAtlases(n.boolean("retainAtlases", false));
  rec->setEventSnippetID(n.has("events") ? ref(n.at("events"), Kind::Behavior) : -1);

  // Legends: the scene's, then each layer's over it.
  auto readLegend = [&](const JsonNode& legend, std::map<uint32_t, Cell>& into) {
    // Entries are written over whatever the map already holds, so a later legend wins for the
    // characters it names and leaves the others alone.
    legend.expectMap();
    for (const auto& [key, value] : legend.json().items()) {
      const JsonNode e = legend.at(key);
      // Rows are looked up byte by byte, so a key must be exactly one byte. A character outside
      // ASCII takes several bytes in UTF-8 and could not match a single cell.
      if (key.size() != 1 || uint8_t(key[0]) >= 0x80) e.fail("a legend key is one ASCII character");
      // A null entry makes the character an empty cell. A layer can use this to blank out a
      // character that the scene's legend gives a tile.
      if (e.isNull()) {
        into[uint8_t(key[0])] = Cell{};
        continue;
      }
      e.expectObject({"tileset", "tile", "autotile"});
      Cell c{ref(e.at("tileset"), Kind::Tileset), e.integer("tile"), e.integer("autotile", 0)};
      // The tile is looked up in the set belonging to its tileset, so a wrong number is reported
      // at the legend entry and not left for the engine to find.
      if (!tilesetTiles_[c.tileset].count(c.tile)) {
        e.at("tile").fail("tileset " + std::to_string(c.tileset) + " has no tile " + std::to_string(c.tile));
      }
      // The piece is stored in two bytes, and 32767 is the highest value a signed 16-bit number
      // can hold.
      if (c.autotile < 0 || c.autotile > 32767) e.at("autotile").fail("an autotile piece is 0 to 32767");
      into[uint8_t(key[0])] = c;
    }
  };
  // A dot and a space are empty cells without being declared. They are ordinary entries, so a
  // legend may give either of them a tile.
  std::map<uint32_t, Cell> sceneLegend{{'.', Cell{}}, {' ', Cell{}}};
  if (auto legend = n.find("legend")) readLegend(*legend, sceneLegend);

  // Layers, front first: stored order = position.
  std::vector<Obj> layerRecords;
  // The scene's own colour or gradient goes ahead of the layers in the stored list. It gets no id
  // or order, and it isn't entered in layerIds, so actors can't be placed on it.
  if (auto bg = n.find("background")) {
    if (bg->isObject()) {
      bg->expectObject({"top", "bottom"});
      auto g = make<MbsGradientBackground>(w);
      g->setColor1(colourOf(bg->at("top")));
      g->setColor2(colourOf(bg->at("bottom")));
      layerRecords.push_back(g);
    } else {
      auto c = make<MbsColorBackground>(w);
      c->setColor(colourOf(*bg));
      layerRecords.push_back(c);
    }
  }
  std::vector<int32_t> shownBackgrounds;      // image backgrounds of the layers
  std::map<int32_t, std::string> layerIds;  // id -> name
  std::map<std::string, int32_t> layerNames;
  std::string tileSections;
  std::vector<int32_t> sectionLengths;
  // Id of the first tile layer in the list, used for actors that name no layer. It stays -1 when
  // the scene has only background layers.
  int32_t firstTileLayer = -1;
  for (size_t i = 0; i < layers.size(); ++i) {
    const JsonNode& l = layers[i];
    const std::string kind = l.text("kind", "tiles");
    if (kind == "tiles") {
      l.expectObject({"id", "name", "kind", "scroll", "opacity", "blend", "visible", "locked", "rows", "legend"});
    } else if (kind == "background") {
      l.expectObject({"id", "name", "kind", "scroll", "opacity", "blend", "visible", "locked", "background",
                      "customScroll"});
    } else {
      l.at("kind").fail("a layer is of kind \"tiles\" or \"background\"");
    }
    // Without an id, a layer takes its position in the list. That position can clash with a
    // written id: if the first layer says 1, a second layer without an id also gets 1 and is
    // refused as a duplicate.
    const int32_t id = l.integer("id", int32_t(i));
    const std::string name = l.text("name");
    if (layerIds.count(id)) l.at("id").fail("duplicate layer id " + std::to_string(id));
    // Names have to be unique as well, because an actor may give its layer by name.
    if (layerNames.count(name)) l.at("name").fail("duplicate layer name \"" + name + "\"");
    layerIds[id] = name;
    layerNames[name] = id;
    const std::string blend = l.text("blend", "normal");
    if (!virelon::graphics::BlendModes::get(blend)) l.at("blend").fail("unknown blend mode \"" + blend + "\"");
    const int32_t opacity = l.integer("opacity", 100);
    if (opacity < 0 || opacity > 100) l.at("opacity").fail("opacity is 0 to 100");
    const auto scroll = l.pair("scroll", {1, 1});
    std::shared_ptr<MbsLayer> layer;
    if (kind == "tiles") {
      auto tiles = make<MbsInteractiveLayer>(w);
      tiles->setColor(0);
      layer = tiles;
      if (firstTileLayer < 0) firstTileLayer = id;
      // A copy for each layer, so what one layer's legend changes doesn't reach the next layer.
      std::map<uint32_t, Cell> legend = sceneLegend;
      if (auto own = l.find("legend")) readLegend(*own, legend);
      // Cells start out empty, so a tile layer without rows is still written, as a full grid of
      // empty cells.
      std::vector<Cell> cells(size_t(cols) * size_t(rowsWanted));
      if (auto rows = l.find("rows")) {
        // Rows must match the scene size exactly, neither padded nor cut. A scene 240 pixels high
        // with 16-pixel tiles needs 15 rows.
        if (int32_t(rows->size()) != rowsWanted) {
          rows->fail(std::to_string(rows->size()) + " rows, the scene is " + std::to_string(rowsWanted) + " tiles high");
        }
        for (int32_t r = 0; r < rowsWanted; ++r) {
          const JsonNode row = (*rows)[size_t(r)];
          const std::string text = row.asString();
          if (int32_t(text.size()) != cols) {
            row.fail("row of " + std::to_string(text.size()) + " cells, the scene is " + std::to_string(cols) +
                     " tiles wide");
          }
          for (int32_t c = 0; c < cols; ++c) {
            // The cast matters where char is signed: a byte from 0x80 up would otherwise turn into
            // a huge key. As it is, such a byte stays within 128 to 255, is found in no legend and
            // is reported.
            auto found = legend.find(uint8_t(text[size_t(c)]));
            if (found == legend.end()) {
              row.fail("column " + std::to_string(c) + ": '" + std::string(1, text[size_t(c)]) + "' is in no legend");
            }
            // Cells lie row after row: with 20 columns, row 2 and column 5 go to index 45. The run
            // search below depends on this order.
            cells[size_t(r) * size_t(cols) + size_t(c)] = found->second;
          }
        }
      }
      // Runs of equal cells, row by row; a run holds at most 32767 cells.
      std::string section;
      // A section opens with eight bytes, the layer id and a zero, followed by eight bytes for
      // each run.
      putInt(section, id);
      putInt(section, 0);
      for (size_t p = 0; p < cells.size();) {
        // Runs may cross from one row into the next, since the search sees only the flat list. An
        // empty layer of 20 by 15 is a single run of 300, making a section of 16 bytes; 40000
        // equal cells become runs of 32767 and 7233.
        size_t q = p + 1;
        while (q < cells.size() && cells[q] == cells[p] && q - p < 32767) ++q;
        const Cell& c = cells[p];
        // The order of the four shorts is part of the file format: autotile piece, tileset, tile,
        // then run length.
        putShort(section, c.autotile);
        putShort(section, c.tileset);
        putShort(section, c.tile);
        putShort(section, int32_t(q - p));
        p = q;
      }
      // The length counts the eight opening bytes too. It is kept apart from the section because
      // the lengths of all sections go at the front of the .scn file.
      sectionLengths.push_back(int32_t(section.size()));
      tileSections += section;
    } else {
      auto image = make<MbsImageBackground>(w);
      const int32_t background = ref(l.at("background"), Kind::Background);
      image->setResourceID(background);
      shownBackgrounds.push_back(background);
      image->setCustomScroll(l.boolean("customScroll", false));
      layer = image;
    }
    layer->setId(id);
    layer->setName(name);
    // The position in the "layers" list, which is not shifted by the scene background stored ahead
    // of it.
    layer->setOrder(int32_t(i));
    layer->setOpacity(opacity);
    layer->setBlendmode(blend);
    layer->setScrollFactorX(scroll.first);
    layer->setScrollFactorY(scroll.second);
    layer->setVisible(l.boolean("visible", true));
    layer->setLocked(l.boolean("locked", false));
    layerRecords.push_back(layer);
  }
  // The list is created with its final size, which is why the records are gathered first and
  // written afterwards.
  auto& layerList = rec->createLayers(int32_t(layerRecords.size()));
  for (const Obj& o : layerRecords) layerList.writeObject(o);
  // Both depths count tile layers only, and so equal the number of sections in the .scn file.
  rec->setDepth(int32_t(sectionLengths.size()));
  rec->setTileDepth(int32_t(sectionLengths.size()));

  // Ids given explicitly are kept; the others take the lowest free ones from 0.
  auto numberOf = [](const std::vector<JsonNode>& list, const char* what) {
    // Written ids are gathered in a first pass, so an entry without one can't take an id that
    // appears later in the list. For ids none, 0, none, 2 the result is 1, 0, 3, 2.
    std::set<int32_t> taken;
    for (const JsonNode& x : list) {
      if (!x.has("id")) continue;
      const int32_t id = x.integer("id");
      if (!taken.insert(id).second) x.at("id").fail(std::string("duplicate ") + what + " id " + std::to_string(id));
    }
    std::vector<int32_t> ids;
    int32_t next = 0;
    for (const JsonNode& x : list) {
      if (x.has("id")) {
        ids.push_back(x.integer("id"));
        continue;
      }
      while (taken.count(next)) ++next;
      taken.insert(next);
      ids.push_back(next);
    }
    return ids;
  };

  std::vector<JsonNode> actors = n.has("actors") ? n.at("actors").elements() : std::vector<JsonNode>{};
  std::string explorerType;  // the first actor type of the Players group placed in the scene
  for (const JsonNode& a : actors) {
    a.expectObject({"type", "x", "y", "layer", "id", "angle", "scale", "name", "behaviors"});
  }
  const std::vector<int32_t> actorIds = numberOf(actors, "actor instance");
  auto& instances = rec->createActorInstances(int32_t(actors.size()));
  for (size_t i = 0; i < actors.size(); ++i) {
    const JsonNode& a = actors[i];
    const int32_t type = ref(a.at("type"), Kind::Actor);
    int32_t layer = firstTileLayer;
    if (auto l = a.find("layer")) {
      // A number is taken as a layer id and anything else as a layer name, so a layer named "2" is
      // found only when it is quoted.
      if (l->isNumber()) {
        layer = l->asInt();
        if (!layerIds.count(layer)) l->fail("no layer with id " + std::to_string(layer));
      } else {
        auto found = layerNames.find(l->asString());
        if (found == layerNames.end()) l->fail("no layer named \"" + l->asString() + "\"");
        layer = found->second;
      }
    }
    // Reached with -1 when the actor names no layer and the scene has no tile layer to fall back
    // on.
    if (layer < 0) a.fail("the scene has no tile layer to place the actor on");
    const auto scale = a.pair("scale", {1, 1});
    const Item* typeItem = item(Kind::Actor, type);
    // The group comes from the actor type, not from the placed instance; a type that sets none
    // gets group 3.
    const int32_t group = typeItem && typeItem->node.has("group") ? ref(typeItem->node.at("group"), Kind::Group) : 3;
    // Only the first such type is kept. It is used after terrain has been read, to warn about a
    // scene with nothing to stand on.
    if (group == 0 && explorerType.empty()) explorerType = typeItem ? typeItem->name : std::to_string(type);
    std::vector<JsonNode> uses = a.has("behaviors") ? a.at("behaviors").elements() : std::vector<JsonNode>{};
    MbsActorInstance& inst = instances.getNextObject();
    inst.setAid(actorIds[i]);
    inst.setId(type);
    inst.setX(a.integer("x"));
    inst.setY(a.integer("y"));
    inst.setZ(layer);
    inst.setAngle(a.number("angle", 0));
    inst.setScaleX(scale.first);
    inst.setScaleY(scale.second);
    inst.setName(a.text("name", ""));
    inst.setGroupID(group);
    // An instance counts as customized as soon as it lists at least one behavior of its own.
    inst.setCustomized(!uses.empty());
    // The callback creates the list once the count is known, which lets the same function fill the
    // snippets of an actor here and those of the scene further down.
    writeBehaviors(w, [&](int32_t count) -> auto& { return inst.createSnippets(count); }, uses);
  }

  // Region sizes are stored as 32-bit whole pixels.
  auto checkExtent = [](const JsonNode& at, double v) {
    if (v > std::numeric_limits<int32_t>::max()) at.fail("a region is at most 2147483647 pixels across");
  };
  auto shapeOf = [&](const JsonNode& r) -> std::pair<Obj, std::pair<double, double>> {
    // Counting the keys catches both a region with no shape and one with several, so the branches
    // below can take the first they find.
    const int kinds = int(r.has("box")) + int(r.has("circle")) + int(r.has("polygon"));
    if (kinds != 1) r.fail("a region is one of box, circle or polygon");
    if (auto b = r.find("box")) {
      const auto [bw, bh] = b->asPair();
      if (bw <= 0 || bh <= 0) b->fail("a box needs a width and a height above 0");
      checkExtent(*b, std::max(bw, bh));
      auto poly = make<MbsPolyRegion>(w);
      // A box is stored as a four-point polygon starting at the region's own origin; the position
      // is set on the region record, not in the points.
      setPoints(poly->createPoints(4), {{0, 0}, {bw, 0}, {bw, bh}, {0, bh}});
      poly->setWidth(int32_t(bw));
      poly->setHeight(int32_t(bh));
      return {poly, {bw, bh}};
    }
    if (auto c = r.find("circle")) {
      const double radius = c->asNumber();
      if (radius <= 0) c->fail("a circle needs a radius above 0");
      // The limit applies to the distance across, so the diameter is tested and not the radius.
      checkExtent(*c, radius * 2);
      auto circle = make<MbsCircle>(w);
      circle->setRadius(radius);
      return {circle, {radius * 2, radius * 2}};
    }
    const auto points = pointsOf(r.at("polygon"));
    double maxX = 0, maxY = 0;
    for (const auto& [x, y] : points) {
      maxX = std::max(maxX, x);
      maxY = std::max(maxY, y);
    }
    // Rounded up before the test because the stored size is rounded up too: a polygon reaching
    // 10.2 is stored as 11 wide.
    checkExtent(r.at("polygon"), std::ceil(std::max(maxX, maxY)));
    auto poly = make<MbsPolyRegion>(w);
    setPoints(poly->createPoints(int32_t(points.size())), points);
    poly->setWidth(int32_t(std::ceil(maxX)));
    poly->setHeight(int32_t(std::ceil(maxY)));
    return {poly, {maxX, maxY}};
  };

  std::vector<JsonNode> regions = n.has("regions") ? n.at("regions").elements() : std::vector<JsonNode>{};
  for (const JsonNode& r : regions) r.expectObject({"id", "name", "x", "y", "box", "circle", "polygon", "color"});
  const std::vector<int32_t> regionIds = numberOf(regions, "region");
  std::vector<Obj> regionShapes;
  for (const JsonNode& r : regions) regionShapes.push_back(shapeOf(r).first);
  auto& regionList = rec->createRegions(int32_t(regions.size()));
  for (size_t i = 0; i < regions.size(); ++i) {
    const JsonNode& r = regions[i];
    MbsRegion& out = regionList.getNextObject();
    out.setId(regionIds[i]);
    out.setName(r.text("name", ""));
    out.setX(r.integer("x"));
    out.setY(r.integer("y"));
    out.setColor(r.has("color") ? colourOf(r.at("color")) : 0);
    out.setShape(regionShapes[i]);
  }

  std::vector<JsonNode> terrainRegions =
      n.has("terrainRegions") ? n.at("terrainRegions").elements() : std::vector<JsonNode>{};
  for (const JsonNode& r : terrainRegions) {
    r.expectObject({"id", "name", "x", "y", "box", "circle", "polygon", "color", "group"});
  }
  const std::vector<int32_t> terrainIds = numberOf(terrainRegions, "terrain region");
  std::vector<Obj> terrainShapes;
  for (const JsonNode& r : terrainRegions) terrainShapes.push_back(shapeOf(r).first);
  auto& terrainList = rec->createTerrainRegions(int32_t(terrainRegions.size()));
  for (size_t i = 0; i < terrainRegions.size(); ++i) {
    const JsonNode& r = terrainRegions[i];
    MbsTerrainRegion& out = terrainList.getNextObject();
    out.setId(terrainIds[i]);
    out.setName(r.text("name", ""));
    out.setX(r.integer("x"));
    out.setY(r.integer("y"));
    out.setColor(r.has("color") ? colourOf(r.at("color")) : 0);
    // A terrain region without a group goes into group 1.
    out.setGroupID(r.has("group") ? ref(r.at("group"), Kind::Group) : 1);
    out.setShape(terrainShapes[i]);
  }

  std::vector<JsonNode> terrain = n.has("terrain") ? n.at("terrain").elements() : std::vector<JsonNode>{};
  auto& wires = rec->createTerrain(int32_t(terrain.size()));
  for (const JsonNode& t : terrain) {
    t.expectObject({"x", "y", "points"});
    const auto points = pointsOf(t.at("points"));
    MbsWireframe& out = wires.getNextObject();
    // The outline keeps its points as written and stores its offset separately, so x and y move
    // the whole outline.
    out.getPosition().setX(t.number("x", 0));
    out.getPosition().setY(t.number("y", 0));
    setPoints(out.createPoints(int32_t(points.size())), points);
  }

  // Tiles are drawn, never solid: what stands on anything stands on a terrain outline or region.
  if (!explorerType.empty() && terrain.empty() && terrainRegions.empty() && warnings_ != nullptr) {
    *warnings_ << "vosk-pack: warning: " << n.file() << ": scene " << it.id << " \"" << it.name
               << "\" places an explorer (actor type \"" << explorerType
               << "\", group Players) but has no terrain, so nothing in it is solid and the explorer falls through "
                  "its tiles; floors come from \"terrain\" outlines (or \"terrainRegions\")\n";
  }

  std::vector<JsonNode> joints = n.has("joints") ? n.at("joints").elements() : std::vector<JsonNode>{};
  // Holds the ids as finally assigned, so a joint may also refer to an actor whose id was filled
  // in automatically.
  std::set<int32_t> instanceIds(actorIds.begin(), actorIds.end());
  std::vector<Obj> jointRecords;
  for (size_t i = 0; i < joints.size(); ++i) {
    const JsonNode& j = joints[i];
    const std::string kind = j.text("kind");
    std::shared_ptr<MbsJoint> joint;
    if (kind == "stick") {
      j.expectObject({"kind", "id", "name", "actor1", "actor2", "collide", "damping", "frequency"});
      auto s = make<MbsStickJoint>(w);
      s->setDamping(j.number("damping", 0));
      s->setFrequency(j.number("frequency", 0));
      joint = s;
    } else if (kind == "hinge") {
      j.expectObject({"kind", "id", "name", "actor1", "actor2", "collide", "limit", "motor", "lower", "upper", "torque",
                      "speed"});
      auto h = make<MbsHingeJoint>(w);
      h->setLimit(j.boolean("limit", false));
      h->setMotor(j.boolean("motor", false));
      h->setLower(j.number("lower", 0));
      h->setUpper(j.number("upper", 0));
      h->setTorque(j.number("torque", 0));
      h->setSpeed(j.number("speed", 0));
      joint = h;
    } else if (kind == "sliding") {
      j.expectObject({"kind", "id", "name", "actor1", "actor2", "collide", "limit", "motor", "lower", "upper", "force",
                      "speed", "axis"});
      auto s = make<MbsSlidingJoint>(w);
      s->setLimit(j.boolean("limit", false));
      s->setMotor(j.boolean("motor", false));
      s->setLower(j.number("lower", 0));
      s->setUpper(j.number("upper", 0));
      s->setForce(j.number("force", 0));
      s->setSpeed(j.number("speed", 0));
      // Without an axis the joint slides along x.
      const auto axis = j.pair("axis", {1, 0});
      s->setX(axis.first);
      s->setY(axis.second);
      joint = s;
    } else {
      j.at("kind").fail("a joint is of kind \"stick\", \"hinge\" or \"sliding\"");
    }
    joint->setId(j.integer("id", int32_t(i)));
    joint->setName(j.text("name", ""));
    // Both ends are checked before they are stored, so a joint can't point at an actor instance
    // that the scene doesn't have.
    for (const char* key : {"actor1", "actor2"}) {
      const int32_t a = j.integer(key);
      if (!instanceIds.count(a)) j.at(key).fail("no actor instance with id " + std::to_string(a) + " in this scene");
    }
    joint->setActor1(j.integer("actor1"));
    joint->setActor2(j.integer("actor2"));
    joint->setCollide(j.boolean("collide", false));
    jointRecords.push_back(joint);
  }
  auto& jointList = rec->createJoints(int32_t(jointRecords.size()));
  for (const Obj& o : jointRecords) jointList.writeObject(o);

  writeBehaviors(w, [&](int32_t count) -> auto& { return rec->createSnippets(count); },
                 n.has("behaviors") ? n.at("behaviors").elements() : std::vector<JsonNode>{});

  std::vector<int32_t> atlases;
  if (auto list = n.find("atlases")) {
    for (const JsonNode& a : list->elements()) {
      const int32_t id = a.asInt();
      if (!atlasMembers_.count(id)) a.fail("no atlas with id " + std::to_string(id));
      atlases.push_back(id);
    }
  }
  // The scene also loads the atlas of every image background its layers show (unless every
  // scene has it), so a background that is an atlas of its own is in memory only where shown.
  for (int32_t background : shownBackgrounds) {
    // A background with no atlas entry adds nothing, nor does one whose atlas every scene already
    // loads. The search below prevents repeats: with atlas 2 listed and two layers showing
    // backgrounds from atlas 5, the result is 2, 5.
    const auto own = resourceAtlas_.find(background);
    if (own == resourceAtlas_.end() || allSceneAtlases_.count(own->second)) continue;
    if (std::find(atlases.begin(), atlases.end(), own->second) == atlases.end()) atlases.push_back(own->second);
  }
  auto& atlasList = rec->createAtlasMembers(int32_t(atlases.size()));
  for (int32_t a : atlases) atlasList.writeInt(a);

  // The root has to be set before finish() produces the bytes, and by now the record has all its
  // lists.
  w.header().setRoot(Obj(rec));
  const auto bytes = w.finish();
  const std::string base = "assets/data/scene-" + std::to_string(it.id);
  writeFile(base + ".mbs", std::string(bytes.begin(), bytes.end()));
  std::string scn;
  // The .scn file starts with one four-byte length per tile layer, followed by the sections in the
  // same order. Sections of 16 and 24 bytes make a file of 8 + 40 = 48 bytes. A scene without tile
  // layers gets an empty file.
  for (int32_t length : sectionLengths) putInt(scn, length);
  scn += tileSections;
  writeFile(base + ".scn", scn);
}

}  // namespace packer
