/*
 * Renders the levels of a game without a window and arranges their pictures as numbered
 * thumbnails, one PNG sheet per temple. contactSheetMain packs the game into a scratch folder if
 * it is still a description, and shootLevels starts the engine on the packed folder, finds the
 * level scenes and takes a screenshot of those that come up. byTemple then groups and sorts the
 * shots, and sheetOf draws a group. The engine lives in process-wide static state, so HeadlessGame
 * ties its start and stop to one scope. The pictures are held by shared pointers and are still
 * usable once the engine is gone.
 */
#include "ContactSheet.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

#include "core/Trace.h"
#include "packer/Packer.h"
#include "platform/audio/NullAudio.h"
#include "platform/display/Png.h"
#include "scripts/Scripts.h"
#include "virelon/Config.h"
#include "virelon/Data.h"
#include "virelon/app/ApplicationMain.h"
#include "virelon/app/HeadlessHost.h"
#include "virelon/app/ProgramFolder.h"
#include "virelon/app/Universal.h"
#include "virelon/io/AttributeValues.h"
#include "virelon/behavior/Script.h"
#include "virelon/engine/Engine.h"
#include "virelon/input/Input.h"
#include "virelon/models/GameModel.h"
#include "virelon/models/Media.h"
#include "virelon/models/scene/Scene.h"

