/*
 * Builds the JSON description of a small game from short C++ calls and drives its characters.
 * use() writes a behaviour entry, kitCharacter() gathers such entries into an actor, and kitGame()
 * sets the actors into a scene next to the sprite, actor types and behaviour definitions they
 * refer to. A test passes the result to start() and then works through the helpers of KitScenario,
 * which find a character by the id it was given in the text. All text is joined as it stands,
 * without escaping or checking, so every argument must already be a valid JSON fragment.
 */
#pragma once
// The platformer movement kit on a small level of its own: kit characters (type 479) whose
// behaviours and attribute values each test lists per character, on a floor (y 448-480) under a
// wall (x 480-512) with the scene's gravity pulling down. The kit's behaviour definitions are
// written here, with the level's controls and animation names as their defaults: walking on
// "Left"/"Right", jumping and wall jumping on "Space", running on "Skip", ground pound on "Up"
// with "Down", ducking on "Down". Stored numbers are 32-bit floats, so running's "Time To Max
// Speed" is left to the class's own 0.4 s (a stored 0.4 reads a hair above it: one step more).
#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "scripts/GameScenario.h"

namespace scripttest {

// The JSON in kitCharacter() and kitGame() writes 479 and 104 as literals. A change to these
// constants must be repeated there by hand.
inline constexpr int32_t kKitCharacter = 479;
inline constexpr int32_t kPlatform = 104;  // a static block of the "Actors" group

// One attribute of a behaviour definition: field, display name, type, default (JSON text).
struct KitAttribute {
  // The name of the field inside the behaviour, with its underscore, as in a test's setValue call
  // on "_CategoryHierarchy".
  const char* field;
  // The key by which use() overrides the default, for example "Limit Speed?". It has to match
  // exactly, with spaces and question mark.
  const char* fullname;
  // Says what the default stands for: both a control and an animation are written as text, and
  // only this entry tells them apart.
  const char* type;
  // Pasted in without added quotes. A text default must bring its own, as in R"("Stand R")", while
  // 85, false and [] are written bare.
  const char* value;
};

// Gives one JSON object per behaviour. The name is what use() and the block calls refer to, and
// the class gets the prefix "scripts." here, so callers pass it without.
inline std::string kitDefinition(int id, const std::string& name, const std::string& cls,
                                 std::initializer_list<KitAttribute> attributes) {
  std::string out = R"({ "id": )" + std::to_string(id) + R"(, "name": ")" + name + R"(", "class": "scripts.)" + cls +
                    R"(", "type": "actor", "attributes": [)";
  // JSON allows no comma after the last entry, so each attribute except the first puts one in
  // front of itself.
  bool first = true;
  for (const KitAttribute& a : attributes) {
    out += std::string(first ? "" : ",") + R"( { "name": ")" + a.field + R"(", "fullname": ")" + a.fullname +
           R"(", "type": ")" + a.type + R"(", "default": )" + a.value + " }";
    first = false;
  }
  return out + " ] }";
}

