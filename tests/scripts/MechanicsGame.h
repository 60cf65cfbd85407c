/*
 * Builds in memory the JSON and PNG files that describe a small game, starting from the set
 * testGame returns and adding or replacing entries by path. mechanicsGame takes the character's
 * behaviours as text, so the caller chooses what drives him, and playingCharacter supplies one
 * such list. Actor types go through mechanicsType, which turns each into a JSON object, and the
 * objects are then joined into one actors file. Everything is spliced as plain text without
 * escaping, so each piece must already be valid JSON for the place where it lands.
 */
#pragma once
// The test level of the lava, water, box, cart, block, explosion, rubble, debris and marker
// scenarios: the scenario harness's game plus the types these objects name, with the game's own
// definitions of their behaviours and actor-type scripts. Test-only types use ids 150 and up.
#include <string>
#include <vector>

#include "scripts/GameScenario.h"

namespace scripttest {

inline constexpr int32_t kSprouter1 = 150, kSprouter2 = 151, kSprouter113 = 152;
// The values 156 and 157 are also written as literals in the attributes of the two exploding types
// below, so renumbering kFragment or kExplosion means changing those strings too.
inline constexpr int32_t kRockSpawner = 153, kLoopingCart = 154, kExploding = 155, kFragment = 156;
inline constexpr int32_t kExplosion = 157, kPushingCart = 158, kExploding2 = 159;

// `behaviors` is a comma-separated run of JSON objects without the enclosing brackets, and when it
// is empty the key is left out. `events` names the type's script after its id: 1069 gives
// "ActorEvents 1069". `gravity` is written inverted, so the default false becomes "ignoreGravity":
// true.
inline std::string mechanicsType(int id, const std::string& sprite, const std::string& group, const std::string& body,
                                 const std::string& behaviors = "", bool events = false, bool gravity = false) {
  return R"({ "id": )" + std::to_string(id) + R"(, "name": "Type )" + std::to_string(id) + R"(", "sprite": ")" +
         sprite + R"(", "group": ")" + group + R"(", "body": ")" + body +
         R"(", "fixedRotation": true, "ignoreGravity": )" + (gravity ? "false" : "true") + R"(, "friction": 0)" +
         (events ? R"(, "events": "ActorEvents )" + std::to_string(id) + "\"" : std::string()) +
         (behaviors.empty() ? std::string() : R"(, "behaviors": [ )" + behaviors + " ]") + " }";
}

