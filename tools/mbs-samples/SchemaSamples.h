#pragma once
// Small data images of the game's own schema, one per kind of data file: the fuzz target's seeds
// for the typed record walk.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace mbs::tools {

// (file name, image): "game.mbs", "scenes.mbs", "resources.mbs", "behaviors.mbs", "scene-1.mbs".
std::vector<std::pair<std::string, std::vector<uint8_t>>> makeSchemaImages();

}  // namespace mbs::tools
