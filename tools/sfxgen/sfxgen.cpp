// sfxgen: synthesises the sample game's sound effects and its temple music and
// writes them as mono Ogg Vorbis files.
//
//   sfxgen OUTDIR
//
// Every sound is made here from oscillators, noise and envelopes; nothing is
// sampled. The build compiles this program but never runs it: its output is
// committed under content/sample/sounds/.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "VorbisEncoder.h"

namespace {

constexpr int kRate = 22050;
constexpr double kTau = 2 * std::numbers::pi;

using Buffer = std::vector<float>;

// A small deterministic noise source, so that every run writes the same files.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed) {}
  double next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return double(state_) / 2147483648.0 - 1.0;
  }

 private:
  uint32_t state_;
};

// One-pole low-pass filter.
class LowPass {
 public:
  double step(double in, double cutoffHz) {
    const double a = 1.0 - std::exp(-kTau * cutoffHz / kRate);
    y_ += a * (in - y_);
    return y_;
  }

 private:
  double y_ = 0;
};

double square(double phase) { return std::fmod(phase, 1.0) < 0.5 ? 1.0 : -1.0; }
double triangle(double phase) {
  const double p = std::fmod(phase, 1.0);
  return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
}
double noteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

Buffer make(double seconds, const std::function<double(double t, int i)>& f) {
  Buffer out(size_t(seconds * kRate));
  for (size_t i = 0; i < out.size(); ++i) out[i] = float(f(double(i) / kRate, int(i)));
  return out;
}

// Scales the buffer so that its loudest sample is `peak`, and fades the last
// few milliseconds so that an effect never ends on a click.
void finish(Buffer& b, double peak, bool fadeTail = true) {
  float top = 0;
  for (float s : b) top = std::max(top, std::abs(s));
  if (top > 0)
    for (float& s : b) s = float(s * peak / top);
  if (fadeTail) {
    const size_t n = std::min<size_t>(b.size(), kRate / 100);
    for (size_t i = 0; i < n; ++i) b[b.size() - 1 - i] *= float(i) / float(n);
  }
}

// Dash: a rising whoosh of filtered noise with a short chirp on top.
Buffer dash() {
  Noise noise(489);
  LowPass lp;
  double phase = 0;
  Buffer b = make(0.28, [&](double t, int) {
    const double env = std::min(1.0, t / 0.015) * std::exp(-t * 11);
    const double air = lp.step(noise.next(), 600 + 5000 * t / 0.28);
    phase += (500 + 1400 * t / 0.28) / kRate;
    const double chirp = triangle(phase) * std::exp(-t * 30);
    return env * (0.9 * air + 0.35 * chirp);
  });
  finish(b, 0.7);
  return b;
}

// Death: a falling square-wave wail over a crunch of noise.
Buffer death() {
  Noise noise(533);
  LowPass lp;
  double phase = 0;
  Buffer b = make(0.6, [&](double t, int) {
    phase += (520 * std::exp(-t * 3.2)) / kRate;
    const double wail = square(phase) * std::exp(-t * 4);
    const double crunch = lp.step(noise.next(), 1800) * std::exp(-t * 14);
    return 0.45 * wail + 0.9 * crunch;
  });
  finish(b, 0.75);
  return b;
}

// Collapse death: a long low rumble of stone with falling thuds.
Buffer collapseDeath() {
  Noise noise(562);
  LowPass lp, lp2;
  double phase = 0;
  Buffer b = make(1.3, [&](double t, int) {
    const double rumble = lp.step(noise.next(), 220) * std::min(1.0, t / 0.05) * std::exp(-t * 2.2);
    double thud = 0;
    for (double at : {0.0, 0.22, 0.47, 0.8}) {
      const double dt = t - at;
      if (dt >= 0) thud += std::sin(kTau * (70 - 30 * dt) * dt) * std::exp(-dt * 14);
    }
    phase += (300 * std::exp(-t * 2)) / kRate;
    const double groan = triangle(phase) * 0.25 * std::exp(-t * 3);
    return 2.2 * rumble + 0.8 * thud + groan + 0.15 * lp2.step(noise.next(), 3000) * std::exp(-t * 6);
  });
  finish(b, 0.8);
  return b;
}

