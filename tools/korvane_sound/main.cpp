// korvane-sound: the figures of the game's mix. Plays seeded bot runs and the menu headless with
// --audio-out and --report, and prints, for each, the integrated loudness, the sample peak, the
// samples over -1 dBFS, the share of notes struck at the synthesizer's voice cap, and how the
// breaks stand out of the bed (docs/audio.md). Or, given WAV files, their loudness figures.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>
#include <vector>

#include "lab_runs.h"
#include "sound_meter.h"

namespace {

namespace fs = std::filesystem;
using namespace korvane;

// Gives back 2 so that main can write `return Fail(...)`: bad arguments and unreadable sound exit
// with 2, a failed game run with 1.
int Fail(const std::string& message) {
  std::fprintf(stderr, "korvane-sound: %s\n", message.c_str());
  return 2;
}

// A 16-bit PCM stereo WAV at 48 kHz, as the game writes it, in floats; empty with `error` set otherwise.
std::vector<float> ReadWav(const fs::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  char riff[12];
  if (!in.read(riff, 12) || std::memcmp(riff, "RIFF", 4) || std::memcmp(riff + 8, "WAVE", 4)) {
    error = file.string() + " is not a WAV file";
    return {};
  }
  // Zero until a fmt chunk fills them in, so a data chunk that comes before any fmt fails the
  // format check below.
  uint16_t channels = 0, bits = 0;
  uint32_t rate = 0;
  // Walks the chunks in file order: a four-byte id, a four-byte size, then a body read whole into
  // memory. The walk ends at the first data chunk; chunks of other kinds are read and dropped. A
  // body shorter than its size also ends it, and the file is then reported as having no sound
  // data.
  for (char id[4]; in.read(id, 4);) {
    uint32_t size = 0;
    in.read(reinterpret_cast<char*>(&size), 4);
    std::vector<char> body(size);
    if (!in.read(body.data(), size)) break;
    // The fields read here reach up to byte 16 of the body, hence the size check.
    if (!std::memcmp(id, "fmt ", 4) && size >= 16) {
      std::memcpy(&channels, body.data() + 2, 2);
      std::memcpy(&rate, body.data() + 4, 4);
      std::memcpy(&bits, body.data() + 14, 2);
    } else if (!std::memcmp(id, "data", 4)) {
      if (channels != 2 || bits != 16 || rate != SoundMeter::kRate) {
        error = file.string() + ": not 16-bit stereo at 48 kHz";
        return {};
      }
      std::vector<float> out(size / 2);
      for (size_t i = 0; i < out.size(); ++i) {
        int16_t v;
        std::memcpy(&v, body.data() + 2 * i, 2);
        // Dividing by 32768 puts -32768 at exactly -1.0 and 32767 just under 1.0, so full scale is
        // 0 dBFS for the meter.
        out[i] = static_cast<float>(v) / 32768.0f;
      }
      return out;
    }
  }
  error = file.string() + " has no sound data";
  return {};
}

struct Figures {
  double lufs, peakDb;
  long long over, onsets;
};

Figures Measure(const std::vector<float>& mix) {
  return {SoundMeter::IntegratedLoudness(mix), SoundMeter::SamplePeakDb(mix), SoundMeter::SamplesOver(mix, -1),
          SoundMeter::Onsets(SoundMeter::WindowPower(mix))};
}

// Looks for the game relative to this binary, not to the working directory: from
// /b/tools/korvane-sound the first candidate is /b/korvane. The bare name is the fallback when no
// candidate is accepted, which includes /proc/self/exe being unreadable.
fs::path DefaultGame() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  for (const fs::path& candidate : {self.parent_path().parent_path() / "korvane", self.parent_path() / "korvane"})
    if (!ec && fs::is_regular_file(candidate, ec)) return candidate;
  return "korvane";
}

struct Run {
  std::string name;
  std::vector<std::string> args;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  fs::path game = DefaultGame();
  int seconds = 180, menuSeconds = 20, seeds = 5;
  std::vector<fs::path> wavs;
  std::vector<std::string> overrides;  // --set, handed to every run
  for (size_t i = 0; i < args.size(); ++i) {
    // Takes the value after the current option and moves `i` past it. A missing value gives false,
    // and so does text, since atoi turns it into 0.
    auto number = [&](int& out) {
      if (i + 1 >= args.size()) return false;
      out = std::atoi(args[++i].c_str());
      return out > 0;
    };
    // Without a value after it, --game or --set falls through to the unknown option error.
    if (args[i] == "--game" && i + 1 < args.size()) {
      game = args[++i];
    } else if (args[i] == "--set" && i + 1 < args.size()) {
      overrides.insert(overrides.end(), {"--set", args[++i]});
    } else if (args[i] == "--seconds" || args[i] == "--seeds") {
      if (!number(args[i] == "--seconds" ? seconds : seeds)) return Fail(args[i] + " needs a positive number");
    } else if (args[i] == "--help") {
      std::puts("usage: korvane-sound [--game PATH] [--seconds S] [--seeds N] [--set R.f=v ...]   (bot runs of seeds 1..N and the menu)\n"
                "       korvane-sound FILE.wav ...                               (figures of WAV files)");
      return 0;
    } else if (args[i].starts_with("--")) return Fail("unknown option " + args[i]);
    else wavs.emplace_back(args[i]);
  }
  // With any WAV named, no game is started and the run options have no effect. Rows are printed as
  // they are measured, so a bad file stops the table after the rows before it.
  if (!wavs.empty()) {
    std::puts("| file | LUFS | peak dBFS | samples over -1 dBFS | onsets |\n|---|---|---|---|---|");
    for (const fs::path& wav : wavs) {
      std::string error;
      const std::vector<float> mix = ReadWav(wav, error);
      if (mix.empty()) return Fail(error);
      const Figures f = Measure(mix);
      std::printf("| %s | %.1f | %.2f | %lld | %lld |\n", wav.filename().c_str(), f.lufs, f.peakDb, f.over, f.onsets);
    }
    return 0;
  }

