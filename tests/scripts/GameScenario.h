#pragma once
// Headless scenarios for the game's scripts: a small hand-made level written as a description for
// the content packer, packed and started on the headless host with every script class registered
// and a recording audio device. Tests hold and release controls, run fixed steps through the real
// frame loop (so presses last one step and scene switches and their transitions run), then read
// positions, actor values, game attributes and the sounds played.
//
// The level (testGame()): a 640 x 480 stage and scenes of 32-px tiles. Scene 1 "Movement" has a
// floor at y 448-480 across the width and a wall at x 480-512 from the top down to the floor; the
// character (type 100) stands with its top-left corner at (96, 416). Scene 2 "Kill" adds a kill
// block (type 101, group 4) at (320, 360). Scene 3 "Target" is empty. The support types keep the
// ids the scripts name (dust 490, sparkle 619, body 495, covers 1226/1228/1230, goal 510, HUD
// plates 631/633, ...); test-only types use ids from 100 up, so no type id equals a group id.
// The behaviour definitions are the sample game's own, so the tests run the data the game ships.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "behavior/BehaviorWorld.h"
#include "platform/audio/NullAudio.h"
#include "scripts/Pointer.h"
#include "virelon/input/Input.h"
#include "virelon/behavior/Script.h"
#include "virelon/models/Media.h"

namespace scripttest {

using core::Value;
using virelon::Engine;
using virelon::behavior::Script;
using virelon::models::Actor;
using virelon::models::ActorPtr;

// Type ids of the test level's own types.
inline constexpr int32_t kCharacter = 100;
inline constexpr int32_t kKillBlock = 101;
inline constexpr int32_t kSolidBlock = 102;
inline constexpr int32_t kWater = 103;

// The behaviour definition "ActorEvents <id>" of the script class scripts.ActorEvents_<id>, with
// the attribute definitions given (JSON objects, comma-separated).
inline std::string actorEventsDefinition(int id, const std::string& attributes = "") {
  return R"({ "name": "ActorEvents )" + std::to_string(id) + R"(", "class": "scripts.ActorEvents_)" +
         std::to_string(id) + R"(", "type": "actor", "attributes": [)" + attributes + "] }";
}

// A file of the sample game's description, as text (behaviour definitions, sounds).
inline std::string sampleFile(const std::string& path) {
  std::ifstream in(std::string(VIRELON_SAMPLE_GAME) + "/" + path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::string squarePng(int width, int height, uint32_t argb) {
  return packer::pngOf(platform::BitmapData(width, height, true, argb));
}

// A sprite of single-frame animations of one image, each with a full-frame box unless `shapes` is
// false.
inline std::string spriteJson(const std::string& name, const std::string& image, int width, int height,
                              const std::vector<std::string>& animations, bool shapes = true,
                              bool sensor = false) {
  std::string out = R"({ "name": ")" + name + R"(", "animations": [)";
  for (size_t i = 0; i < animations.size(); ++i) {
    out += std::string(i ? "," : "") + R"( { "name": ")" + animations[i] + R"(", "image": ")" + image + "\"";
    if (shapes) {
      out += R"(, "shapes": [ { "box": [0, 0, )" + std::to_string(width) + ", " + std::to_string(height) + "]" +
             (sensor ? R"(, "sensor": true)" : "") + " } ]";
    }
    out += " }";
  }
  return out + " ] }";
}

// The character's animations: each of "Idle", "Fall", "Dash", "Dash Up", "Swim" facing right and
// left, and the golden forms with "G" after the facing.
inline std::vector<std::string> characterAnimations() {
  std::vector<std::string> out;
  for (const char* golden : {"", "G"}) {
    for (const char* name : {"Idle", "Fall", "Dash", "Dash Up", "Swim", "Run"}) {
      for (const char* facing : {" R", " L"}) out.push_back(std::string(name) + facing + golden);
    }
  }
  return out;
}

// One scene of the test level: the floor and the wall as terrain outlines, three layers (front,
// middle, back), the character at (96, 416) unless `character` is false, then `actors` (JSON
// objects, each with a leading comma) and the scene's `behaviors` (a JSON array).
inline std::string sceneJson(int id, const std::string& name, const std::string& actors = "",
                             const std::string& behaviors = "[]", bool character = true) {
  return R"({ "id": )" + std::to_string(id) + R"(, "name": ")" + name + R"(",
    "width": 640, "height": 480, "tileWidth": 32, "tileHeight": 32, "gravity": [0, 0],
    "layers": [ { "name": "Front" }, { "name": "Middle" }, { "name": "Back" } ],
    "terrain": [ { "x": 0, "y": 448, "points": [[0,0],[640,0],[640,32],[0,32]] },
                 { "x": 480, "y": 0, "points": [[0,0],[32,0],[32,448],[0,448]] } ],
    "actors": [ )" +
         std::string(character ? R"({ "type": 100, "x": 96, "y": 416, "layer": "Middle", "id": 0 })"
                               : R"({ "type": 619, "x": -100, "y": -100, "layer": "Back", "id": 0 })") +
         actors + R"( ],
    "behaviors": )" +
         behaviors + " }";
}