// `character` is the behaviour list of the character (type 100).
inline packer::DescriptionFiles mechanicsGame(const std::string& character, int initScene = 1) {
  packer::DescriptionFiles files = testGame(initScene);
  files["behaviors/mechanics.json"] = sampleFile("behaviors/mechanics.json");
  files["behaviors/always-simulate.json"] = sampleFile("behaviors/always-simulate.json");
  files["behaviors/mechanics-events.json"] = sampleFile("behaviors/mechanics-events.json");
  files["scenes/sparkles.json"] =
      sceneJson(4, "Sparkles", "", R"([ { "behavior": "Create Sparkles" } ])", false);
  // Scene 5: the movement level under gravity, where block rubble falls.
  std::string falling = sceneJson(5, "Falling");
  // The 17 is the exact length of the text searched for, so the two must change together. If
  // sceneJson wrote the gravity with other spacing, find would return npos and replace would throw
  // std::out_of_range.
  falling.replace(falling.find(R"("gravity": [0, 0])"), 17, R"("gravity": [0, 10])");
  files["scenes/falling.json"] = falling;
  files["sprites/piece.png"] = squarePng(8, 8, 0xFFC04020u);
  files["sprites/rock.png"] = squarePng(16, 16, 0xFFE06010u);
  // Box carries the animations of both the slide box and the looping cart, which share this
  // sprite.
  files["sprites/mechanics.json"] =
      "[" + spriteJson("Piece", "piece.png", 8, 8, {"1", "2", "3"}) + "," +
      spriteJson("Rock", "rock.png", 16, 16, {"Left", "Right"}) + "," +
      spriteJson("Box", "square.png", 32, 32, {"Idle", "Slide", "Fall", "Stuck", "Left", "Right"}) + "," +
      spriteJson("Pad", "square.png", 32, 32, {"1", "2"}, true, true) + "]";
  // The caller's list is placed between the brackets here, so it must not bring its own; an empty
  // string gives a character without behaviours.
  files["actors/character.json"] = R"([
    { "id": 100, "name": "Character", "sprite": "Character", "group": "Players", "body": "dynamic",
      "fixedRotation": true, "ignoreGravity": true, "friction": 0, "restitution": 0,
      "behaviors": [ )" + character + R"( ] } ])";

  std::vector<std::string> types{
      mechanicsType(kSprouter1, "Block", "Doodads", "static", R"({ "behavior": "Lava Sprouter 1 Behavior" })"),
      mechanicsType(kSprouter2, "Block", "Doodads", "static", R"({ "behavior": "Lava Sprouter 2 Behavior" })"),
      mechanicsType(kSprouter113, "Block", "Doodads", "static",
                    R"({ "behavior": "Lava Sprouter level 113 Behavior" })"),
      mechanicsType(1069, "Piece", "Actors", "dynamic", "", true),
      mechanicsType(kRockSpawner, "Dot", "Doodads", "static",
                    R"({ "behavior": "Lava Rock Spawning Behavior", "attributes": { "Spawn Time": 0.5 } })"),
      mechanicsType(1125, "Rock", "Actors", "dynamic",
                    R"({ "behavior": "Lava Rock Rolling" }, { "behavior": "Always Simulate" })", true),
      mechanicsType(921, "Water", "Water", "kinematic", "", true),
      mechanicsType(923, "Dot", "Water", "kinematic", "", true),
      mechanicsType(925, "Pad", "Actors", "static", R"({ "behavior": "Atlantis Button Behavior" })"),
      mechanicsType(850, "Dot", "Doodads", "kinematic"),
      mechanicsType(706, "Box", "Actors", "dynamic", R"({ "behavior": "Slide Box Behavior" })"),
      mechanicsType(734, "Block", "Actors", "static"),
      mechanicsType(kPushingCart, "Box", "Actors", "dynamic", R"({ "behavior": "Minecart Pushing Behavior" })"),
      mechanicsType(1269, "Block", "Actors", "static"),
      mechanicsType(kLoopingCart, "Box", "Actors", "dynamic",
                    R"({ "behavior": "Minecart Looping Direction" })"),
      mechanicsType(kExploding, "Block", "Doodads", "kinematic",
                    R"({ "behavior": "Explode On Death", "attributes": { "Fragment Actor Type": 156,
                         "Explosion Actor Type": 157 } })"),
      mechanicsType(kExploding2, "Block", "Doodads", "kinematic",
                    R"({ "behavior": "Explode On Death 2", "attributes": { "Fragment Actor Type": 156,
                         "Number of Fragments": 2.9, "Offset": 20 } })"),
      mechanicsType(kFragment, "Piece", "Doodads", "dynamic"),
      mechanicsType(kExplosion, "Rock", "Doodads", "kinematic"),
      mechanicsType(1259, "Dot", "Doodads", "kinematic"),
  };
  // These types have a script of their own but no behaviours; the static ones are in Actors, the
  // kinematic ones after them in Doodads.
  for (int id : {516, 522, 534, 536, 538, 1041, 1053, 1055, 1057}) {
    types.push_back(mechanicsType(id, "Block", "Actors", "static", "", true));
  }
  for (int id : {594, 760, 942, 1007, 1210, 1212, 1214, 1218, 1346, 1348, 617, 772, 928, 1149, 1344}) {
    types.push_back(mechanicsType(id, "Block", "Doodads", "kinematic", "", true));
  }
  // The debris keeps falling off screen (as the game's data has it), so its scripts see it pass
  // the line below the screen where it leaves play.
  for (int id : {518, 558, 597, 736, 762, 866, 940, 1009, 1011, 1049, 1184, 1245, 1249, 1350, 1360}) {
    // The last argument is true for 518 alone, so in scene 5 gravity pulls that type while the
    // other fourteen ignore it and move only by the velocity they are given.
    types.push_back(
        mechanicsType(id, "Piece", "Doodads", "dynamic", R"({ "behavior": "Always Simulate" })", true, id == 518));
  }
  std::string list = "[";
  // The separator goes before each entry except the first, as JSON allows no trailing comma.
  for (size_t i = 0; i < types.size(); ++i) list += (i ? ",\n" : "") + types[i];
  files["actors/mechanics.json"] = list + "]";

  std::string sounds = files["sounds/sounds.json"];
  std::string more;
  for (int id : {503, 605, 609, 927, 1073}) {
    more += R"(, { "id": )" + std::to_string(id) + R"(, "name": "Sound )" + std::to_string(id) +
            R"(", "file": "dash.ogg" })";
  }
  // Each added entry begins with a comma and goes in before the last closing bracket, so the list
  // from testGame must already hold at least one sound. All five share one audio file and can be
  // told apart only by id.
  sounds.insert(sounds.rfind(']'), more);
  files["sounds/sounds.json"] = sounds;
  return files;
}

// The character with the game's controller and block breaker.
inline std::string playingCharacter() {
  // Two objects without brackets, because mechanicsGame adds them.
  return R"({ "behavior": "Vosk Controls 4 Swimming" }, { "behavior": "Break Breaking Blocks" })";
}

}  // namespace scripttest
