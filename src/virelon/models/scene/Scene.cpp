/*
 * Builds a scene's contents from its data and tile files and releases them after the visit. The
 * first load fetches the bytes; the second reads the record in stages: actors, behaviors, joints,
 * regions, terrain, wireframes, then tile layers, which readAllLayers joins to their layers by id.
 * The region and terrain readers share shapeList, currW and currH with the polygon helpers, so one
 * shape must be finished before the next begins. Actor storage passes from unload to the next
 * load.
 */
#include "virelon/models/scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/FileError.h"
#include "core/Files.h"
#include "core/Numbers.h"
#include "core/Trace.h"
#include "mbs/io/MbsReader.h"
#include "virelon/Data.h"
#include "virelon/utils/EngineState.h"
#include "virelon/graphics/BlendModes.h"
#include "virelon/io/mbs/Records.h"
#include "virelon/io/mbs/Typedefs.h"
#include "virelon/models/GameModel.h"
#include "virelon/models/Media.h"
#include "virelon/models/actor/ActorType.h"
#include "virelon/models/background/BackgroundLayer.h"
#include "virelon/models/scene/Tileset.h"
#include "virelon/utils/PolyDecomp.h"

namespace virelon::models {

using namespace virelon::io::mbs;

namespace {
// The storage of the last actor table, emptied, kept for the next scene's: every visit builds
// the table anew, and filling room that is already there costs less than having fresh memory
// handed out and touched on each scene switch. It holds no actors, only room for as many as the
// last table (one scene is loaded at a time); a scene that would leave more than half of it
// unused gets room of its own size instead, so that the largest scene's room is not kept for
// the run.
std::vector<utils::SortedIdTable<ActorInstance>::Entry> spareActorStorage;
}  // namespace

Scene::Scene(int32_t id, std::string sceneName) : ID(id), name(std::move(sceneName)) {}

// Scene 3 with ".mbs" gives "assets/data/scene-3.mbs".
std::string Scene::assetPath(const char* extension) const {
  return "assets/data/scene-" + core::formatInt(ID) + extension;
}

void Scene::load() {
  const std::string data = assetPath(".mbs");
  const std::string dataFile = Data::pathOf(data);
  // Without an asset store the bytes count as missing, which leads to the same FileError as an
  // absent file.
  std::optional<std::vector<uint8_t>> sceneFile = Media::assets ? Media::assets->getBytes(data) : std::nullopt;
  if (!sceneFile) {
    // The reason is looked up on disk only after the read failed. It can come back empty, hence
    // the general wording as a fallback.
    const std::string problem = core::unreadableReason(dataFile);
    throw core::FileError("Scene - missing data file " + data, dataFile, problem.empty() ? "cannot be read" : problem,
                          false);
  }
  // A missing tile file is no error at this point. It is passed on as null, and the other load
  // decides by the scene's depth whether to warn.
  std::optional<std::vector<uint8_t>> tileFile =
      Media::assets ? Media::assets->getBytes(assetPath(".scn")) : std::nullopt;
  // A failure the tile file's reading does not name already is the data file's.
  core::namingFile(dataFile, [&] { load(std::move(*sceneFile), tileFile ? &*tileFile : nullptr); });
}

void Scene::load(std::vector<uint8_t> sceneFile, const std::vector<uint8_t>* tileFile) {
  ::mbs::MbsReader reader(Typedefs::get(), false, true);
  reader.readData(std::move(sceneFile));
  ::mbs::MbsDynamic root = reader.getRoot();
  auto r = ::mbs::dynamicAs<MbsScene>(root);
  // Checked before the first field is written, so data of the wrong kind leaves the scene as it
  // was.
  if (!r) throw std::runtime_error("Scene - the data file holds no scene record");
  const int32_t depth = r->getDepth();
  sceneWidth = r->getWidth();
  sceneHeight = r->getHeight();
  tileWidth = r->getTileWidth();
  tileHeight = r->getTileHeight();
  gravityX = r->getGravityX();
  gravityY = r->getGravityY();
  // The tile animations and tilesets start anew, so a repeated load does not add to the entries of
  // the one before.
  animatedTiles.emplace();
  tilesets_.clear();

  // The move takes over the block itself and leaves the spare empty until an unload hands storage
  // back.
  std::vector<utils::SortedIdTable<ActorInstance>::Entry> placed = std::move(spareActorStorage);
  placed.clear();
  auto& instances = r->getActorInstances();
  // A negative length would become a huge size_t and make reserve fail, so it counts as zero.
  const size_t count = size_t(std::max(instances.length(), 0));
  // With room for 1000 actors, a scene of 400 gets a new block because 500 is more than 400; a
  // scene of 500 keeps the old one.
  if (placed.capacity() / 2 > count) placed = std::vector<utils::SortedIdTable<ActorInstance>::Entry>();
  placed.reserve(count);
  for (int32_t i = 0, n = instances.length(); i < n; ++i) {
    // An actor whose resource is unknown gives no instance and is left out of the table, so the
    // table may hold fewer entries than were reserved.
    if (auto instance = readActorInstance(instances.getNextObject())) {
      // The id is copied out first, so the key does not depend on an instance that is being moved
      // from.
      const int32_t key = instance->elementID;
      placed.emplace_back(key, std::move(*instance));
    }
  }
  actors.emplace(std::move(placed));

  behaviorValues = io::AttributeValues::readBehaviors(r->getSnippets(), r->getEventSnippetID());

  // This table and those of regions and terrain are filled locally and moved into their fields
  // when complete. If reading one throws, its field keeps its former value. Of two entries with
  // the same id, the later one stays.
  std::map<int32_t, std::shared_ptr<JointDef>> jointTable;
  auto& jointList = r->getJoints();
  for (int32_t i = 0, n = jointList.length(); i < n; ++i) {
    ::mbs::MbsDynamic value = jointList.readObject();
    auto record = ::mbs::dynamicAs<::mbs::MbsObject>(value);
    if (auto joint = readJoint(record.get())) jointTable[joint->ID] = std::move(joint);
  }
  joints = std::move(jointTable);

  std::map<int32_t, RegionDef> regionTable;
  auto& regionList = r->getRegions();
  for (int32_t i = 0, n = regionList.length(); i < n; ++i) {
    RegionDef region = readRegion(regionList.getNextObject());
    regionTable.insert_or_assign(region.ID, std::move(region));
  }
  regions = std::move(regionTable);

  std::map<int32_t, TerrainDef> terrainTable;
  auto& terrainList = r->getTerrainRegions();
  for (int32_t i = 0, n = terrainList.length(); i < n; ++i) {
    TerrainDef terrain = readTerrainRegion(terrainList.getNextObject());
    terrainTable.insert_or_assign(terrain.ID, std::move(terrain));
  }
  terrainRegions = std::move(terrainTable);
  wireframes = readWireframes(r->getTerrain());

  const std::string tilePath = Data::pathOf(assetPath(".scn"));
  // A scene of depth 0 has no tile layers to read, so the absent file is not worth a warning.
  if (tileFile == nullptr && depth > 0) {
    // The scene runs with empty tile layers: no tile is drawn and none is solid.
    const std::string problem = core::unreadableReason(tilePath);
    Media::warnOnce(tilePath, problem.empty() ? "cannot be read" : problem,
                    "the tile layers of scene " + core::formatInt(ID) + ", left empty");
  }
  // Read before the layers, because readAllLayers looks up each interactive layer's tiles here by
  // id. The wrapper makes failures name the tile file and not the data file.
  std::map<int32_t, TileLayerPtr> raw = core::namingFile(tilePath, [&] { return readRawLayers(tileFile, depth); });
  layers = readAllLayers(r->getLayers(), raw);
  retainsAtlases = r->getRetainAtlases();
  // A scene that retains atlases does not read its member list at all and leaves atlases empty.
  atlases = retainsAtlases ? std::vector<int32_t>{} : readAtlases(r->getAtlasMembers());
}

void Scene::unload() {
  colorBackground = nullptr;
  // The storage must be taken before the reset below destroys the table. A scene that is not
  // loaded has no table, and the spare stays as it is.
  if (actors) spareActorStorage = actors->takeStorage();
  actors.reset();
  behaviorValues.reset();
  layers.reset();
  wireframes.reset();
  joints.reset();
  regions.reset();
  terrainRegions.reset();
  animatedTiles.reset();
  // The storage of the lists the load filled goes too, not only their entries: every scene model
  // is kept for the run, and blocks each kept in the heap after its visit, among the blocks the
  // visit let go of, would keep those pages resident.
  atlases = std::vector<int32_t>();
  shapeList = std::vector<ShapePtr>();
  tilesets_ = std::vector<std::shared_ptr<Tileset>>();
}

std::optional<ActorInstance> Scene::readActorInstance(MbsActorInstance& record) {
  const int32_t aid = record.getAid(), x = record.getX(), y = record.getY();
  double scaleX = record.getScaleX(), scaleY = record.getScaleY();
  const int32_t z = record.getZ();
  const int32_t angle = core::toInt32(record.getAngle());
  const int32_t groupID = record.getGroupID(), id = record.getId();
  const bool customized = record.getCustomized();
  std::optional<BehaviorValues> values;
  // Values are read just for customized actors; for the others the optional stays empty, which
  // differs from a present but empty set.
  if (customized) values = io::AttributeValues::readBehaviors(record.getSnippets());
  // A zero on either axis resets both: a scale of (0, 2) becomes (1, 1), not (1, 2).
  if (scaleX == 0 || scaleY == 0) scaleX = scaleY = 1;
  ResourcePtr resource = Data::get().resources.get(id);
  // An unknown resource drops the placement. A known one of the wrong kind still makes an
  // instance, with a null actorType and a trace from the constructor.
  if (!resource) return std::nullopt;
  std::optional<ActorInstance> instance(std::in_place, aid, x, y, scaleX, scaleY, z, angle, groupID, id,
                                        std::move(values), customized, std::move(resource));
  // The actor type's group takes precedence over the one stored with the placement, which remains
  // only when there is no type.
  if (instance->actorType) instance->groupID = instance->actorType->groupID;
  return instance;
}

// Looks the resource up itself and delegates. An unknown id is accepted here and leaves actorType
// null without a trace.
ActorInstance::ActorInstance(int32_t element, int32_t px, int32_t py, double sx, double sy, int32_t layer,
                             int32_t a, int32_t group, int32_t actor, std::optional<BehaviorValues> values,
                             bool customized)
    : ActorInstance(element, px, py, sx, sy, layer, a, group, actor, std::move(values), customized,
                    Data::get().resources.get(actor)) {}

ActorInstance::ActorInstance(int32_t element, int32_t px, int32_t py, double sx, double sy, int32_t layer,
                             int32_t a, int32_t group, int32_t actor, std::optional<BehaviorValues> values,
                             bool customized, ResourcePtr resource)
    : elementID(element),
      x(px),
      y(py),
      scaleX(sx),
      scaleY(sy),
      layerID(layer),
      angle(a),
      groupID(group),
      actorID(actor),
      isCustomized(customized),
      behaviorValues(std::move(values)) {
  // The cast gives null both for a missing resource and for one of another kind, so the test below
  // looks at resource too and traces just the second case.
  actorType = std::dynamic_pointer_cast<ActorType>(resource);
  if (resource && !actorType) {
    core::trace("Error: resource " + core::formatInt(actorID) + " placed in a scene is not an actor type");
  }
}

std::shared_ptr<JointDef> Scene::readJoint(::mbs::MbsObject* record) {
  // A dynamic_cast of a null pointer gives null, so an empty record needs no test of its own.
  auto* joint = dynamic_cast<MbsJoint*>(record);
  if (joint == nullptr) return nullptr;  // no record (or no joint record) in the list: nothing
  std::shared_ptr<JointDef> def;
  if (auto* stick = dynamic_cast<MbsStickJoint*>(joint)) {
    auto d = std::make_shared<DistanceJointDef>();
    d->dampingRatio = stick->getDamping();
    d->frequencyHz = stick->getFrequency();
    def = d;
  } else if (auto* hinge = dynamic_cast<MbsHingeJoint*>(joint)) {
    auto d = std::make_shared<RevoluteJointDef>();
    d->enableLimit = hinge->getLimit();
    d->enableMotor = hinge->getMotor();
    d->lowerAngle = hinge->getLower();
    d->upperAngle = hinge->getUpper();
    d->maxMotorTorque = hinge->getTorque();
    d->motorSpeed = hinge->getSpeed();
    def = d;
  } else if (auto* sliding = dynamic_cast<MbsSlidingJoint*>(joint)) {
    auto d = std::make_shared<LineJointDef>();
    d->enableLimit = sliding->getLimit();
    d->enableMotor = sliding->getMotor();
    d->lowerTranslation = sliding->getLower();
    d->upperTranslation = sliding->getUpper();
    d->maxMotorForce = sliding->getForce();
    d->motorSpeed = sliding->getSpeed();
    // Box2D's vectors hold single precision, hence the explicit narrowing.
    d->localAxisA.Set(float(sliding->getX()), float(sliding->getY()));
    def = d;
  } else {
    core::traceAt("Scene", 414, "Error: unsuppported joint type: " + std::string(joint->getMbsType().getName()));
    // The null makes load skip this joint and go on with the rest of the list.
    return nullptr;
  }
  // The fields common to all joints are filled once, after the branch has chosen the concrete
  // definition.
  def->ID = joint->getId();
  def->actor1 = joint->getActor1();
  def->actor2 = joint->getActor2();
  def->collideConnected = joint->getCollide();
  return def;
}

// Traces one piece of an outline and appends the shapes made from it to shapeList. The caller must
// have set currW and currH for the region being read, since they go into createPolygon.
void Scene::addPolygon(const std::vector<platform::Point>& piece, bool terrain) {
  std::string text = "[";
  for (size_t i = 0; i < piece.size(); ++i) text += (i ? "," : "") + piece[i].toString();
  text += "]";
  const int line = terrain ? 260 : 251;
  core::traceAt("Scene", line, "THE POLY: " + text);
  core::traceAt("Scene", line + 1, core::formatInt(currW) + ", " + core::formatInt(currH));
  std::vector<io::ShapePoint> points;
  points.reserve(piece.size());
  for (const platform::Point& p : piece) points.push_back(io::ShapePoint{p.x, p.y});
  io::PolygonResult made = io::ShapeReader::createPolygon("MbsPolyRegion", points, currW, currH);
  // Any other kind of result adds no shape, so a region can end up with an empty list.
  if (auto* pieces = std::get_if<io::PolygonPieces>(&made)) {
    for (const b2PolygonShape& shape : *pieces) shapeList.push_back(std::make_shared<b2PolygonShape>(shape));
  }
}

void Scene::decomposeInto(const std::vector<io::ShapePoint>& points, bool terrain) {
  std::vector<platform::Point> outline;
  outline.reserve(points.size());
  for (const io::ShapePoint& p : points) outline.emplace_back(p.x, p.y);
  utils::PolyDecompBayazit polygon(std::move(outline));
  // Box2D polygons must be convex, so a concave outline is split and each piece goes to
  // addPolygon. One region can therefore own several shapes.
  polygon.decompose([&](utils::PolyDecompBayazit& piece) { addPolygon(piece.points, terrain); });
}

namespace {

std::shared_ptr<b2CircleShape> circleOf(double radiusPixels) {
  auto circle = std::make_shared<b2CircleShape>();
  // The range test on r is negated as a whole because NaN fails both comparisons and would slip
  // through a test for r < 0 or r > the limit.
  const double r = io::toPhysicalUnits(radiusPixels);
  // A radius that is not a finite, non-negative size makes no shape.
  if (!(r >= 0 && r <= io::kMaxShapeCoordinate)) return nullptr;
  circle->m_radius = float(r);
  return circle;
}

}  // namespace

// Reads a region either as plain bounds or as physics shapes, depending on NO_PHYSICS. Its
// position is stored as recorded, while readTerrainRegion converts its own to physical units.
RegionDef Scene::readRegion(MbsRegion& record) {
  RegionDef def{double(record.getX()), double(record.getY()), nullptr, {}, record.getId(),
                std::string(record.getName()), 0, std::nullopt};
  // The helpers append to shapeList, so without this the region would also receive the shapes of
  // the one before.
  shapeList.clear();
  ::mbs::MbsDynamic value = record.getShape();
  if (auto poly = ::mbs::dynamicAs<MbsPolyRegion>(value)) {
    // Both sizes must be set before decomposeInto, whose callback reads them.
    currW = poly->getWidth();
    currH = poly->getHeight();
    if (EngineState::NO_PHYSICS) {
      def.simpleBounds = platform::Rectangle(0, 0, currW, currH);
    } else {
      decomposeInto(io::ShapeReader::readPoints(poly->getPoints()), false);
    }
  } else if (auto circle = ::mbs::dynamicAs<MbsCircle>(value)) {
    const double radius = circle->getRadius();
    if (EngineState::NO_PHYSICS) {
      // The bounds are the square around the circle: a radius of 16 gives 32 by 32.
      def.simpleBounds = platform::Rectangle(0, 0, radius * 2, radius * 2);
    } else if (auto shape = circleOf(radius)) {
      shapeList.push_back(shape);
    }
  } else if (EngineState::NO_PHYSICS) {
    // A region of no known shape covers nothing.
    def.simpleBounds = platform::Rectangle(0, 0, 0, 0);
  }
  def.shapes = shapeList;
  // The single shape is the first of the list, or null when no shape could be made.
  def.shape = def.shapes.empty() ? nullptr : def.shapes.front();
  return def;
}

// Works like readRegion but builds shapes whatever NO_PHYSICS says, and sets no simple bounds.
TerrainDef Scene::readTerrainRegion(MbsTerrainRegion& record) {
  TerrainDef def{io::toPhysicalUnits(record.getX()), io::toPhysicalUnits(record.getY()), nullptr, {},
                 record.getId(), std::string(record.getName()), record.getGroupID(), record.getColor()};
  shapeList.clear();
  ::mbs::MbsDynamic value = record.getShape();
  if (auto poly = ::mbs::dynamicAs<MbsPolyRegion>(value)) {
    currW = poly->getWidth();
    currH = poly->getHeight();
    decomposeInto(io::ShapeReader::readPoints(poly->getPoints()), true);
  } else if (auto circle = ::mbs::dynamicAs<MbsCircle>(value)) {
    if (auto shape = circleOf(circle->getRadius())) shapeList.push_back(shape);
  }
  def.shapes = shapeList;
  def.shape = def.shapes.empty() ? nullptr : def.shapes.front();
  return def;
}

std::vector<Wireframe> Scene::readWireframes(::mbs::MbsListOf<MbsWireframe>& list) {
  std::vector<Wireframe> result;
  // Without physics the list is not read, and the result is empty.
  if (EngineState::NO_PHYSICS) return result;
  for (int32_t i = 0, n = list.length(); i < n; ++i) {
    MbsWireframe& w = list.getNextObject();
    const double x = w.getPosition().getX(), y = w.getPosition().getY();
    io::PolygonResult made = io::ShapeReader::createPolygon("MbsWireframe", io::ShapeReader::readPoints(w.getPoints()));
    auto* outline = std::get_if<io::WireframeShape>(&made);
    if (outline == nullptr) {
      // A wireframe without a usable outline still takes its place with size 0 and a null shape,
      // so the result keeps the order and number of the records.
      result.push_back(Wireframe{x, y, 0, 0, nullptr});
      continue;
    }
    // The size is copied out before the outline is moved into its shared pointer.
    const double width = outline->width, height = outline->height;
    result.push_back(Wireframe{x, y, width, height, std::make_shared<io::WireframeShape>(std::move(*outline))});
  }
  return result;
}

// Builds the layer table by id and sets colorBackground on the way. Records that are null or of an
// unhandled kind are skipped.
std::map<int32_t, RegularLayerPtr> Scene::readAllLayers(::mbs::MbsDynamicList& list,
                                                        std::map<int32_t, TileLayerPtr>& raw) {
  std::map<int32_t, RegularLayerPtr> table;
  for (int32_t i = 0, n = list.length(); i < n; ++i) {
    ::mbs::MbsDynamic value = list.readObject();
    auto record = ::mbs::dynamicAs<::mbs::MbsObject>(value);
    if (!record) continue;
    if (dynamic_cast<MbsColorBackground*>(record.get()) || dynamic_cast<MbsGradientBackground*>(record.get())) {
      // A color or gradient background is no layer and gets no id in the table. If there are
      // several, the last one stays.
      colorBackground = readColorBackground(record.get());
      continue;
    }
    auto* layer = dynamic_cast<MbsLayer*>(record.get());
    if (layer == nullptr) continue;
    const int32_t id = layer->getId();
    std::string layerName(layer->getName());
    const int32_t order = layer->getOrder();
    const double sx = layer->getScrollFactorX(), sy = layer->getScrollFactorY();
    // The record holds percent: 50 becomes 0.5.
    const double opacity = layer->getOpacity() / 100.0;
    const platform::BlendMode blend = graphics::BlendModes::get(layer->getBlendmode()).value_or(platform::BlendMode::Normal);
    if (dynamic_cast<MbsInteractiveLayer*>(layer) != nullptr) {
      TileLayerPtr tiles;
      if (auto found = raw.find(id); found != raw.end()) tiles = found->second;
      if (!tiles) {
        // A layer without tile data gets a grid of whole cells: a scene 650 wide with tiles of 32
        // has 20 columns. A tile size of 0 gives none and avoids the division.
        const int32_t cols = tileWidth != 0 ? core::toInt32(std::floor(double(sceneWidth) / tileWidth)) : 0;
        const int32_t rows = tileHeight != 0 ? core::toInt32(std::floor(double(sceneHeight) / tileHeight)) : 0;
        tiles = std::make_shared<TileLayer>(id, this, cols, rows);
      }
      // The name must be copied here, since the next statement moves it away.
      tiles->setName(layerName);
      table[id] = std::make_shared<Layer>(id, std::move(layerName), order, sx, sy, opacity, blend, tiles);
    } else if (auto* image = dynamic_cast<MbsImageBackground*>(layer)) {
      table[id] = std::make_shared<BackgroundLayer>(id, std::move(layerName), order, sx, sy, opacity, blend,
                                                    image->getResourceID(), image->getCustomScroll());
    }
  }
  return table;
}

std::shared_ptr<Background> Scene::readColorBackground(::mbs::MbsObject* record) {
  if (auto* color = dynamic_cast<MbsColorBackground*>(record)) return std::make_shared<ColorBackground>(color->getColor());
  if (auto* gradient = dynamic_cast<MbsGradientBackground*>(record)) {
    return std::make_shared<GradientBackground>(gradient->getColor1(), gradient->getColor2());
  }
  // Not reached from readAllLayers, which calls this for the two handled kinds alone.
  return nullptr;
}

std::vector<int32_t> Scene::readAtlases(::mbs::MbsIntList& list) {
  std::vector<int32_t> result;
  const GameModel& model = GameModel::get();
  for (int32_t i = 0, n = list.length(); i < n; ++i) {
    const int32_t id = list.readInt();
    // An id the game model does not know stays: loading it later only traces.
    const Atlas* atlas = model.atlas(id);
    // Atlases marked for all scenes are left out, so the list names just those this scene asks for
    // itself, plus unknown ids.
    if (atlas == nullptr || !atlas->allScenes) result.push_back(id);
  }
  return result;
}

}  // namespace virelon::models