namespace contactsheet {

namespace fs = std::filesystem;
using platform::BitmapData;

namespace {

constexpr uint32_t kGround = 0xFF1C1C24;
constexpr uint32_t kLabel = 0xFFE8E0C8;
// Fills the place of a shot whose frame is absent or empty, so the gap stands out from the
// background.
constexpr uint32_t kMissing = 0xFF602028;
// A scene switch with no transition is done within a few frames; a scene still not current
// after this many is taken to have failed.
constexpr int kFramesToEnter = 200;
// Milliseconds of game time per frame. Together with the limit above, a scene gets 2000 ms of game
// time to come up.
constexpr int kFrameMs = 10;
// The behaviour that makes a scene a level: its "Level Number" is the number the sheet shows.
constexpr std::string_view kLevelBehaviour = "Scene Behavior";

// Digits 3 x 5, row by row from the top, bit 2 the left column.
constexpr uint8_t kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};
constexpr int kDigitScale = 2;
// Three columns of digit and one blank column, so 8 pixels from one digit to the next at scale 2.
constexpr int kDigitAdvance = 4 * kDigitScale;

// The rectangle is clipped to the image, so parts outside are dropped, and a width or height of
// zero or less draws nothing.
void fill(BitmapData& img, int x0, int y0, int w, int h, uint32_t argb) {
  for (int y = std::max(0, y0); y < std::min(img.height(), y0 + h); ++y)
    for (int x = std::max(0, x0); x < std::min(img.width(), x0 + w); ++x) img.setPixel32(x, y, argb);
}

void drawNumber(BitmapData& img, int centreX, int top, int32_t number) {
  const std::string text = std::to_string(number);
  // The blank column after the last digit is not counted, or the text would sit too far left. "12"
  // is 2 * 8 - 2 = 14 pixels wide and starts 7 left of the centre.
  int x = centreX - (int(text.size()) * kDigitAdvance - kDigitScale) / 2;
  for (char ch : text) {
    if (ch >= '0' && ch <= '9') {
      // A row value is tested from its highest bit: 6 is binary 110, so the mask 4 >> gx lights
      // the left and middle columns and leaves the right one dark.
      const uint8_t* rows = kDigits[ch - '0'];
      for (int gy = 0; gy < 5; ++gy)
        for (int gx = 0; gx < 3; ++gx)
          if (rows[gy] & (4 >> gx)) fill(img, x + gx * kDigitScale, top + gy * kDigitScale, kDigitScale, kDigitScale, kLabel);
    } else if (ch == '-') {
      // The minus sign is a full-width bar in the middle of the five rows.
      fill(img, x, top + 2 * kDigitScale, 3 * kDigitScale, kDigitScale, kLabel);
    }
    x += kDigitAdvance;
  }
}

// The frame box-filtered to w x h (each thumbnail pixel the mean of the frame pixels it covers).
void drawThumbnail(BitmapData& sheet, int x0, int y0, int w, int h, const BitmapData& frame) {
  const int fw = frame.width(), fh = frame.height();
  for (int ty = 0; ty < h; ++ty) {
    // The bands meet without gap or overlap when shrinking: with 480 rows onto 90, row 0 covers 0
    // to 4 and row 1 covers 5 to 9. When enlarging, a band could be empty (2 rows onto 4 gives 0
    // to 0), so the maximum keeps at least one source row and the division by n stays valid.
    const int sy0 = ty * fh / h, sy1 = std::max(sy0 + 1, (ty + 1) * fh / h);
    for (int tx = 0; tx < w; ++tx) {
      const int sx0 = tx * fw / w, sx1 = std::max(sx0 + 1, (tx + 1) * fw / w);
      uint64_t sum[3] = {0, 0, 0};
      uint64_t n = 0;
      for (int sy = sy0; sy < sy1; ++sy)
        for (int sx = sx0; sx < sx1; ++sx) {
          const uint32_t p = frame.getPixel32(sx, sy);
          sum[0] += (p >> 16) & 0xFF;
          sum[1] += (p >> 8) & 0xFF;
          sum[2] += p & 0xFF;
          ++n;
        }
      const uint32_t r = uint32_t(sum[0] / n), g = uint32_t(sum[1] / n), b = uint32_t(sum[2] / n);
      // The frame's own alpha is ignored and the thumbnail is written fully opaque.
      sheet.setPixel32(x0 + tx, y0 + ty, 0xFF000000u | (r << 16) | (g << 8) | b);
    }
  }
}

// Returns an empty string when the file cannot be opened, so a caller that needs to tell the cases
// apart has to check for the file itself, as HeadlessGame does.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The engine started on a packed game, as the program starts it, and stopped again when this
// goes out of scope.
class HeadlessGame {
 public:
  explicit HeadlessGame(const fs::path& packed) {
    using namespace virelon;
    const fs::path config = packed / "config/game-config.json";
    std::error_code error;
    // The overload with an error code answers false on a failed query instead of throwing, so the
    // message below, which names the folder, is the one the user gets.
    if (!fs::is_directory(packed, error)) {
      throw std::runtime_error(packed.string() + (fs::exists(packed, error) ? ": not a folder" : ": no such folder") +
                               " (a packed game's folder, as vosk-pack writes it)");
    }
    if (!fs::exists(config)) throw std::runtime_error(packed.string() + ": no config/game-config.json (not a packed game)");
    // The order of the steps from here on matters: the host must exist before its assets and
    // joysticks are handed to the static fields, and the configuration is loaded before the
    // application is created.
    app::setProgramFolder(packed);
    scripts::registerAll();
    host_ = std::make_unique<app::HeadlessHost>(packed);
    // A plain pointer; host_ remains the owner.
    app::Universal::host = host_.get();
    Config::loadFromString(readFile(config));
    Input::loadInputConfig();
    app::ApplicationMain::installConfigHooks();
    models::Media::assets = host_->assetsPtr();
    models::Media::audio = std::make_shared<platform::NullAudio>(false);
    Input::joysticks = host_->joysticks();
    app::ApplicationMain::create(core::Value());
    // Creation reports nothing by itself, so the engine's static pointer is checked to tell
    // whether it came up.
    if (Engine::engine == nullptr) throw std::runtime_error(packed.string() + ": the engine did not start");
  }
  ~HeadlessGame() {
    using namespace virelon;
    // The application is taken down while the host it runs on still exists. The joysticks were
    // obtained from the host, so that reference is cleared before the host is released at the very
    // end.
    app::ApplicationMain::resetForTests();
    Config::resetStatics();
    Input::joysticks = nullptr;
    Input::store = nullptr;
    models::Media::audio.reset();
    app::setProgramFolder({});
    host_.reset();
  }
  // Two instances would share the same static engine state, and the first to be destroyed would
  // pull it away from the other.
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;

