// Actor: its Box2D body in normal physics. The body's position is the actor's origin point in
// physics units (pixels / EngineState::physicsScale); stored animation shapes are relative to the frame
// centre and are moved by the origin offset when they become fixtures. Everything that reaches
// Box2D goes through the PhysicsWorld's checked builders or through shapes the shape reader
// already checked, so no data or script value can make Box2D stop the program.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_polygon_shape.h>

#include "virelon/models/SceneWorld.h"
#include "virelon/utils/EngineState.h"
#include "virelon/io/ShapeReader.h"
#include "core/Listeners.h"
#include "core/Scratch.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/models/actor/Collision.h"
#include "virelon/models/actor/Region.h"
#include "virelon/physics/PhysicsWorld.h"
#include "virelon/utils/Utils.h"

namespace virelon::models {
namespace {

double toPhysical(double pixels) { return pixels / EngineState::physicsScale; }

// A coordinate as Box2D's float; one no shape could have becomes NaN (which the shape checks
// refuse) instead of a float conversion out of range.
float coordinate(double units) {
  return std::fabs(units) <= io::kMaxShapeCoordinate ? float(units) : std::numeric_limits<float>::quiet_NaN();
}

b2FixtureDef material(double friction, double density, double restitution, bool sensor) {
  b2FixtureDef d;
  d.friction = float(friction);
  d.density = float(density);
  d.restitution = float(restitution);
  d.isSensor = sensor;
  return d;
}

// Exact equality of two shapes' geometry (class, vertices or radius and centre); shapes of other
// classes count as equal.
bool sameGeometry(const b2Shape& a, const b2Shape& b) {
  if (a.GetType() != b.GetType()) return false;
  if (a.GetType() == b2Shape::e_polygon) {
    const auto& p = static_cast<const b2PolygonShape&>(a);
    const auto& q = static_cast<const b2PolygonShape&>(b);
    if (p.m_count != q.m_count) return false;
    for (int32 i = 0; i < p.m_count; ++i) {
      if (p.m_vertices[i].x != q.m_vertices[i].x || p.m_vertices[i].y != q.m_vertices[i].y) return false;
    }
    return true;
  }
  if (a.GetType() == b2Shape::e_circle) {
    const auto& p = static_cast<const b2CircleShape&>(a);
    const auto& q = static_cast<const b2CircleShape&>(b);
    return p.m_radius == q.m_radius && p.m_p.x == q.m_p.x && p.m_p.y == q.m_p.y;
  }
  return true;
}

// Room for a stored shape moved by `shift`, on the stack: a switch of animation rebuilds its
// fixtures from these, and Box2D keeps a copy of its own.
struct ShiftedShape {
  b2PolygonShape polygon;
  b2CircleShape circle;
  b2EdgeShape edge;
};

// The stored shape moved by `shift` (normals and radius unchanged) in `room`; null for a class
// that has no copy here.
const b2Shape* shifted(const b2Shape& shape, b2Vec2 shift, ShiftedShape& room) {
  if (shape.GetType() == b2Shape::e_polygon) {
    room.polygon = static_cast<const b2PolygonShape&>(shape);
    for (int32 i = 0; i < room.polygon.m_count; ++i) room.polygon.m_vertices[i] += shift;
    room.polygon.m_centroid += shift;
    return &room.polygon;
  }
  if (shape.GetType() == b2Shape::e_circle) {
    room.circle = static_cast<const b2CircleShape&>(shape);
    room.circle.m_p += shift;
    return &room.circle;
  }
  if (shape.GetType() == b2Shape::e_edge) {
    room.edge = static_cast<const b2EdgeShape&>(shape);
    return &room.edge;
  }
  return nullptr;
}

// The regions an actor touches while its fixtures are rebuilt: kept between rebuilds.
core::ScratchSpare<Actor*> spareRegions;

b2AABB boxOf(const b2Fixture* f) {
  b2AABB box;
  f->GetShape()->ComputeAABB(&box, f->GetBody()->GetTransform(), 0);
  return box;
}

// A convex polygon from a vertex list, or nothing when Box2D could not take it as one.
std::optional<b2PolygonShape> convexOf(const std::vector<b2Vec2>& vertices) {
  io::PolygonPieces pieces = io::ShapeReader::convexPieces(vertices);
  if (pieces.size() != 1) return std::nullopt;
  return pieces.front();
}

}  // namespace

physics::PhysicsWorld* Actor::world() const { return engine != nullptr ? engine->physicsWorld() : nullptr; }

physics::BodyRecord* Actor::bodyRecord() const { return physics::recordOf(body); }

int32_t Actor::getGroupID() const {
  const physics::BodyRecord* r = physicsMode == kNormalPhysics ? bodyRecord() : nullptr;
  return r != nullptr ? r->groupID : groupID;
}

double Actor::bodyX() const { return body != nullptr ? double(body->GetPosition().x) * EngineState::physicsScale : realX; }
double Actor::bodyY() const { return body != nullptr ? double(body->GetPosition().y) * EngineState::physicsScale : realY; }

void Actor::initBody(int32_t group, bool asSensor, bool asStatic, bool asKinematic, bool rotatable,
                     const b2Shape* shape, const std::vector<std::shared_ptr<const b2Shape>>& shapes) {
  physics::PhysicsWorld* w = world();
  if (w == nullptr) return;
  b2BodyDef def;
  def.position.Set(float(toPhysical(x())), float(toPhysical(y())));
  def.angle = 0;
  def.fixedRotation = !rotatable;
  def.allowSleep = false;
  def.type = asStatic ? b2_staticBody : asKinematic ? b2_kinematicBody : b2_dynamicBody;
  physics::BodyExtras extras;
  extras.groupID = group;
  physics::BodyRecord* record = w->createBody(def, extras, this, physics::OwnerKind::Actor);
  if (record == nullptr) return;
  body = record->body;
  ownBodyDef_ = std::make_shared<BodyDefinition>(BodyDefinition::of(def));
  bodyDef = ownBodyDef_.get();
  if (!shapes.empty()) {
    for (const auto& s : shapes) {
      if (!s) continue;
      b2FixtureDef d = material(1.0, 0.1, 0, false);
      d.shape = s.get();
      w->createFixture(record, d, physics::kTerrainGroup);
    }
  } else if (shape != nullptr) {
    b2FixtureDef d = material(1.0, 0.1, 0, asSensor);
    d.shape = shape;
    w->createFixture(record, d, physics::kInheritGroup);
  }
}

void Actor::buildTypeBody(const BodyDefinition& definition, bool gravityExempt) {
  physics::PhysicsWorld* w = world();
  if (w == nullptr) return;
  // A bullet switches continuous collision on for the rest of the scene.
  if (definition.bullet) w->setContinuousPhysics(true);
  b2BodyDef def = definition.boxDef();
  def.allowSleep = false;
  physics::BodyExtras extras;
  extras.groupID = groupID;
  extras.ignoreGravity = definition.ignoreGravity || gravityExempt;
  physics::BodyRecord* record = w->createBody(def, extras, this, physics::OwnerKind::Actor);
  if (record == nullptr) return;
  body = record->body;
  // The placeholder until the first animation's shapes arrive: 2 x 2 units, density 0.1.
  b2FixtureDef placeholder;
  placeholder.density = 0.1f;
  w->createBox(record, 1, 1, b2Vec2(0, 0), placeholder, physics::kDefaultGroup);
  b2MassData mass;
  mass.mass = float(definition.mass);
  mass.I = float(definition.aMass);
  mass.center.SetZero();
  md = mass;
  if (!w->setMassData(record, mass.mass, mass.I, mass.center)) md.reset();
  bodyScale = {1, 1};
}

std::optional<b2PolygonShape> Actor::createBox(double width, double height) {
  const double hw = toPhysical(width * 0.5), hh = toPhysical(height * 0.5);
  if (!std::isfinite(hw) || !std::isfinite(hh) || hw <= b2_linearSlop || hh <= b2_linearSlop ||
      hw > io::kMaxShapeCoordinate || hh > io::kMaxShapeCoordinate) {
    return std::nullopt;
  }
  b2PolygonShape box;
  box.SetAsBox(float(hw), float(hh));
  return box;
}

b2Fixture* Actor::createFixture(const b2Shape& shape) {
  physics::PhysicsWorld* w = world();
  if (w == nullptr || body == nullptr) return nullptr;
  const BodyDefinition* d = bodyDef;
  b2FixtureDef fd = material(d ? d->friction : 0.2, d ? d->mass * 0.1 : 0, d ? d->bounciness : 0, false);
  fd.shape = &shape;
  physics::FixtureRecord* f = w->createFixture(bodyRecord(), fd, physics::kDefaultGroup);
  return f != nullptr ? f->fixture : nullptr;
}

void Actor::addCircularShape(double x, double y, double radius) {
  if (physicsMode != kNormalPhysics || body == nullptr) return;
  const double r = toPhysical(radius);
  const b2Vec2 c(float(toPhysical(x)), float(toPhysical(y)));
  if (!std::isfinite(r) || r <= 0 || r > io::kMaxShapeCoordinate || !std::isfinite(c.x) || !std::isfinite(c.y) ||
      std::fabs(c.x) > io::kMaxShapeCoordinate || std::fabs(c.y) > io::kMaxShapeCoordinate) {
    return;
  }
  b2CircleShape circle;
  circle.m_radius = float(r);
  circle.m_p = c;
  createFixture(circle);
}

void Actor::addRectangularShape(double x, double y, double width, double height) {
  if (physicsMode != kNormalPhysics || body == nullptr) return;
  const double left = toPhysical(x - std::floor(cacheWidth * 0.5) - currOffset.x);
  const double top = toPhysical(y - std::floor(cacheHeight * 0.5) - currOffset.y);
  const double w = toPhysical(width), h = toPhysical(height);
  if (const auto box = convexOf({b2Vec2(coordinate(left), coordinate(top)), b2Vec2(coordinate(left + w), coordinate(top)),
                                 b2Vec2(coordinate(left + w), coordinate(top + h)),
                                 b2Vec2(coordinate(left), coordinate(top + h))})) {
    createFixture(*box);
  }
}

void Actor::addPolygonalShape(const std::vector<b2Vec2>& vertices) {
  if (physicsMode != kNormalPhysics || body == nullptr) return;
  // A list Box2D cannot take as one convex polygon (too few or too many vertices, degenerate,
  // concave) makes no fixture instead of stopping the program.
  if (vertices.size() > size_t(b2_maxPolygonVertices)) return;
  if (const auto polygon = convexOf(vertices)) createFixture(*polygon);
}

void Actor::addVertex(std::vector<b2Vec2>& vertices, double x, double y) const {
  vertices.emplace_back(coordinate(toPhysical(x - std::floor(cacheWidth * 0.5) - currOffset.x)),
                        coordinate(toPhysical(y - std::floor(cacheHeight * 0.5) - currOffset.y)));
}

bool Actor::defaultShapeChanged() const {
  if (physicsMode != kNormalPhysics) return true;
  const std::vector<std::shared_ptr<FixtureDef>>* list = nullptr;
  if (defaultAnim) {
    if (const auto it = physicsShapeMap.find(*defaultAnim); it != physicsShapeMap.end()) list = &it->second;
  }
  const b2Fixture* first = body != nullptr ? body->GetFixtureList() : nullptr;
  if (first != nullptr && first->GetShape() != nullptr) {
    if (list == nullptr || list->size() != 1) return true;
    const std::shared_ptr<FixtureDef>& element = list->front();
    if (!element || element->shapes.empty() || !element->shapes.front()) return true;
    if (first->IsSensor() != element->isSensor) return true;
    const b2Shape& stored = *element->shapes.front();
    if (first->GetShape()->GetType() != stored.GetType()) return true;
    if (stored.GetType() == b2Shape::e_polygon &&
        static_cast<const b2PolygonShape&>(stored).m_count < 1) {
      return false;
    }
    return !sameGeometry(*first->GetShape(), stored);
  }
  return list != nullptr && !list->empty();
}

bool Actor::shapesDiffer(const std::string& oldName, const std::string& newName) const {
  const auto a = physicsShapeMap.find(oldName), b = physicsShapeMap.find(newName);
  if (a == physicsShapeMap.end() || b == physicsShapeMap.end()) return true;
  const auto& p = a->second;
  const auto& q = b->second;
  if (p.size() != q.size() || p.size() > 1 || p.empty()) return true;
  const FixtureDef* x = p.front().get();
  const FixtureDef* y = q.front().get();
  if (x == nullptr || y == nullptr) return true;
  if (x->isSensor != y->isSensor || x->groupID != y->groupID) return true;
  if (x->shapes.size() != y->shapes.size()) return true;
  for (size_t i = 0; i < x->shapes.size(); ++i) {
    if (!x->shapes[i] || !y->shapes[i] || !sameGeometry(*x->shapes[i], *y->shapes[i])) return true;
  }
  return false;
}

void Actor::replaceFixtures(const std::string& name, double w, double h, double ox, double oy) {
  physics::PhysicsWorld* pw = world();
  physics::BodyRecord* record = bodyRecord();
  if (pw == nullptr || record == nullptr) return;
  const b2Vec2 shift(float(toPhysical(w * 0.5 - ox)), float(toPhysical(h * 0.5 - oy)));
  // Regions the actor is in: a rebuilt shape still inside one must not leave and enter it.
  core::ScratchList<Actor*> touched(spareRegions);
  std::vector<Actor*>& regions = *touched;
  for (b2ContactEdge* e = body->GetContactList(); e != nullptr; e = e->next) {
    const physics::BodyRecord* other = physics::recordOf(e->other);
    if (other != nullptr && other->kind == physics::OwnerKind::Region && e->contact->IsTouching()) {
      auto* region = static_cast<Actor*>(other->owner);
      if (std::find(regions.begin(), regions.end(), region) == regions.end()) regions.push_back(region);
    }
  }
  pw->endContacts(record);
  clearContacts();
  while (!record->fixtures.empty()) pw->destroyFixture(record->fixtures.front().get());
  record->origin.Set(float(toPhysical(-ox)), float(toPhysical(-oy)));
  if (const auto it = physicsShapeMap.find(name); it != physicsShapeMap.end()) {
    for (const std::shared_ptr<FixtureDef>& element : it->second) {
      if (!element) continue;
      b2FixtureDef fd;
      if (bodyDef != nullptr && bodyDef->friction < DBL_MAX) {
        fd.friction = float(bodyDef->friction);
        fd.restitution = float(bodyDef->bounciness);
      }
      fd.density = float(element->density);
      fd.isSensor = element->isSensor;
      for (const auto& piece : element->shapes) {
        if (!piece) continue;
        ShiftedShape room;
        const b2Shape* moved = shifted(*piece, shift, room);
        if (moved == nullptr) continue;
        fd.shape = moved;
        pw->createFixture(record, fd, element->groupID);
      }
    }
  }
  if (body->GetFixtureList() != nullptr) {
    bodyScale = {1, 1};
    const b2AABB mine = boxOf(body->GetFixtureList());
    for (Actor* region : regions) {
      const b2Fixture* theirs = region->body != nullptr ? region->body->GetFixtureList() : nullptr;
      if (theirs != nullptr && b2TestOverlap(boxOf(theirs), mine)) static_cast<Region*>(region)->addActor(this);
    }
  }
  if (md) pw->setMassData(record, md->mass, md->I, md->center);
}

void Actor::scaleBody(double scaleX, double scaleY) {
  if (body == nullptr || !std::isfinite(scaleX) || !std::isfinite(scaleY) || scaleX == 0 || scaleY == 0 ||
      bodyScale.x == 0 || bodyScale.y == 0) {
    return;
  }
  const b2Vec2 c = body->GetLocalCenter();
  bool changed = false;
  for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
    b2Shape* shape = f->GetShape();
    if (shape->GetType() == b2Shape::e_circle) {
      auto* circle = static_cast<b2CircleShape*>(shape);
      const double sx = scaleX / bodyScale.x, sy = scaleY / bodyScale.y;
      const double px = c.x + (circle->m_p.x - c.x) * sx, py = c.y + (circle->m_p.y - c.y) * sy;
      const double r = circle->m_radius * std::fabs(sx);
      if (!std::isfinite(px) || !std::isfinite(py) || !std::isfinite(r) || r <= 0 || r > io::kMaxShapeCoordinate) {
        continue;
      }
      circle->m_p.Set(float(px), float(py));
      circle->m_radius = float(r);
      changed = true;
    } else if (shape->GetType() == b2Shape::e_polygon) {
      auto* polygon = static_cast<b2PolygonShape*>(shape);
      const bool flipX = (bodyScale.x > 0) != (scaleX > 0), flipY = (bodyScale.y > 0) != (scaleY > 0);
      std::vector<b2Vec2> vertices;
      for (int32 i = 0; i < polygon->m_count; ++i) {
        const b2Vec2 v = polygon->m_vertices[i];
        const double dx = (v.x - c.x) / std::fabs(bodyScale.x) * std::fabs(scaleX);
        const double dy = (v.y - c.y) / std::fabs(bodyScale.y) * std::fabs(scaleY);
        vertices.emplace_back(float(c.x + (flipX ? -dx : dx)), float(c.y + (flipY ? -dy : dy)));
      }
      if (flipX != flipY) std::reverse(vertices.begin(), vertices.end());
      // A polygon scaled below Box2D's tolerances stays as it was.
      if (const auto scaled = convexOf(vertices)) {
        *polygon = *scaled;
        changed = true;
      }
    }
  }
  bodyScale = {scaleX, scaleY};
  // The broad phase learns the new extents when the body's fixtures are synchronised.
  if (changed) body->SetTransform(body->GetPosition(), body->GetAngle());
}

