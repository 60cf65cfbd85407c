#pragma once
// The content packer: a game description folder (JSON beside PNG and Ogg files, described in
// docs/content-format.md) becomes everything the engine reads: the four game data files, the
// scene files and tile files, the images per asset scale, the sounds, the configuration, the
// preload list and the asset manifest.
//
//   packer::pack(src, out);            // throws packer::PackError naming file, place and fault
//
// OUT is written as a whole: the packer fills a temporary folder beside it and renames it into
// place at the end, so on failure OUT is left exactly as it was.
//
// Tests describe their game data the same way, inline:
//
//   packer::PackedGame game({{"game.json", R"({"config": {"initSceneID": 1}})"},
//                            {"scenes/one.json", R"({"id": 1, "name": "One", ...})"},
//                            {"tilesets/ground.png", packer::pngOf(*image)}});
//   game.out();                        // the packed folder: assets/, config/, manifest/
//
// PackedGame writes the files into a fresh temporary folder, packs them and removes both
// folders when it goes out of scope. Its constructor throws PackError like pack(). Tests that
// only read a pack take sharedPackedGame() instead, which packs each description once.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <string>

#include "packer/JsonNode.h"
#include "virelon/ConfigRanges.h"

namespace platform {
class BitmapData;
}

namespace packer {

// A description that packs but will not play as meant (a scene with an explorer and nothing
// solid) is named on `warnings`, one line each ("warning: <file>: ..."), where given.
void pack(const std::filesystem::path& src, const std::filesystem::path& out, std::ostream* warnings = nullptr);

// The most bytes a description file (game.json included) may hold: refused above it before it is
// read, since the whole text and its parsed tree are held at once. The game holds its
// configuration file to the same bound. The sample game's largest is under 200 KiB.
constexpr std::uintmax_t kMaxDescriptionBytes = virelon::config_ranges::kLargestFileBytes;
// The most bytes an image or sound file may hold, for the same reason: a file is read whole, an
// image decoded and enlarged per asset scale. The sample game's largest is under 200 KiB.
constexpr std::uintmax_t kMaxAssetBytes = std::uintmax_t(16) << 20;

// What `vosk-pack --help` prints, and a wrong call on standard error.
inline constexpr const char* kPackUsage =
    "usage: vosk-pack SRC OUT\n"
    "  SRC  a game description folder (game.json beside its scenes, actors, images and sounds)\n"
    "  OUT  the folder that receives the packed game: config/, assets/ and manifest/\n";

// The whole `vosk-pack SRC OUT` program: the exit status (0, 1 on a packing error, 2 on usage:
// a count of arguments other than two, or an option, which this program has none of).
int packMain(int argc, const char* const* argv, std::ostream& err);

// A description by file path relative to its folder: JSON texts, or the bytes of PNG and Ogg files.
using DescriptionFiles = std::map<std::string, std::string>;

class PackedGame {
 public:
  explicit PackedGame(const DescriptionFiles& files);
  ~PackedGame();
  PackedGame(const PackedGame&) = delete;
  PackedGame& operator=(const PackedGame&) = delete;

  const std::filesystem::path& out() const { return out_; }
  const std::filesystem::path& source() const { return source_; }

 private:
  std::filesystem::path root_, source_, out_;
};

// The packed folder of a description, packed once and shared by every test process that asks
// for the same description from the same packer: packs are kept in the folder named by the
// environment variable VIRELON_PACK_CACHE (the system's temporary folder when it is unset), each
// under a key made of the description's bytes and the packer's file (the program named by
// VIRELON_PACKER, which a build's test programs share, or else the running program, with the
// file's size and time), so a rebuilt packer never reads an old pack. One process at a time makes
// a given pack (the others wait on a lock beside it), and a pack appears whole or not at all. A
// pack is checked whole (every file its manifest lists there at its size) when it is first found,
// and handed out again while its folders stand unchanged: one taken away since, in whole or in
// part (a test removing its own cache at its end), is made again at the same place.
// Making a pack also takes away the packs an earlier build of the same packer left (unused for ten
// minutes) and any pack unused for three days, so the folder does not keep one pack per build. The
// folder is read-only by contract: a test that changes files copies the pack first. Throws
// PackError like pack().
const std::filesystem::path& sharedPackedGame(const DescriptionFiles& files);

// Every file under the folder dir, by its path relative to dir (as writeDescription takes them).
DescriptionFiles readDescription(const std::filesystem::path& dir);

// Writes the files of a description into the folder dir (creating sub-folders).
void writeDescription(const std::filesystem::path& dir, const DescriptionFiles& files);

// The PNG file of an image, as description bytes.
std::string pngOf(const platform::BitmapData& image);

}  // namespace packer