  void frames(int n) {
    for (int i = 0; i < n; ++i) host_->platform().frame(kFrameMs);
  }
  // Switches to the scene and runs frames until it is the current scene with no transition
  // running; false when it never comes up.
  bool enter(int32_t sceneID) {
    using virelon::Engine;
    using virelon::behavior::Script;
    // This is a request that takes effect while frames run, which is why the loop advances a frame
    // before it looks. Waiting for the transition as well keeps a half-faded picture out of the
    // screenshot.
    Engine::engine->switchScene(sceneID);
    for (int i = 0; i < kFramesToEnter; ++i) {
      frames(1);
      if (Script::getCurrentScene() == sceneID && !Engine::engine->isTransitioning()) return true;
    }
    return false;
  }
  std::shared_ptr<BitmapData> screenshot() { return host_->platform().screenshot(); }

 private:
  std::unique_ptr<virelon::app::HeadlessHost> host_;
};

// The level number of a scene that carries the level behaviour (0 when neither its placement nor
// the behaviour's default gives a positive one), none for any other scene; read from the scene's
// data file, loaded for the question and unloaded again when it was not loaded before. A scene
// whose file cannot be read is named on `log` with the reason and left out.
std::optional<int32_t> levelNumberOf(virelon::models::Scene& scene, std::ostream& log) {
  // Remembered so that a scene the engine itself has loaded is not unloaded under it at the end.
  const bool wasLoaded = scene.isLoaded();
  try {
    if (!wasLoaded) scene.load();
  } catch (const std::exception& e) {
    log << "scene " << scene.getID() << " (" << scene.name << ") could not be read: " << e.what() << "; left out\n";
    return std::nullopt;
  }
  std::optional<int32_t> number;
  if (scene.behaviorValues) {
    for (const auto& placement : *scene.behaviorValues) {
      const auto definition = virelon::Data::get().behaviors.get(placement.behaviorID);
      if (!definition || definition->name() != kLevelBehaviour) continue;
      // Zero means a level without a usable number, which is different from no value, meaning not
      // a level at all. shootLevels tries the scene's name for the former and skips the latter.
      number = 0;
      for (const auto& attribute : definition->attributes) {
        if (attribute.fieldName() != "_LevelNumber") continue;
        // The value stored with the scene's placement takes precedence; the definition's own value
        // serves when the placement has none.
        const core::Value* placed = virelon::io::findValue(placement.values, attribute.ID);
        const core::Value& v = placed != nullptr ? *placed : attribute.value;
        // The range is checked before the conversion, since converting a float that does not fit
        // an int32_t is undefined. Fractions are cut, so 3.7 becomes 3, while 0.5 is rejected for
        // being below 1.
        if (v.isNumber() && v.asFloat() >= 1 && v.asFloat() < 1e9) number = int32_t(v.asFloat());
      }
    }
  }
  if (!wasLoaded) scene.unload();
  return number;
}

}  // namespace

// Reads the number from a name made of "Level " and digits alone: "Level 12" gives 12, while
// "Level 12b" and "Level " give 0, which stands for no number. At most six digits are accepted, so
// the sum stays below a million and cannot overflow.
int32_t numberInName(const std::string& sceneName) {
  static const std::string prefix = "Level ";
  if (sceneName.rfind(prefix, 0) != 0 || sceneName.size() == prefix.size() || sceneName.size() > prefix.size() + 6)
    return 0;
  int32_t n = 0;
  for (size_t i = prefix.size(); i < sceneName.size(); ++i) {
    // The cast is required because isdigit is undefined for negative values, which a plain char
    // can hold for non-ASCII bytes.
    if (!std::isdigit(static_cast<unsigned char>(sceneName[i]))) return 0;
    n = n * 10 + (sceneName[i] - '0');
  }
  return n;
}