void Actor::scaleShape(b2Shape& shape, b2Vec2 centre, double factor) {
  if (!std::isfinite(factor)) return;
  if (shape.GetType() == b2Shape::e_circle) {
    auto& circle = static_cast<b2CircleShape&>(shape);
    const double r = circle.m_radius * factor;
    if (r > 0 && r <= io::kMaxShapeCoordinate) circle.m_radius = float(r);
  } else if (shape.GetType() == b2Shape::e_polygon) {
    auto& polygon = static_cast<b2PolygonShape&>(shape);
    std::vector<b2Vec2> vertices;
    for (int32 i = 0; i < polygon.m_count; ++i) {
      const b2Vec2 d = polygon.m_vertices[i] - centre;
      vertices.emplace_back(float(centre.x + d.x * factor), float(centre.y + d.y * factor));
    }
    if (const auto scaled = convexOf(vertices)) polygon = *scaled;
  }
}

void Actor::parkBody() {
  physics::PhysicsWorld* w = world();
  if (w == nullptr || body == nullptr) return;
  w->park(bodyRecord());
  body->SetBullet(type ? type->bodyDef->bullet : false);
}

void Actor::unparkBody() {
  physics::PhysicsWorld* w = world();
  if (w == nullptr || body == nullptr) return;
  w->unpark(bodyRecord());
}