// Erase: stone crumbling away under a falling sweep, for wiped progress.
Buffer erase() {
  Noise noise(609);
  LowPass lp;
  double phase = 0;
  Buffer b = make(0.7, [&](double t, int) {
    phase += (900 * std::exp(-t * 3.5)) / kRate;
    const double sweep = triangle(phase) * std::exp(-t * 3);
    const double crumble = lp.step(noise.next(), 900 + 1500 * std::exp(-t * 5)) * std::exp(-t * 5);
    return 0.5 * sweep + 1.1 * crumble;
  });
  finish(b, 0.7);
  return b;
}

// Cursor: one short high tick, for a menu choice changing.
Buffer cursorTick() {
  Buffer b = make(0.06, [&](double t, int) { return square(noteHz(84) * t) * std::exp(-t * 60); });
  finish(b, 0.5);
  return b;
}

// Trial start and run end: a low gong under a rising fifth.
Buffer trialGong() {
  Buffer b = make(1.0, [&](double t, int) {
    const double gong = (std::sin(2 * 3.141592653589793 * noteHz(45) * t) + 0.5 * std::sin(2 * 3.141592653589793 * noteHz(52) * t * 1.01)) *
                        std::exp(-t * 2.5);
    const double rise = triangle(noteHz(t < 0.15 ? 69 : 76) * t) * std::exp(-t * 6) * 0.5;
    return 0.8 * gong + rise;
  });
  finish(b, 0.75);
  return b;
}

// Confetti: a burst of bright pops.
Buffer confettiPops() {
  Noise noise(1362);
  Buffer b = make(0.5, [&](double t, int) {
    const double pop = std::fmod(t, 0.07) < 0.012 ? 1.0 : 0.25;
    return noise.next() * pop * std::exp(-t * 6) * 0.8;
  });
  finish(b, 0.6);
  return b;
}

// Two short blips, for the menu: rising to confirm, falling to go back.
Buffer blips(int first, int second) {
  Buffer b = make(0.22, [&](double t, int) {
    const bool late = t >= 0.08;
    const double dt = late ? t - 0.08 : t;
    const double hz = noteHz(late ? second : first);
    const double env = std::min(1.0, dt / 0.004) * std::exp(-dt * (late ? 18 : 30));
    return env * (0.6 * square(hz * dt) + 0.4 * std::sin(kTau * hz * dt));
  });
  finish(b, 0.55);
  return b;
}

#include "MechanicsSounds.inc"

// ---------------------------------------------------------------- music

// The temple music: 8 bars in A minor (Am F G Em, twice, the second time with
// the melody's answer), a pulse of hand drums, a plucked bass, a soft pad and
// a flute. Notes that ring past the end are wrapped to the start, so the loop
// is seamless.
class Loop {
 public:
  static constexpr int kStep = 2750;  // samples per sixteenth note (about 120 beats a minute)
  static constexpr int kSteps = 128;  // 8 bars of 16 sixteenths

  Loop() : mix_(size_t(kStep) * kSteps, 0.0) {}

  void add(int step, double seconds, const std::function<double(double t)>& voice) {
    const size_t start = size_t(step) * kStep;
    const size_t n = size_t(seconds * kRate);
    for (size_t i = 0; i < n; ++i) mix_[(start + i) % mix_.size()] += voice(double(i) / kRate);
  }

  Buffer take(double peak) {
    Buffer out(mix_.begin(), mix_.end());
    finish(out, peak, false);
    return out;
  }

 private:
  std::vector<double> mix_;
};