  std::error_code ec;
  // The process id keeps the files of two measurements running at once apart.
  const fs::path dir = fs::temp_directory_path() / ("korvane-sound-" + std::to_string(getpid()));
  fs::create_directories(dir, ec);
  std::vector<Run> runs;
  for (int seed = 1; seed <= seeds; ++seed)
    runs.push_back({"seed " + std::to_string(seed),
                    {"--headless", "--bot", "--ads", "complete", "--seed", std::to_string(seed), "--seconds",
                     std::to_string(seconds)}});
  runs.push_back({"menu", {"--headless", "--seed", "1", "--seconds", std::to_string(menuSeconds)}});
  // Parallel to `runs`: the index names the run's files and is used for both vectors in the
  // callback, so the order must stay the same.
  std::vector<lab::ChildRun> children;
  for (size_t i = 0; i < runs.size(); ++i) {
    lab::ChildRun c{runs[i].args, dir / ("run" + std::to_string(i) + ".log")};
    c.args.insert(c.args.end(), overrides.begin(), overrides.end());
    // The third character tells the two options apart: 'a' of --audio-out gives run0.wav, 'r' of
    // --report gives run0.json. The loop that prints the table builds the same names again.
    for (const char* what : {"--audio-out", "--report"}) {
      c.args.push_back(what);
      c.args.push_back((dir / ("run" + std::to_string(i) + (what[2] == 'a' ? ".wav" : ".json"))).string());
    }
    children.push_back(std::move(c));
  }
  int failed = 0;
  // `failed` is read right after this call, so every callback has to be done by the time it
  // returns.
  lab::RunChildren(game, children, static_cast<int>(children.size()), [&](size_t i, int status) {
    if (status != 0) {
      std::fprintf(stderr, "korvane-sound: %s ended with %d (log %s)\n", runs[i].name.c_str(), status,
                   children[i].log.c_str());
      ++failed;
    }
  });
  // Leaves before remove_all, so the logs named in the messages are still there to read.
  if (failed) return 1;
  std::puts("| run | LUFS | peak dBFS | samples over -1 dBFS | notes at the voice cap | kept notes at the cap | onsets per break | breaks under +6 dB (of them, within 100 ms of a break) |\n"
            "|---|---|---|---|---|---|---|---|");
  for (size_t i = 0; i < runs.size(); ++i) {
    std::string error;
    const std::vector<float> mix = ReadWav(dir / ("run" + std::to_string(i) + ".wav"), error);
    if (mix.empty()) return Fail(error);
    const nlohmann::json report = nlohmann::json::parse(std::ifstream(dir / ("run" + std::to_string(i) + ".json")));
    const Figures f = Measure(mix);
    // A key absent from the report counts as 0, which the table shows as 0.0 % or "-" instead of
    // dividing by zero.
    const double noteOns = report.value("note_ons", 0.0);
    const double breaks = report.value("blocks_broken", 0.0);
    // Each break note's rise over the 100 ms before it (the report lists where they start).
    const std::vector<double> power = SoundMeter::WindowPower(mix);
    int judged = 0, under = 0, underAfterBreak = 0;
    // Far enough before frame 0 that the first break is never taken to follow another.
    long long previous = -1000000;
    for (long long frame : report.value("break_note_frames", std::vector<long long>{})) {
      const double rise = SoundMeter::RiseAt(power, frame);
      // 4800 frames are 100 ms: breaks at 10000 and 14000 are 4000 apart, so the second is marked.
      // This relies on the report listing frames in ascending order. Such a break is counted apart
      // because the earlier one raises the very mean its own rise is measured against.
      const bool afterBreak = frame - previous < SoundMeter::kRate / 10;  // another break in the 100 ms before
      // Set before the skip below, so a break that can't be judged still counts as the predecessor
      // of the next.
      previous = frame;
      // Infinite when the break is too near an end of the mix, when silence precedes it, or, as
      // minus infinity, when silence follows it.
      if (std::isinf(rise)) continue;
      ++judged;
      if (rise < 6) {
        ++under;
        underAfterBreak += afterBreak;
      }
    }
    // The strings built in the arguments live until the whole call ends, so their c_str() pointers
    // hold while printf reads them. The ratio is cut to four characters, not rounded: 250 onsets
    // over 300 breaks print as 0.83.
    std::printf("| %s | %.1f | %.2f | %lld | %.1f %% | %lld | %s | %s |\n", runs[i].name.c_str(), f.lufs, f.peakDb, f.over,
                noteOns > 0 ? 100 * report.value("note_ons_at_cap", 0.0) / noteOns : 0.0,
                report.value("kept_notes_at_cap", 0LL),
                breaks > 0 ? std::to_string(static_cast<double>(f.onsets) / breaks).substr(0, 4).c_str() : "-",
                judged ? (std::to_string(under) + " of " + std::to_string(judged) + " (" + std::to_string(underAfterBreak) + ")").c_str()
                       : "-");
  }
  fs::remove_all(dir, ec);
  return 0;
}