void Actor::releaseBody() {
  physics::PhysicsWorld* w = world();
  physics::BodyRecord* record = bodyRecord();
  if (w != nullptr && record != nullptr) w->destroyBody(record);
  body = nullptr;
  clearContacts();
}

namespace {

// Records of ended contacts that nothing but their actor's table held any more: a new contact
// takes one of them (with the points list and points it had) instead of a new record, which no
// one can tell apart. Shared by every actor, at most kSpareRecords of them. Never destroyed: an
// actor may end its contacts while the program exits.
constexpr size_t kSpareRecords = 64;
std::vector<CollisionPtr>& spareRecords() {
  static auto* const spare = [] {
    auto* list = new std::vector<CollisionPtr>();
    list->reserve(kSpareRecords);
    return list;
  }();
  return *spare;
}

// Points that fell out of a record's list (its contact now has fewer points, or none) and that
// nothing else holds: a contact that gains points again takes them instead of new ones. Kept
// like the spare records, at most kSparePoints of them.
constexpr size_t kSparePoints = 64;
std::vector<CollisionPointPtr>& sparePoints() {
  static auto* const spare = [] {
    auto* list = new std::vector<CollisionPointPtr>();
    list->reserve(kSparePoints);
    return list;
  }();
  return *spare;
}

void keepSparePoint(CollisionPointPtr&& point) {
  std::vector<CollisionPointPtr>& spare = sparePoints();
  if (point == nullptr || point.use_count() != 1 || spare.size() >= kSparePoints) return;
  spare.push_back(std::move(point));
}

CollisionPointPtr newPoint(double x, double y, double normalX, double normalY) {
  std::vector<CollisionPointPtr>& spare = sparePoints();
  if (spare.empty()) return std::make_shared<CollisionPoint>(x, y, normalX, normalY);
  CollisionPointPtr point = std::move(spare.back());
  spare.pop_back();
  point->x = x;
  point->y = y;
  point->normalX = normalX;
  point->normalY = normalY;
  return point;
}

void keepSpare(CollisionPtr&& record) {
  std::vector<CollisionPtr>& spare = spareRecords();
  if (record == nullptr || record.use_count() != 1 || spare.size() >= kSpareRecords) return;
  record->resetKeepingPoints();
  record->thisShape = record->otherShape = nullptr;
  spare.push_back(std::move(record));
}

CollisionPtr newRecord() {
  std::vector<CollisionPtr>& spare = spareRecords();
  if (spare.empty()) return Collision::make();
  CollisionPtr record = std::move(spare.back());
  spare.pop_back();
  return record;
}

}  // namespace