Buffer templeMusic() {
  Loop loop;
  Noise noise(614);

  // chords per bar: root notes (MIDI) and the triad above
  const int roots[8] = {45, 41, 43, 40, 45, 41, 43, 40};
  const int thirds[8] = {3, 4, 4, 3, 3, 4, 4, 3};

  for (int bar = 0; bar < 8; ++bar) {
    const int base = bar * 16;
    const int root = roots[bar];
    // pad: the triad two octaves up, soft and slow
    for (int interval : {12, 12 + thirds[bar], 19}) {
      const double hz = noteHz(root + interval);
      loop.add(base, 2.2, [hz](double t) {
        const double env = std::min(1.0, t / 0.4) * std::min(1.0, std::max(0.0, (2.2 - t) / 0.6));
        return 0.05 * env * (std::sin(kTau * hz * t) + 0.3 * std::sin(kTau * 2.003 * hz * t));
      });
    }
    // bass: plucked root and fifth
    const int bassPattern[][2] = {{0, 0}, {6, 7}, {8, 0}, {12, 12}, {14, 7}};
    for (auto [at, interval] : bassPattern) {
      const double hz = noteHz(root + interval);
      loop.add(base + at, 0.5, [hz](double t) {
        return 0.32 * std::exp(-t * 6) * std::min(1.0, t / 0.005) * triangle(hz * t);
      });
    }
    // drums: low tom on the beats, a higher one on the last off-beat, shakers
    for (int beat = 0; beat < 4; ++beat) {
      loop.add(base + beat * 4, 0.3, [](double t) {
        return 0.55 * std::sin(kTau * (95 - 120 * t) * t) * std::exp(-t * 16);
      });
    }
    loop.add(base + 14, 0.25, [](double t) {
      return 0.35 * std::sin(kTau * (160 - 150 * t) * t) * std::exp(-t * 18);
    });
    for (int s = 2; s < 16; s += 4) {
      std::vector<double> grain(size_t(0.06 * kRate));
      for (double& g : grain) g = noise.next();
      loop.add(base + s, 0.06, [grain](double t) {
        const size_t i = std::min(grain.size() - 1, size_t(t * kRate));
        return 0.09 * grain[i] * std::exp(-t * 60);
      });
    }
  }

  // flute melody: (step, length in steps, MIDI note); a call in bars 1-4, an answer in 5-8
  const int melody[][3] = {
      {0, 6, 69},   {6, 2, 72},   {8, 4, 74},   {12, 4, 76},  {16, 8, 72},  {24, 4, 69},  {28, 4, 67},
      {32, 6, 67},  {38, 2, 69},  {40, 4, 71},  {44, 4, 74},  {48, 12, 71}, {60, 4, 67},
      {64, 6, 76},  {70, 2, 74},  {72, 4, 72},  {76, 4, 74},  {80, 8, 76},  {88, 4, 79},  {92, 4, 76},
      {96, 6, 74},  {102, 2, 72}, {104, 4, 71}, {108, 4, 67}, {112, 14, 69},
  };
  for (auto [at, length, note] : melody) {
    const double hz = noteHz(note);
    const double seconds = length * Loop::kStep / double(kRate);
    loop.add(at, seconds + 0.25, [hz, seconds](double t) {
      const double attack = std::min(1.0, t / 0.03);
      const double release = t < seconds ? 1.0 : std::exp(-(t - seconds) * 20);
      const double vibrato = 1 + 0.006 * std::sin(kTau * 5.5 * t) * std::min(1.0, t / 0.3);
      const double p = hz * vibrato * t;
      return 0.16 * attack * release * (std::sin(kTau * p) + 0.2 * std::sin(kTau * 2 * p) + 0.08 * triangle(3 * p));
    });
  }
  return loop.take(0.8);
}

// ---------------------------------------------------------------- cut-scenes

// A stone slab pressed into the wall: a grinding scrape over a dull knock.
Buffer stonePress() {
  Noise noise(608);
  LowPass lp;
  Buffer b = make(0.45, [&](double t, int) {
    const double scrape = lp.step(noise.next(), 900) * std::min(1.0, t / 0.02) * std::exp(-t * 7);
    const double knock = std::sin(kTau * (70 - 40 * t) * t) * std::exp(-t * 14);
    return 1.6 * scrape + 0.7 * knock;
  });
  finish(b, 0.7);
  return b;
}