// One JSON array with every behaviour of the kit. All of them are defined in each game, but a
// character has only those listed for it through use(). Attribute names belong to their behaviour:
// "Acceleration" is 85 for walking and 100 for running.
inline std::string kitDefinitions() {
  // The category list runs from strongest to weakest, and its order decides which animation wins.
  // Its entries are category names, not behaviour names: the behaviour "Ground Pound" appears
  // there as "Ground Pounding". Every default animation must be one of the names kitGame() gives
  // the sprite, so a new one has to be added in both places.
  return "[" +
         kitDefinition(169, "Animation Manager", "Design_169_169_AnimationManager",
                       {{"_DefaultRightAnimation", "Default Right Animation", "animation", R"("Stand R")"},
                        {"_DefaultLeftAnimation", "Default Left Animation", "animation", R"("Stand L")"},
                        {"_CategoryHierarchy", "Category Hierarchy", "list",
                         R"(["Ground Pounding", "Ducking", "Wall Sliding", "Falling", "Wall Jumping", "Air Jumping",
                             "Jumping", "Running", "Walking"])"}}) +
         "," +
         kitDefinition(178, "Walking", "Design_178_178_Walking",
                       {{"_MoveRightKey", "Move Right Key", "control", R"("Right")"},
                        {"_MoveLeftKey", "Move Left Key", "control", R"("Left")"},
                        {"_Acceleration", "Acceleration", "number", "85"},
                        {"_MaxWalkingSpeed", "Max Walking Speed", "number", "20"},
                        {"_LimitSpeed", "Limit Speed?", "boolean", "false"},
                        {"_WalkRightAnimation", "Walk Right Animation", "animation", R"("Walk R")"},
                        {"_WalkLeftAnimation", "Walk Left Animation", "animation", R"("Walk L")"},
                        {"_IdleRightAnimation", "Idle Right Animation", "animation", R"("Idle R")"},
                        {"_IdleLeftAnimation", "Idle Left Animation", "animation", R"("Idle L")"},
                        {"_PreventWalking", "Prevent Walking?", "boolean", "false"},
                        {"_DisableStatuses", "Disable Statuses", "list", "[]"}}) +
         "," +
         kitDefinition(107, "On Ground", "Design_107_107_OnGround",
                       {{"_LimitToTiles", "Limit To Tiles?", "boolean", "false"},
                        {"_ExcludedGroups", "Excluded Groups", "list", "[]"}}) +
         "," +
         kitDefinition(163, "Jumping", "Design_163_163_Jumping",
                       {{"_JumpKey", "Jump Key", "control", R"("Space")"},
                        {"_MaxJumpTime", "Max Jump Time", "number", "0.075"},
                        {"_JumpRightAnimation", "Jump Right Animation", "animation", R"("Jump R")"},
                        {"_JumpLeftAnimation", "Jump Left Animation", "animation", R"("Jump L")"},
                        {"_JumpingSlowdown", "Jumping Slowdown", "number", "0.75"},
                        {"_JumpSound", "Jump Sound", "sound", "489"},
                        {"_JumpForce", "Jump Force", "number", "35"}}) +
         "," +
         kitDefinition(115, "Air Jumping", "Design_115_115_AirJumping",
                       {{"_MaxJumps", "Max Jumps", "number", "999"},
                        {"_JumpKey", "Jump Key", "control", R"("Space")"},
                        {"_MustBeRising", "Must Be Rising?", "boolean", "false"},
                        {"_JumpForce", "Jump Force", "number", "50"},
                        {"_JumpRightAnimation", "Jump Right Animation", "animation", R"("Air R")"},
                        {"_JumpLeftAnimation", "Jump Left Animation", "animation", R"("Air L")"}}) +
         "," +
         kitDefinition(114, "Falling", "Design_114_114_Falling",
                       {{"_FallRightAnimation", "Fall Right Animation", "animation", R"("Fall R")"},
                        {"_FallLeftAnimation", "Fall Left Animation", "animation", R"("Fall L")"},
                        {"_GroundY", "Ground Y", "number", "0"}}) +
         "," +
         kitDefinition(110, "Running", "Design_110_110_Running",
                       {{"_RunKey", "Run Key", "control", R"("Skip")"},
                        {"_Acceleration", "Acceleration", "number", "100"},
                        {"_MidRunSpeed", "Mid Run Speed", "number", "25"},
                        {"_MaxRunSpeed", "Max Run Speed", "number", "35"},
                        {"_RightKey", "Right Key", "control", R"("Right")"},
                        {"_LeftKey", "Left Key", "control", R"("Left")"},
                        {"_CanSlide", "Can Slide?", "boolean", "true"},
                        {"_RunRightAnimation", "Run Right Animation", "animation", R"("Run R")"},
                        {"_RunLeftAnimation", "Run Left Animation", "animation", R"("Run L")"},
                        {"_SlipRightAnimation", "Slip Right Animation", "animation", R"("Slip R")"},
                        {"_SlipLeftAnimation", "Slip Left Animation", "animation", R"("Slip L")"},
                        {"_FullRunRightAnimation", "Full Run Right Animation", "animation", R"("Full R")"},
                        {"_FullRunLeftAnimation", "Full Run Left Animation", "animation", R"("Full L")"}}) +
         "," +
         kitDefinition(180, "Wall Sliding", "Design_180_180_WallSliding",
                       {{"_LeftKey", "Left Key", "control", R"("Left")"},
                        {"_RightKey", "Right Key", "control", R"("Right")"},
                        {"_SlideSpeed", "Slide Speed", "number", "7"},
                        {"_SlideRightAnimation", "Slide Right Animation", "animation", R"("Slide R")"},
                        {"_SlideLeftAnimation", "Slide Left Animation", "animation", R"("Slide L")"},
                        {"_LimittoTiles", "Limit to Tiles?", "boolean", "false"}}) +
         "," +
         kitDefinition(179, "Wall Jumping", "Design_179_179_WallJumping",
                       {{"_JumpKey", "Jump Key", "control", R"("Space")"},
                        {"_JumpRightAngle", "Jump Right Angle", "number", "290"},
                        {"_JumpLeftAngle", "Jump Left Angle", "number", "250"},
                        {"_JumpForce", "Jump Force", "number", "65"},
                        {"_WallJumpRightAnimation", "Wall Jump Right Animation", "animation", R"("Kick R")"},
                        {"_WallJumpLeftAnimation", "Wall Jump Left Animation", "animation", R"("Kick L")"}}) +
         "," +
         kitDefinition(181, "Ground Pound", "Design_181_181_GroundPound",
                       {{"_GroundPoundKey", "Ground Pound Key", "control", R"("Up")"},
                        {"_DownKey", "Down Key", "control", R"("Down")"},
                        {"_DownKeyRequired", "Down Key Required?", "boolean", "true"},
                        {"_Force", "Force", "number", "0"},
                        {"_PoundRightAnimation", "Pound Right Animation", "animation", R"("Pound R")"},
                        {"_PoundLeftAnimation", "Pound Left Animation", "animation", R"("Pound L")"}}) +
         "," +
         kitDefinition(112, "Ducking", "Design_112_112_Ducking",
                       {{"_DuckKey", "Duck Key", "control", R"("Down")"},
                        {"_DuckRightAnimation", "Duck Right Animation", "animation", R"("Duck R")"},
                        {"_DuckLeftAnimation", "Duck Left Animation", "animation", R"("Duck L")"}}) +
         "," +
         kitDefinition(108, "Slowdown", "Design_108_108_Slowdown",
                       {{"_RightKey", "Right Key", "control", R"("Right")"},
                        {"_LeftKey", "Left Key", "control", R"("Left")"},
                        {"_GroundSlowdown", "Ground Slowdown", "number", "0.9"},
                        {"_AirSlowdown", "Air Slowdown", "number", "0.99"},
                        {"_DuckingSlowdown", "Ducking Slowdown", "number", "0.975"},
                        {"_MovingAirSlowdown", "Moving Air Slowdown", "number", "0.975"},
                        {"_MovingGroundSlowdown", "Moving Ground Slowdown", "number", "0.9"}}) +
         "]";
}

// One behaviour on a kit character, with the attribute values that differ from the definition's.
inline std::string use(const std::string& behavior, const std::string& attributes = "{}") {
  // With { "Limit Speed?": true } for "Walking" this gives { "behavior": "Walking", "attributes":
  // { "Limit Speed?": true } }. The default {} overrides nothing, so all values come from the
  // definition.
  return R"({ "behavior": ")" + behavior + R"(", "attributes": )" + attributes + " }";
}

// A kit character placed at (x, y) with its behaviours, as a scene actor (with a leading comma).
inline std::string kitCharacter(int id, int x, int y, const std::vector<std::string>& behaviors) {
  // The separator goes in front of each entry once the list has text, so one behaviour gets no
  // comma and two get one between them. No behaviours at all still gives a valid empty array.
  std::string list;
  for (const std::string& b : behaviors) list += (list.empty() ? "" : ", ") + b;
  // The position is the top left corner of a 32 x 32 body: y 416 puts the feet on the floor at
  // 448, and x 448 puts the right side against the wall at 480. Ids must differ within a scene,
  // and 99 is already used by kitGame().
  return R"(, { "type": 479, "x": )" + std::to_string(x) + R"(, "y": )" + std::to_string(y) +
         R"(, "layer": "Middle", "id": )" + std::to_string(id) + R"(, "behaviors": [ )" + list + " ] }";
}

// The kit's level: `actors` (each with a leading comma), extra terrain outlines and terrain regions
// (each with a leading comma) and the gravity pulling down.
inline packer::DescriptionFiles kitGame(const std::string& actors, const std::string& terrain = "",
                                        const std::string& terrainRegions = "", double gravity = 100) {
  // Starts from the files of the basic test game. Each assignment below adds a file, or replaces
  // the one already stored under that path.
  packer::DescriptionFiles files = testGame(1);
  // Thirteen base names with " R" and " L" give 26 animations, such as "Walk R" and "Walk L". The
  // suffix is part of the name the behaviours ask for.
  std::vector<std::string> names;
  for (const char* name : {"Stand", "Idle", "Walk", "Jump", "Air", "Fall", "Run", "Full", "Slip", "Slide", "Kick",
                           "Pound", "Duck"}) {
    names.push_back(std::string(name) + " R");
    names.push_back(std::string(name) + " L");
  }
  // The one-shot is inserted three characters before the end of this text, which has to be just
  // inside the closing of the animation list. That ties the insertion to the exact ending
  // spriteJson() writes: a changed ending there means a new offset here.
  std::string sprite = spriteJson("Kit", "square.png", 32, 32, names);
  // A one-shot of three 30 ms frames.
  sprite.insert(sprite.size() - 3, R"(, { "name": "Flip", "image": "flip.png", "across": 3, "durations": 30,
      "loop": false, "shapes": [ { "box": [0, 0, 32, 32] } ] })");
  // Three frames of 32 side by side make the width of 96. At 30 ms each, and without looping, the
  // animation ends after 90 ms.
  files["sprites/flip.png"] = squarePng(96, 32, 0xFFC06030u);
  // Stored only now, because the map keeps a copy: an insertion into `sprite` after this line
  // would not reach the file.
  files["sprites/kit.json"] = sprite;
  // The character's friction starts at 0, so any other value a test reads was set by a behaviour.
  // Fixed rotation keeps the box upright, so that its bottom side stays the one that meets the
  // floor.
  files["actors/kit.json"] = R"([
    { "id": 479, "name": "Kit Character", "sprite": "Kit", "group": "Players", "body": "dynamic",
      "fixedRotation": true, "friction": 0, "restitution": 0 },
    { "id": 104, "name": "Platform", "sprite": "Block", "group": "Actors", "body": "static" } ])";
  // The full set goes into every game, whichever behaviours the characters use.
  files["behaviors/kit.json"] = kitDefinitions();
  // Each of the three arrays that takes extra entries already holds one of its own: the floor and
  // wall, the "Unused" region, and actor 99 outside the level. This is why arguments start with a
  // comma, and why an empty argument still leaves valid JSON. Outline points are relative to the
  // entry's x and y, so the floor spans y 448 to 480. A gravity of 0 lets characters float where
  // they are placed.
  files["scenes/movement.json"] = R"({ "id": 1, "name": "Kit", "width": 640, "height": 480,
    "tileWidth": 32, "tileHeight": 32, "gravity": [0, )" + std::to_string(gravity) + R"(],
    "layers": [ { "name": "Front" }, { "name": "Middle" }, { "name": "Back" } ],
    "terrain": [ { "x": 0, "y": 448, "points": [[0,0],[640,0],[640,32],[0,32]] },
                 { "x": 480, "y": 0, "points": [[0,0],[32,0],[32,448],[0,448]] } )" +
                                  terrain + R"( ],
    "terrainRegions": [ { "name": "Unused", "x": 600, "y": 0, "box": [8, 8], "group": "Doodads" } )" +
                                  terrainRegions + R"( ],
    "actors": [ { "type": 619, "x": -100, "y": -100, "layer": "Back", "id": 99 } )" + actors + " ] }";
  // Only a description so far: nothing runs until a test hands it to start().
  return files;
}