void Actor::addContact(int64_t key) {
  contacts.insert(key);
  contactCount = int32_t(contacts.size());
}

void Actor::removeContact(int64_t key) {
  contacts.erase(key);
  if (const auto found = collisions.find(key); found != collisions.end()) {
    CollisionPtr record = std::move(found->second);
    collisions.erase(found);
    keepSpare(std::move(record));
  }
  contactCount = int32_t(contacts.size());
  collisionsCount = int32_t(collisions.size());
}

void Actor::clearContacts() {
  contacts.clear();
  regionContacts.clear();
  for (auto& [key, record] : collisions) keepSpare(std::move(record));
  collisions.clear();
  contactCount = collisionsCount = 0;
}

namespace {

Actor* ownerOf(const b2Fixture* f) {
  const physics::BodyRecord* r = physics::recordOf(f->GetBody());
  return r != nullptr ? static_cast<Actor*>(r->owner) : nullptr;
}

ActorPtr shared(Actor* a) {
  return a != nullptr ? std::static_pointer_cast<Actor>(a->weak_from_this().lock()) : nullptr;
}

// A record's points list for this step, empty. A record gets a new list every step, so that a
// list seen earlier keeps what it held; when nothing but the record holds its list (no mirror
// shares it), no one can tell the old list from a new one, and it is emptied and kept instead;
// the points it held become spare (a record taken for a sensor contact brings points it does
// not need).
CollisionPoints& freshPoints(std::shared_ptr<CollisionPoints>& points) {
  if (points != nullptr && points.use_count() == 1) {
    for (CollisionPointPtr& point : *points) keepSparePoint(std::move(point));
    points->clear();
  } else {
    points = std::make_shared<CollisionPoints>();
    points->reserve(b2_maxManifoldPoints);
  }
  return *points;
}

// The contact's own points (a contact has 0, 1 or 2; a sensor contact none) with its normal,
// into a fresh list of the record's. The points of the list it had are taken out first: one that
// no script holds any more is filled in place of a new one, which no one can tell apart either.
void fillPoints(std::shared_ptr<CollisionPoints>& points, b2Contact* contact, b2Vec2& normal) {
  CollisionPointPtr old[b2_maxManifoldPoints];
  if (points != nullptr && points.use_count() == 1) {
    for (size_t i = 0; i < points->size() && i < b2_maxManifoldPoints; ++i) old[i] = std::move((*points)[i]);
  }
  CollisionPoints& list = freshPoints(points);
  const int32 count = contact->GetManifold()->pointCount;
  for (int32 i = count; i < b2_maxManifoldPoints; ++i) keepSparePoint(std::move(old[i]));
  normal.SetZero();
  if (count == 0) return;
  b2WorldManifold m;
  contact->GetWorldManifold(&m);
  normal = m.normal;
  for (int32 i = 0; i < count; ++i) {
    CollisionPointPtr& reuse = old[i];
    if (reuse != nullptr && reuse.use_count() == 1) {
      reuse->x = m.points[i].x;
      reuse->y = m.points[i].y;
      reuse->normalX = m.normal.x;
      reuse->normalY = m.normal.y;
      list.push_back(std::move(reuse));
    } else {
      list.push_back(newPoint(m.points[i].x, m.points[i].y, m.normal.x, m.normal.y));
    }
  }
}

// The side flags of one actor's body in a contact of normal n (A to B): every flag only ever
// switches on.
void sides(const b2Body* body, const b2Contact* c, b2Vec2 n, bool& bottom, bool& top, bool& left, bool& right) {
  float sign = 0;
  if (body != nullptr && c->GetFixtureA()->GetBody() == body) {
    sign = 1;
  } else if (body != nullptr && c->GetFixtureB()->GetBody() == body) {
    sign = -1;
  }
  if (sign == 0) return;
  const float x = sign * n.x, y = sign * n.y;
  bottom = bottom || y > 0;
  top = top || y < 0;
  left = left || x < 0;
  right = right || x > 0;
}

// The storage of the records one delivery walks over, kept between deliveries.
core::ScratchSpare<std::pair<int64_t, CollisionPtr>> spareDelivery;

}  // namespace