// The temple groaning: a long low rumble that swells and dies away.
Buffer rumble() {
  Noise noise(610);
  LowPass lp, lp2;
  Buffer b = make(1.1, [&](double t, int) {
    const double swell = std::min(1.0, t / 0.25) * std::exp(-std::max(0.0, t - 0.3) * 3.5);
    return swell * (2.4 * lp.step(noise.next(), 140) + 0.3 * std::sin(kTau * 41 * t) * lp2.step(noise.next(), 20));
  });
  finish(b, 0.85);
  return b;
}

// The hero's fright: a sharp falling sting on two detuned squares.
Buffer shock() {
  Buffer b = make(0.6, [](double t, int) {
    const double hz = noteHz(84) * std::pow(0.5, t * 1.6);
    const double env = std::min(1.0, t / 0.003) * std::exp(-t * 5);
    return env * (0.5 * square(hz * t) + 0.5 * square(1.012 * hz * t));
  });
  finish(b, 0.5);
  return b;
}

// A short tune played once: (start in eighths, length in eighths, MIDI note) on a plucked lead,
// with the bass playing each bar's root.
struct Note {
  int at, length, midi;
};
Buffer tune(const std::vector<Note>& melody, const std::vector<int>& barRoots, double eighth, uint32_t seed) {
  const int eighths = int(barRoots.size()) * 8;
  const size_t total = size_t((eighths * eighth + 1.5) * kRate);
  std::vector<double> mix(total, 0.0);
  auto add = [&](double start, double seconds, const std::function<double(double)>& voice) {
    const size_t from = size_t(start * kRate);
    for (size_t i = 0; i < size_t(seconds * kRate) && from + i < total; ++i) mix[from + i] += voice(double(i) / kRate);
  };
  for (const Note& n : melody) {
    const double hz = noteHz(n.midi);
    const double held = n.length * eighth;
    add(n.at * eighth, held + 0.6, [hz, held](double t) {
      const double env = std::min(1.0, t / 0.01) * (t < held ? std::exp(-t * 1.5) : std::exp(-held * 1.5 - (t - held) * 9));
      return 0.22 * env * (triangle(hz * t) + 0.35 * std::sin(kTau * 2 * hz * t));
    });
  }
  Noise noise(seed);
  for (size_t bar = 0; bar < barRoots.size(); ++bar) {
    const double hz = noteHz(barRoots[bar]);
    for (int beat = 0; beat < 4; ++beat) {
      add((bar * 8 + beat * 2) * eighth, 0.45, [hz](double t) {
        return 0.3 * std::exp(-t * 5) * std::min(1.0, t / 0.005) * triangle(hz * t);
      });
      const double tick = noise.next();
      add((bar * 8 + beat * 2 + 1) * eighth, 0.05, [tick](double t) { return 0.05 * tick * std::exp(-t * 80); });
    }
  }
  Buffer out(mix.begin(), mix.end());
  finish(out, 0.8);
  return out;
}