// Stepping, keys and the engine come from GameScenario; this class adds shorthand for asking a
// character's behaviours. The static helpers work on a character the test already holds, while
// kid() needs a started game.
class KitScenario : public GameScenario {
 protected:
  // Looks the character up by the id passed to kitCharacter(). The default 0 suits tests with a
  // single character.
  ActorPtr kid(int id = 0) { return engine().getActor(id); }
  // The friction of the character's first fixture.
  static double friction(const ActorPtr& a) { return a->body->GetFixtureList()->GetFriction(); }
  // A block of a behaviour on the character, with its arguments.
  static Value say(const ActorPtr& a, const std::string& behavior, const std::string& block,
                   std::initializer_list<Value> args = {}) {
    // Adds the prefix under which blocks are stored, so "GetCat" is called as
    // "_customBlock_GetCat". The arguments travel as one list value, empty if none are given. On a
    // disabled behaviour the answer is null.
    return a->say(behavior, "_customBlock_" + block, Value::list(args));
  }
  // Reads a value the behaviour keeps for itself, such as "Current Jumps" of "Air Jumping". Values
  // shared between behaviours, such as "On Ground?", belong to the actor and are read with
  // getActorValue instead.
  static Value member(const ActorPtr& a, const std::string& behavior, const std::string& field) {
    return a->getValue(behavior, field);
  }
  static std::string category(const ActorPtr& a) {
    // As text, so that "no category" can be compared with "". The question goes to the animation
    // manager, so the character must have that behaviour.
    return say(a, "Animation Manager", "GetCat").toString();
  }
};

}  // namespace scripttest