void Actor::handleCollisions() {
  physics::PhysicsWorld* w = world();
  if (contactCount > 0 && w != nullptr) {
    for (const int64_t key : contacts) {
      b2Contact* contact = w->contacts().contactOf(key);
      if (contact == nullptr) continue;
      b2Vec2 n;
      const auto found = collisions.find(key);
      if (found != collisions.end()) {
        // A known contact: fresh points, nothing else recomputed.
        const CollisionPtr& c = found->second;
        if (c->thisShape != nullptr && c->thisShape->IsSensor()) {
          freshPoints(c->points);
        } else {
          fillPoints(c->points, contact, n);
        }
        continue;
      }
      Actor* a1 = ownerOf(contact->GetFixtureA());
      Actor* a2 = ownerOf(contact->GetFixtureB());
      const bool thisIsA = a1 == this;
      Actor* other = thisIsA ? a2 : a1;
      CollisionPtr c = newRecord();
      c->thisShape = thisIsA ? contact->GetFixtureA() : contact->GetFixtureB();
      c->otherShape = thisIsA ? contact->GetFixtureB() : contact->GetFixtureA();
      c->thisActor = shared(this);
      c->otherActor = shared(other);
      c->actorA = shared(a1);
      c->actorB = shared(a2);
      // Only the contact's own points count, and a sensor of this actor's has none.
      if (c->thisShape->IsSensor()) {
        freshPoints(c->points);
      } else {
        fillPoints(c->points, contact, n);
        if (!c->points->empty()) {
          sides(body, contact, n, c->thisFromBottom, c->thisFromTop, c->thisFromLeft, c->thisFromRight);
          sides(other != nullptr ? other->body : nullptr, contact, n, c->otherFromBottom, c->otherFromTop,
                c->otherFromLeft, c->otherFromRight);
        }
      }
      auto kindOf = [](const Actor* a, bool& actor, bool& terrain, bool& tile) {
        if (a == nullptr) return;
        actor = actor || (a->groupID != 1 && a->groupID != -2 && !a->isTerrainRegion);
        terrain = terrain || a->isTerrainRegion;
        tile = tile || a->groupID == 1;
      };
      kindOf(other, c->thisCollidedWithActor, c->thisCollidedWithTerrain, c->thisCollidedWithTile);
      kindOf(this, c->otherCollidedWithActor, c->otherCollidedWithTerrain, c->otherCollidedWithTile);
      c->thisCollidedWithSensor = c->otherShape->IsSensor();
      c->otherCollidedWithSensor = c->thisShape->IsSensor();
      collisions[key] = std::move(c);
    }
    collisionsCount = int32_t(collisions.size());
  }
  if (collisionsCount <= 0) return;
  // A listener may end contacts, rebuild fixtures or recycle actors: deliver over a snapshot
  // and skip records whose contact is gone by their turn.
  core::ScratchList snapshot(spareDelivery);
  std::vector<std::pair<int64_t, CollisionPtr>>& records = *snapshot;
  records.assign(collisions.begin(), collisions.end());
  const ActorPtr self = shared(this);
  for (const auto& [key, record] : records) {
    const auto still = collisions.find(key);
    if (still == collisions.end() || still->second != record) continue;
    const ActorPtr mine = record->thisActor.lock(), theirs = record->otherActor.lock();
    if (!mine || !theirs || !mine->handlesCollisions || !theirs->handlesCollisions) continue;
    lastCollided = theirs;
    core::invokeListeners(collisionListeners, core::Value(std::static_pointer_cast<core::Object>(record)));
    if (destroyed) break;
    if (engineCollisionHandler != nullptr) engineCollisionHandler(engine, self, record);
  }
  // A record whose contact ended while it was being delivered (a listener killed or recycled an
  // actor, or rebuilt a body) left its table then, while this walk still held it; if nothing
  // else holds it now, it is spare like any other ended contact's.
  for (auto& [key, record] : records) {
    if (record.use_count() == 1) keepSpare(std::move(record));
  }
}