// The whole test game, starting in scene `initScene`. Tests replace or add files before packing
// (for example another behaviour list on the character: files["actors/character.json"]).
inline packer::DescriptionFiles testGame(int initScene = 1) {
  packer::DescriptionFiles files{
      {"game.json", R"({
        "config": { "stageWidth": 640, "stageHeight": 480, "initSceneID": )" +
                        std::to_string(initScene) + R"(, "scales": ["1x"],
                    "physicsMode": "NORMAL_PHYSICS", "scaleMode": "NO_SCALING",
                    "keys": { "Left": ["LEFT"], "Right": ["RIGHT"], "Up": ["UP"], "Down": ["DOWN"],
                              "Space": ["SPACE"], "Enter": ["ENTER"], "Esc": ["ESCAPE"], "Restart": ["R"],
                              "Skip": ["X"], "0": ["NUMBER_0"] } },
        "groups": [ { "id": 4, "name": "Kill" }, { "id": 5, "name": "Solid Objects" },
                    { "id": 7, "name": "Collapse Cleared" }, { "id": 8, "name": "Pause Menu" },
                    { "id": 9, "name": "Water" } ],
        "collisionPairs": [ ["Players", "Terrain"], ["Players", "Kill"], ["Players", "Solid Objects"],
                            ["Players", "Water"], ["Players", "Actors"], ["Actors", "Terrain"],
                            ["Actors", "Solid Objects"] ],
        "attributes": {
          "Levels Completed List": [], "Death Counter": 0, "Time Trial Mode": 0, "Time Trial Time": 0.0,
          "Steam Enabled": false, "Player Skin": 0, "Mute Music": false, "Mute Sounds": false,
          "Hide Controls": false, "Fullscreen": false, "Collapse Counter On": false,
          "Ad Counter": 0, "Ad Triggering Number": 0,
          "Best Times Temple 01 Incan": 0.0, "Best Times Temple 02 Pyramid": 0.0,
          "Best Times Temple 03 Atlantis": 0.0, "Best Times Temple 04 Volcano": 0.0,
          "Best Times Temple 05 World": 0.0, "Best Times Temple 06 Crystal": 0.0,
          "Least Deaths 01 Incan": 0, "Least Deaths 02 Pyramid": 0, "Least Deaths 03 Atlantis": 0,
          "Least Deaths 04 Volcano": 0, "Least Deaths 05 World": 0, "Least Deaths 06 Crystal": 0 } })"},
      {"sprites/square.png", squarePng(32, 32, 0xFF3060C0u)},
      {"sprites/dot.png", squarePng(8, 8, 0xFFF0E060u)},
      {"sprites/water.png", squarePng(96, 96, 0x803080F0u)},
      {"sprites/cover.png", squarePng(32, 24, 0xFF000000u)},
      {"sprites/sprites.json",
       "[" + spriteJson("Character", "square.png", 32, 32, characterAnimations()) + "," +
           spriteJson("Block", "square.png", 32, 32, {"1", "2", "3"}) + "," +
           spriteJson("Water", "water.png", 96, 96, {"1"}, true, true) + "," +
           spriteJson("Dot", "dot.png", 8, 8, {"1", "2", "3", "R", "L", "RG", "LG"}, false) + "," +
           spriteJson("Cover", "cover.png", 32, 24, {"1"}, false) + "]"},
      {"actors/character.json", R"([
        { "id": 100, "name": "Character", "sprite": "Character", "group": "Players", "body": "dynamic",
          "fixedRotation": true, "ignoreGravity": true, "friction": 0, "restitution": 0,
          "behaviors": [ { "behavior": "Vosk Controls 4 Swimming" },
                         { "behavior": "Camera Follow Player", "attributes": { "X Offset": 0, "Y Offset": 0 } } ] } ])"},
      {"actors/support.json", R"([
        { "id": 101, "name": "Kill Block", "sprite": "Block", "group": "Kill", "body": "static" },
        { "id": 102, "name": "Solid Block", "sprite": "Block", "group": "Solid Objects", "body": "static" },
        { "id": 103, "name": "Water", "sprite": "Water", "group": "Water", "body": "static" },
        { "id": 490, "name": "Dash Dust", "sprite": "Dot", "group": "Doodads", "ignoreGravity": true },
        { "id": 619, "name": "Sparkle", "sprite": "Dot", "group": "Doodads", "ignoreGravity": true },
        { "id": 495, "name": "Body", "sprite": "Dot", "group": "Doodads", "ignoreGravity": true,
          "events": "ActorEvents 495" },
        { "id": 510, "name": "Goal", "sprite": "Block", "group": "Actors", "body": "static",
          "events": "ActorEvents 510" },
        { "id": 1226, "name": "Death Cover", "sprite": "Cover", "group": "Doodads", "body": "kinematic",
          "ignoreGravity": true, "events": "ActorEvents 1226" },
        { "id": 1228, "name": "Uncover", "sprite": "Cover", "group": "Doodads", "body": "kinematic",
          "ignoreGravity": true, "events": "ActorEvents 1228" },
        { "id": 1230, "name": "Win Cover", "sprite": "Cover", "group": "Doodads", "body": "kinematic",
          "ignoreGravity": true, "events": "ActorEvents 1230" },
        { "id": 631, "name": "Time Plate", "sprite": "Block", "group": "Doodads", "body": "kinematic",
          "ignoreGravity": true },
        { "id": 633, "name": "Deaths Plate", "sprite": "Block", "group": "Doodads", "body": "kinematic",
          "ignoreGravity": true } ])"},
      {"sounds/sounds.json", R"([ { "id": 489, "name": "Dash", "file": "dash.ogg" },
                                  { "id": 533, "name": "Death", "file": "death.ogg" },
                                  { "id": 562, "name": "Collapse Death", "file": "collapse-death.ogg" },
                                  { "id": 614, "name": "Temple Music", "file": "temple-music.ogg",
                                    "music": true, "loop": true } ])"},
      {"sounds/dash.ogg", sampleFile("sounds/dash.ogg")},
      {"sounds/death.ogg", sampleFile("sounds/death.ogg")},
      {"sounds/collapse-death.ogg", sampleFile("sounds/collapse-death.ogg")},
      {"sounds/temple-music.ogg", sampleFile("sounds/temple-music.ogg")},
      {"fonts/small-font.json", sampleFile("fonts/small-font.json")},
      {"fonts/small-font.png", sampleFile("fonts/small-font.png")},
      {"scenes/movement.json", sceneJson(1, "Movement")},
      {"scenes/kill.json", sceneJson(2, "Kill", R"(, { "type": 101, "x": 320, "y": 360, "layer": "Middle" })")},
      {"scenes/target.json", sceneJson(3, "Target", "", "[]", false)},
  };
  // The game's own behaviour definitions.
  for (const char* name : {"camera-follow", "die-after-time", "fade-after-time", "player-controller",
                           "scene-behavior", "time-count", "events"}) {
    const std::string path = std::string("behaviors/") + name + ".json";
    files[path] = sampleFile(path);
  }
  return files;
}