// The ending's first half: a bright call in D major.
Buffer endingCall() {
  return tune({{0, 2, 74}, {2, 2, 78}, {4, 4, 81}, {8, 2, 79}, {10, 2, 78}, {12, 4, 76}, {16, 2, 74}, {18, 2, 76},
               {20, 2, 78}, {22, 2, 79}, {24, 8, 81}},
              {50, 55, 43, 45}, 0.22, 625);
}
// The ending's second half: the call answered and brought home.
Buffer endingAnswer() {
  return tune({{0, 2, 81}, {2, 2, 79}, {4, 4, 78}, {8, 2, 76}, {10, 2, 78}, {12, 4, 79}, {16, 2, 81}, {18, 2, 83},
               {20, 4, 85}, {24, 8, 86}},
              {50, 47, 43, 45, 50}, 0.22, 626);
}
// The volcano temple's ending: the call turned dark in D minor, ending low under the rumble.
Buffer endingVolcano() {
  return tune({{0, 2, 74}, {2, 2, 77}, {4, 4, 81}, {8, 2, 80}, {10, 2, 77}, {12, 4, 74}, {16, 2, 73}, {18, 2, 74},
               {20, 2, 76}, {22, 2, 77}, {24, 8, 74}},
              {50, 46, 45, 38}, 0.24, 1151);
}
// The final music: a slow, warm tune heard three times, each time an octave's colour higher.
Buffer finalTune() {
  const std::vector<Note> phrase{{0, 4, 69}, {4, 2, 71}, {6, 2, 73}, {8, 6, 76}, {14, 2, 73}, {16, 4, 71},
                                 {20, 4, 69}, {24, 8, 68}, {32, 4, 69}, {36, 2, 73}, {38, 2, 76}, {40, 6, 78},
                                 {46, 2, 76}, {48, 4, 73}, {52, 4, 71}, {56, 8, 69}};
  std::vector<Note> melody;
  for (int pass = 0; pass < 3; ++pass) {
    for (Note n : phrase) {
      n.at += pass * 64;
      n.midi += pass == 2 ? 12 : 0;
      melody.push_back(n);
    }
  }
  std::vector<int> roots;
  for (int pass = 0; pass < 3; ++pass) {
    for (const int r : {45, 50, 52, 45, 45, 42, 50, 45}) roots.push_back(r);
  }
  return tune(melody, roots, 0.3, 1186);
}

// The menu music: a slow pad under a bell arpeggio, four bars in C major (C Am F G).
Buffer menuMusic() {
  Loop loop;
  const int roots[8] = {48, 45, 41, 43, 48, 45, 41, 43};
  const int thirds[8] = {4, 3, 4, 4, 4, 3, 4, 4};
  for (int bar = 0; bar < 8; ++bar) {
    const int base = bar * 16, root = roots[bar];
    for (int interval : {12, 12 + thirds[bar], 19}) {
      const double hz = noteHz(root + interval);
      loop.add(base, 2.4, [hz](double t) {
        const double env = std::min(1.0, t / 0.5) * std::min(1.0, std::max(0.0, (2.4 - t) / 0.7));
        return 0.06 * env * std::sin(kTau * hz * t);
      });
    }
    const int arp[4] = {24, 24 + thirds[bar], 31, 36};
    for (int s = 0; s < 16; s += 2) {
      const double hz = noteHz(root + arp[(s / 2) % 4]);
      loop.add(base + s, 0.6, [hz](double t) {
        return 0.12 * std::exp(-t * 7) * (std::sin(kTau * hz * t) + 0.25 * std::sin(kTau * 3.01 * hz * t));
      });
    }
  }
  return loop.take(0.7);
}

// The intro music: a low drone under slow war drums, in D.
Buffer introMusic() {
  Loop loop;
  for (int bar = 0; bar < 8; ++bar) {
    const int base = bar * 16;
    const double hz = noteHz(bar % 4 == 3 ? 40 : 38);
    loop.add(base, 2.3, [hz](double t) {
      const double env = std::min(1.0, t / 0.3) * std::min(1.0, std::max(0.0, (2.3 - t) / 0.5));
      return 0.18 * env * (triangle(hz * t) + 0.4 * std::sin(kTau * 1.5 * hz * t));
    });
    for (int at : {0, 6, 8, 12}) {
      loop.add(base + at, 0.4, [](double t) {
        return 0.6 * std::sin(kTau * (70 - 80 * t) * t) * std::exp(-t * 10);
      });
    }
  }
  return loop.take(0.8);
}

// ---------------------------------------------------------------- Ogg Vorbis