// ---- motion through the body ------------------------------------------------------------------

b2Vec2 Actor::bodyVelocity() const { return body->GetLinearVelocity(); }

namespace {
bool usableSpeed(double v) { return std::isfinite(v) && std::fabs(v) <= 1.0e6; }
}  // namespace

void Actor::setXVelocity(double v) {
  if (physicsMode == kNormalPhysics && body != nullptr) {
    if (!usableSpeed(v)) return;
    b2Vec2 velocity = body->GetLinearVelocity();
    velocity.x = float(v);
    body->SetLinearVelocity(velocity);
    body->SetAwake(true);
    return;
  }
  xSpeed = v;
}

void Actor::setYVelocity(double v) {
  if (physicsMode == kNormalPhysics && body != nullptr) {
    if (!usableSpeed(v)) return;
    b2Vec2 velocity = body->GetLinearVelocity();
    velocity.y = float(v);
    body->SetLinearVelocity(velocity);
    body->SetAwake(true);
    return;
  }
  ySpeed = v;
}

void Actor::accelerateX(double dv) { setXVelocity(getXVelocity() + dv); }
void Actor::accelerateY(double dv) { setYVelocity(getYVelocity() + dv); }

double Actor::getAngleInDegrees() const {
  return physicsMode == kNormalPhysics && body != nullptr ? double(body->GetAngle()) * utils::Utils::RAD_TO_DEG : realAngle;
}