// One control pressed (down true) or released before fixed step `step` (counted from 1 after the
// scene's start), so that it is pressed or released in that step.
struct ControlEvent {
  int step;
  std::string control;
  bool down;
};

class GameScenario : public behaviortest::BehaviorWorld {
 protected:
  // Packs the game and starts it on its first scene; the frame loop is primed so that every
  // later step() runs exactly one fixed step. A game still running is not replaced: the start
  // fails the test (see refuseStartOverRunningGame).
  void start(const packer::DescriptionFiles& files = testGame()) {
    if (refuseStartOverRunningGame()) return;
    audio = std::make_shared<platform::NullAudio>();
    virelon::models::Media::audio = audio;
    startGame(files);
    frame(10);
    steps_ = 0;
  }
  // The same on a game packed beforehand.
  void startPacked(const std::filesystem::path& out) {
    if (refuseStartOverRunningGame()) return;
    audio = std::make_shared<platform::NullAudio>();
    virelon::models::Media::audio = audio;
    startPackedGame(out);
    frame(10);
    steps_ = 0;
  }

  void TearDown() override {
    BehaviorWorld::TearDown();
    virelon::models::Media::audio = nullptr;
  }

  // n frames of one fixed step each (10 ms), through the frame loop.
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      frame(10);
      ++steps_;
    }
  }
  // Fixed steps run since start().
  int steps() const { return steps_; }

  void hold(const std::string& control) { virelon::Input::simulateKeyPress(control); }
  void release(const std::string& control) { virelon::Input::simulateKeyRelease(control); }
  // Pressed in the next step and released before the one after.
  void tap(const std::string& control) {
    hold(control);
    step();
    release(control);
  }
  // Runs until step `last` (counted from start()), applying each event before its step.
  void runTo(int last, const std::vector<ControlEvent>& events = {}) {
    while (steps_ < last) {
      for (const ControlEvent& e : events) {
        if (e.step == steps_ + 1) e.down ? hold(e.control) : release(e.control);
      }
      step();
    }
  }

  // Moves the pointer over the middle of the actor, presses and releases the mouse button there,
  // then moves it away to the window's corner, two fixed steps for each (the frame loop hands an
  // event to the engine at the start of the next frame).
  void clickOn(const ActorPtr& actor) {
    ASSERT_NE(actor, nullptr);
    const auto [x, y] = windowPointOver(*actor);
    host->platform().mouseMove(x, y);
    step(2);
    host->platform().mouseDown();
    step(2);
    host->platform().mouseUp();
    step(2);
    host->platform().mouseMove(1, 1);
    step(2);
  }

  // The live character (null when there is none).
  ActorPtr character() { return firstOfType(kCharacter); }
  // Truth test of an actor value: true when it is the boolean true or reads "true".
  static bool flag(const ActorPtr& actor, const std::string& name) {
    const Value v = actor->getActorValue(name);
    return (v.isBool() && v.asBool()) || (v.isString() && v.asString() == "true");
  }
  static Value attribute(const std::string& name) { return Script::getGameAttribute(name); }
  // A game attribute that holds a number (NaN when it holds none).
  static double number(const std::string& attributeName) {
    const Value v = attribute(attributeName);
    return v.isNumber() ? v.asFloat() : std::nan("");
  }

  // How many times a sound was started looping on a channel.
  int loops(int32_t sound, int32_t channel) const {
    int n = 0;
    for (const platform::NullAudioCall& call : audio->calls()) {
      if (call.kind == platform::NullAudioCall::Kind::Play && call.repeats > 0 && call.channel == channel &&
          call.sound.find("sound-" + std::to_string(sound) + ".") != std::string::npos) {
        ++n;
      }
    }
    return n;
  }

  // The sounds started so far, as (sound id, channel), in order.
  std::vector<std::pair<int32_t, int32_t>> soundsPlayed() const {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const platform::NullAudioCall& call : audio->calls()) {
      if (call.kind != platform::NullAudioCall::Kind::Play) continue;
      const size_t at = call.sound.rfind("sound-");
      out.emplace_back(at == std::string::npos ? -1 : std::atoi(call.sound.c_str() + at + 6), call.channel);
    }
    return out;
  }

  std::shared_ptr<platform::NullAudio> audio;

 private:
  int steps_ = 0;
};

}  // namespace scripttest