void writeOgg(const std::filesystem::path& path, const Buffer& samples, float quality, int serial) {
  const auto bytes = vorbistool::encodeVorbis(
      samples, {.channels = 1, .rate = kRate, .quality = quality, .serial = serial, .encoderTag = "vosk sfxgen"});
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Platform turn: a short grinding sweep of band-limited noise that rises and falls.
Buffer platformTurn() {
  Noise noise(503);
  LowPass lp;
  Buffer b = make(0.3, [&](double t, int) {
    const double env = std::min(1.0, t / 0.02) * std::exp(-t * 7);
    const double sweep = 700 + 1600 * std::sin(std::numbers::pi * t / 0.3);
    return env * lp.step(noise.next(), sweep);
  });
  finish(b, 0.6);
  return b;
}

// Sinking stone: a low wobbling rumble with a few crumbling ticks.
Buffer sinkingStone() {
  Noise noise(1024);
  LowPass lp;
  double phase = 0;
  Buffer b = make(0.7, [&](double t, int i) {
    const double env = std::min(1.0, t / 0.05) * std::exp(-t * 3);
    phase += (70 + 12 * std::sin(kTau * 6 * t)) / kRate;
    const double rumble = triangle(phase);
    const double ticks = (i % 2900 < 120) ? noise.next() : 0.0;
    return env * (0.7 * rumble + 0.5 * lp.step(noise.next(), 400) + 0.6 * ticks);
  });
  finish(b, 0.65);
  return b;
}

}  // namespace

constexpr const char* kUsage =
    "usage: sfxgen OUTDIR\n"
    "  OUTDIR  receives the sample game's sounds and music as Ogg Vorbis files (the committed ones\n"
    "          are content/sample/sounds/)\n";

int main(int argc, char** argv) {
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 2 || argv[1][0] == '-') {
    std::fputs(kUsage, stderr);
    return 2;
  }
  try {
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    writeOgg(dir / "dash.ogg", dash(), 0.2f, 489);
    writeOgg(dir / "death.ogg", death(), 0.2f, 533);
    writeOgg(dir / "collapse-death.ogg", collapseDeath(), 0.2f, 562);
    writeOgg(dir / "back.ogg", blips(76, 69), 0.2f, 584);
    writeOgg(dir / "confirm.ogg", blips(72, 79), 0.2f, 605);
    writeOgg(dir / "temple-music.ogg", templeMusic(), 0.1f, 614);
    writeOgg(dir / "platform-turn.ogg", platformTurn(), 0.2f, 503);
    writeOgg(dir / "sinking-stone.ogg", sinkingStone(), 0.2f, 1024);
    writeOgg(dir / "erase.ogg", erase(), 0.2f, 609);
    writeOgg(dir / "cursor.ogg", cursorTick(), 0.2f, 1387);
    writeOgg(dir / "trial-gong.ogg", trialGong(), 0.2f, 1189);
    writeOgg(dir / "confetti.ogg", confettiPops(), 0.2f, 1362);
    writeOgg(dir / "cutscene-press.ogg", stonePress(), 0.2f, 608);
    writeOgg(dir / "cutscene-rumble.ogg", rumble(), 0.2f, 610);
    writeOgg(dir / "cutscene-shock.ogg", shock(), 0.2f, 611);
    writeOgg(dir / "cutscene-ending-call.ogg", endingCall(), 0.1f, 625);
    writeOgg(dir / "cutscene-ending-answer.ogg", endingAnswer(), 0.1f, 626);
    writeOgg(dir / "cutscene-final.ogg", finalTune(), 0.1f, 1186);
    writeOgg(dir / "cutscene-ending-volcano.ogg", endingVolcano(), 0.1f, 1151);
    writeOgg(dir / "lava-blob.ogg", lavaBlob(), 0.2f, 1073);
    writeOgg(dir / "drain.ogg", drain(), 0.2f, 927);
    writeOgg(dir / "exit.ogg", blips(67, 60), 0.2f, 774);
    writeOgg(dir / "menu-music.ogg", menuMusic(), 0.1f, 612);
    writeOgg(dir / "intro-music.ogg", introMusic(), 0.1f, 613);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sfxgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