void Actor::enableRotation() {
  if (physicsMode == kNormalPhysics && body != nullptr) {
    body->SetFixedRotation(false);
  } else {
    fixedRotation = false;
  }
}

void Actor::disableRotation() {
  if (physicsMode == kNormalPhysics && body != nullptr) {
    body->SetFixedRotation(true);
  } else {
    fixedRotation = true;
  }
}

bool Actor::ignoresGravity() const {
  const physics::BodyRecord* r = bodyRecord();
  return physicsMode == kNormalPhysics && r != nullptr ? r->ignoreGravity : ignoreGravity;
}

void Actor::setIgnoreGravity(bool flag) {
  ignoreGravity = flag;
  if (physicsMode == kNormalPhysics && body != nullptr) {
    if (physics::PhysicsWorld* w = world()) w->setIgnoreGravity(bodyRecord(), flag);
  }
}

void Actor::setFriction(double value) {
  if (physicsMode != kNormalPhysics || body == nullptr || !(value >= 0) || !std::isfinite(value)) return;
  if (physics::PhysicsWorld* w = world()) w->setFriction(bodyRecord(), value);
}

double Actor::getFriction() const {
  if (!hasBody() || body->GetFixtureList() == nullptr) return 0;
  return double(body->GetFixtureList()->GetFriction());
}