std::vector<LevelShot> shootLevels(const fs::path& packedGame, std::ostream& log, bool engineTrace) {
  // The engine's own trace lines (scene switches, atlas loads) only when asked for.
  struct TraceSwitch {
    // Read before the constructor body changes the setting, and put back on the way out even if an
    // exception ends the function. The switch is declared before the game and so outlives it,
    // which keeps the chosen setting in force while the engine shuts down.
    bool was = core::traceEnabled();
    explicit TraceSwitch(bool on) { core::setTraceEnabled(on); }
    ~TraceSwitch() { core::setTraceEnabled(was); }
  } traceSwitch(engineTrace);
  HeadlessGame game(packedGame);
  game.frames(2);
  struct Level {
    int32_t id, number;
    std::string name;
  };
  // The levels are copied out first and visited afterwards, so the engine's scene map is not being
  // iterated while scene switches are running.
  std::vector<Level> levels;
  if (const auto& scenes = virelon::models::GameModel::get().scenes) {
    for (const auto& [id, scene] : *scenes) {
      if (!scene) continue;
      if (const std::optional<int32_t> number = levelNumberOf(*scene, log)) levels.push_back({id, *number, scene->name});
    }
  }
  std::vector<LevelShot> shots;
  for (const auto& [id, number, name] : levels) {
    LevelShot shot;
    shot.sceneID = id;
    shot.name = name;
    // The behaviour's number wins and the name is the fallback: a scene with number 0 called
    // "Level 12" is shown as 12.
    shot.number = number > 0 ? number : numberInName(name);
    if (shot.number <= 0) {
      log << "scene " << id << " (" << name << ") has no level number; left out\n";
      continue;
    }
    if (!game.enter(id)) {
      log << "scene " << id << " (" << name << ") did not come up; left out\n";
      continue;
    }
    shot.frame = game.screenshot();
    shots.push_back(std::move(shot));
  }
  return shots;
}

// The result points into `shots`, so that vector must outlive it and must not be changed in the
// meantime.
std::map<int32_t, std::vector<const LevelShot*>> byTemple(const std::vector<LevelShot>& shots) {
  std::map<int32_t, std::vector<const LevelShot*>> out;
  for (const LevelShot& s : shots) out[templeOf(s.number)].push_back(&s);
  for (auto& [temple, list] : out) {
    // Levels that share a number keep the order in which they were shot.
    std::stable_sort(list.begin(), list.end(),
                     [](const LevelShot* a, const LevelShot* b) { return a->number < b->number; });
  }
  return out;
}

std::shared_ptr<BitmapData> sheetOf(const std::vector<const LevelShot*>& shots, const Layout& layout) {
  // An empty list is treated as one cell, which avoids a division by zero below and yields a blank
  // sheet.
  const int count = std::max<int>(1, int(shots.size()));
  // No more columns than shots, so two shots in a five-column layout make a sheet two cells wide
  // instead of one with empty space on the right.
  const int columns = std::max(1, std::min(layout.columns, count));
  // Rounds up: 7 shots in 3 columns give (7 + 2) / 3 = 3 rows.
  const int rows = (count + columns - 1) / columns;
  // A cell includes the gap to its right and below it. The one extra gap in the sheet's size and
  // in the positions supplies the left and top margins.
  const int cellW = layout.thumbWidth + layout.gap, cellH = layout.thumbHeight + layout.labelHeight + layout.gap;
  auto sheet = BitmapData::create(layout.gap + columns * cellW, layout.gap + rows * cellH, false, kGround);
  for (size_t i = 0; i < shots.size(); ++i) {
    const int x = layout.gap + int(i % size_t(columns)) * cellW;
    const int y = layout.gap + int(i / size_t(columns)) * cellH;
    // drawThumbnail reads at least one source pixel per thumbnail pixel, so a frame without pixels
    // must not reach it.
    if (shots[i]->frame && shots[i]->frame->width() > 0 && shots[i]->frame->height() > 0) {
      drawThumbnail(*sheet, x, y, layout.thumbWidth, layout.thumbHeight, *shots[i]->frame);
    } else {
      fill(*sheet, x, y, layout.thumbWidth, layout.thumbHeight, kMissing);
    }
    // Centres the digits, 5 * 2 = 10 pixels high, in the label strip: a strip of 20 leaves 5 above
    // and below.
    drawNumber(*sheet, x + layout.thumbWidth / 2, y + layout.thumbHeight + (layout.labelHeight - 5 * kDigitScale) / 2,
               shots[i]->number);
  }
  return sheet;
}

int contactSheetMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  static constexpr const char* kUsage =
      "usage: vosk-contact-sheet [--trace] GAME OUT\n"
      "  GAME     a game description folder (with game.json) or a packed game folder\n"
      "  OUT      the folder that receives temple<N>.png, one contact sheet per temple\n"
      "  --trace  lets the engine's trace lines through to standard output\n"
      "Every scene that carries the level behaviour (\"Scene Behavior\") is drawn, under its level\n"
      "number. Exit code 0; 1 when a level could not be drawn or a file not written; 2 for a wrong\n"
      "call.\n";
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << kUsage;
    return 0;
  }
  // The option is recognised in first place. Anywhere else it starts with a dash where a folder is
  // expected and leads to the usage text and exit code 2.
  const bool engineTrace = !args.empty() && args.front() == "--trace";
  if (engineTrace) args.erase(args.begin());
  if (args.size() != 2 || args[0].starts_with("-") || args[1].starts_with("-")) {
    err << kUsage;
    return 2;
  }
  const fs::path game = args[0], outDir = args[1];
  fs::path packed = game;
  fs::path scratch;
  try {
    // A game.json marks an unpacked description; without one the folder is used as it is, and
    // `scratch` stays empty, which later means there is nothing to remove.
    if (fs::exists(game / "game.json")) {
      // The process id keeps simultaneous runs apart. Ids are reused, so a folder left by an
      // earlier run is removed before packing.
      scratch = fs::temp_directory_path() / ("vosk-contact-sheet-" + std::to_string(::getpid()));
      fs::remove_all(scratch);
      packed = scratch / "packed";
      packer::pack(game, packed);
    }
    // Collected instead of written straight to `err`, because the presence of text also decides
    // the exit status: a level left out makes it 1 even though the sheets are still written.
    std::stringstream log;
    const std::vector<LevelShot> shots = shootLevels(packed, log, engineTrace);
    // Comes after the shots, so a game that fails to start leaves no new output folder behind.
    fs::create_directories(outDir);
    int status = log.str().empty() ? 0 : 1;
    err << log.str();
    if (shots.empty()) {
      err << game.string() << ": no level scenes (scenes that carry the \"" << kLevelBehaviour << "\" behaviour)\n";
      status = 1;
    }
    for (const auto& [temple, list] : byTemple(shots)) {
      const fs::path file = outDir / ("temple" + std::to_string(temple) + ".png");
      if (!platform::savePngFile(*sheetOf(list), file.string())) {
        err << file.string() << ": could not be written\n";
        status = 1;
        // A sheet that cannot be written does not stop the remaining ones; the status remembers
        // the failure.
        continue;
      }
      // The list is sorted by number, so its ends are the lowest and highest level. It has at
      // least one entry, because byTemple creates a group when it adds a shot.
      out << file.string() << ": " << list.size() << " levels (" << list.front()->number << "-"
          << list.back()->number << ")\n";
    }
    if (!scratch.empty()) fs::remove_all(scratch);
    return status;
  } catch (const std::exception& e) {
    err << "vosk-contact-sheet: " << e.what() << "\n";
    std::error_code ignored;
    // The variant with an error code is used here so that a failing clean-up cannot throw out of
    // the handler and hide the original message.
    if (!scratch.empty()) fs::remove_all(scratch, ignored);
    return 1;
  }
}

}  // namespace contactsheet