double Actor::getBounciness() const {
  if (!hasBody() || body->GetFixtureList() == nullptr) return 0;
  return double(body->GetFixtureList()->GetRestitution());
}

void Actor::setBounciness(double value) {
  if (!hasBody() || !(value >= 0) || !std::isfinite(value)) return;
  if (physics::PhysicsWorld* w = world()) w->setBounciness(bodyRecord(), value);
}

double Actor::getLinearDamping() const {
  const physics::BodyRecord* r = hasBody() ? bodyRecord() : nullptr;
  return r != nullptr ? double(r->linearDamping) : 0;
}

void Actor::setLinearDamping(double value) {
  physics::BodyRecord* r = hasBody() ? bodyRecord() : nullptr;
  physics::PhysicsWorld* w = world();
  if (r != nullptr && w != nullptr && value >= 0 && std::isfinite(value) && value < FLT_MAX) {
    w->setDamping(r, float(value), r->angularDamping);
  }
}

double Actor::getAngularDamping() const {
  const physics::BodyRecord* r = hasBody() ? bodyRecord() : nullptr;
  return r != nullptr ? double(r->angularDamping) : 0;
}

void Actor::setAngularDamping(double value) {
  physics::BodyRecord* r = hasBody() ? bodyRecord() : nullptr;
  physics::PhysicsWorld* w = world();
  if (r != nullptr && w != nullptr && value >= 0 && std::isfinite(value) && value < FLT_MAX) {
    w->setDamping(r, r->linearDamping, float(value));
  }
}

double Actor::getMass() const {
  if (!hasBody()) return 0;
  return md ? double(md->mass) : double(body->GetMass());
}

double Actor::getAngularMass() const {
  if (!hasBody()) return 0;
  return md ? double(md->I) : double(body->GetInertia());
}

namespace {
// The mass data an actor's body is given: its kept copy when it has one (which every fixture
// rebuild applies again), else the body's own with one value changed.
void applyActorMass(Actor& actor, std::optional<double> mass, std::optional<double> inertia) {
  physics::PhysicsWorld* w = actor.world();
  if (w == nullptr) return;
  b2MassData data;
  if (actor.md) {
    data = *actor.md;
  } else {
    actor.body->GetMassData(&data);
  }
  if (mass) data.mass = float(*mass);
  if (inertia) data.I = float(*inertia);
  if (!w->setMassData(actor.bodyRecord(), data.mass, data.I, data.center)) return;  // refused: unchanged
  if (actor.md) actor.md = data;
}
}  // namespace

void Actor::setMass(double mass) {
  if (hasBody()) applyActorMass(*this, mass, std::nullopt);
}

void Actor::setAngularMass(double inertia) {
  if (hasBody()) applyActorMass(*this, std::nullopt, inertia);
}

void Actor::initFromBody(const b2BodyDef& definition) {
  physics::PhysicsWorld* w = world();
  if (w == nullptr) return;
  b2BodyDef def = definition;
  def.allowSleep = false;
  physics::BodyExtras extras;
  extras.groupID = groupID;
  physics::BodyRecord* record = w->createBody(def, extras, this, physics::OwnerKind::Actor);
  if (record == nullptr) return;
  if (body != nullptr) releaseBody();
  body = record->body;
  ownBodyDef_ = std::make_shared<BodyDefinition>(BodyDefinition::of(def));
  bodyDef = ownBodyDef_.get();
}

b2Fixture* Actor::getLastCreatedFixture() const { return hasBody() ? body->GetFixtureList() : nullptr; }

GroupPtr Actor::getGroup() const { return engine != nullptr ? engine->groupOf(getGroupID()) : nullptr; }

}  // namespace virelon::models
