#include "server/verify/verifier.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "app/replay.h"
#include "app/replay_file.h"
#include "persistence/libcrypto.h"
#include "session/daily_challenge.h"

// AddressSanitizer maps terabytes of shadow memory up front: a sanitizer build plays without
// the memory limit.
#if defined(__SANITIZE_ADDRESS__)
#define KORVANE_VERIFY_MEMORY_LIMIT 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVANE_VERIFY_MEMORY_LIMIT 0
#endif
#endif
#ifndef KORVANE_VERIFY_MEMORY_LIMIT
#define KORVANE_VERIFY_MEMORY_LIMIT 1
#endif

namespace korvane::leaderboard {
namespace {

// A temporary folder of one run, removed with everything in it.
class RunDir {
 public:
  explicit RunDir(const std::filesystem::path& under) {
    std::string pattern = (under / "korvane-verify-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~RunDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  RunDir(const RunDir&) = delete;
  RunDir& operator=(const RunDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

Verdict Refused(std::string reason) { return Verdict{false, std::move(reason), ""}; }

// The reader's line about the file, without the file's name, which is ours and not the player's.
std::string Damaged(std::string error, const std::filesystem::path& file) {
  const std::string quoted = "'" + file.string() + "'";
  for (const std::string& prefix : {quoted + " is damaged: ", "the replay " + quoted + " ", quoted + " "})
    if (error.starts_with(prefix)) {
      error = (prefix.ends_with("damaged: ") ? "" : "it ") + error.substr(prefix.size());
      break;
    }
  return "the replay is damaged: " + error;
}

// What was played, whatever the file's encoding of it: SHA-256 over every frame's time, screen
// and pointer and every step's pointer, as the game reads them.
std::string RunDigest(const Replay& replay) {
  std::string played;
  played.reserve(replay.frames.size() * 32 + replay.steps.size() * 12);
  const auto put = [&](const auto& value) { played.append(reinterpret_cast<const char*>(&value), sizeof(value)); };
  const auto sample = [&](const PointerSample& s) {
    put(static_cast<uint8_t>(s.down));
    put(s.position.x);
    put(s.position.y);
  };
  for (const ReplayFrame& f : replay.frames) {
    put(f.deltaSeconds);
    put(f.width);
    put(f.height);
    sample(f.pointer);
    put(static_cast<uint64_t>(f.stepCount));
  }
  for (const PointerSample& s : replay.steps) sample(s);
  return korvane::ToHex(korvane::Sha256(played), false);
}

double PlayedMinutes(const Replay& replay) {
  double seconds = 0;
  for (const ReplayFrame& f : replay.frames) seconds += f.deltaSeconds;
  return seconds / 60;
}

struct Played {
  enum class End { Exited, CpuLimit, WallLimit, Signal } end = End::Exited;
  int status = 0;  // the exit status, or the signal
  std::string output;
};

// Runs the game on the replay with its limits; nothing when no process could be started.
std::optional<Played> Play(const VerifierSetup& setup, const std::filesystem::path& dir, double cpuSeconds) {
  const std::string replay = (dir / "run.krec").string();
  const std::string report = (dir / "report.json").string();
  const std::string output = (dir / "output.txt").string();
  const std::string game = setup.game.string();
  const char* argv[] = {game.c_str(), "--headless", "--replay", replay.c_str(), "--report", report.c_str(), nullptr};
  // A replay plays on a fresh temporary data directory of the game's own: made in the run's
  // folder, which goes with it.
  const std::string tmp = "TMPDIR=" + dir.string();
  std::vector<const char*> env;
  for (char** e = environ; *e; ++e)
    if (!std::string_view(*e).starts_with("TMPDIR=")) env.push_back(*e);
  env.push_back(tmp.c_str());
  env.push_back(nullptr);
  const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0) return std::nullopt;
  const auto cpu = static_cast<rlim_t>(cpuSeconds + 0.999);
  const rlimit cpuLimit{cpu, cpu + 1};  // SIGXCPU at the limit, SIGKILL a second later
  const rlimit memoryLimit{setup.memoryBytes, setup.memoryBytes};
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls until exec.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
    ::setrlimit(RLIMIT_CPU, &cpuLimit);
    if (KORVANE_VERIFY_MEMORY_LIMIT) ::setrlimit(RLIMIT_AS, &memoryLimit);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(argv[0], const_cast<char* const*>(argv), const_cast<char* const*>(env.data()));
    ::_exit(127);
  }
  ::close(out);
  if (pid < 0) return std::nullopt;
  Played played;
  const auto deadline = std::chrono::steady_clock::now() + WallLimit(cpuSeconds);
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return std::nullopt;
    if (setup.stopping && *setup.stopping) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return std::nullopt;
    }
    if (std::chrono::steady_clock::now() > deadline && played.end != Played::End::WallLimit) {
      ::kill(pid, SIGKILL);
      played.end = Played::End::WallLimit;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (played.end != Played::End::WallLimit) {
    if (WIFEXITED(status)) {
      played.status = WEXITSTATUS(status);
    } else {
      played.status = WTERMSIG(status);
      played.end = played.status == SIGXCPU || played.status == SIGKILL ? Played::End::CpuLimit : Played::End::Signal;
    }
  }
  std::ifstream in(output, std::ios::binary);
  played.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return played;
}

// The game's own words for why a replay did not play: its last line of its own ("korvane: …"),
// or the line that says where it went another way. Its standard output and error share the
// file, so their order there is not the order they were written in.
std::string GameLine(const std::string& output) {
  constexpr std::string_view kOwn = "korvane: ", kDiverged = "korvane: the replay went another way";
  std::string last;
  size_t from = 0;
  while (from < output.size()) {
    size_t end = output.find('\n', from);
    if (end == std::string::npos) end = output.size();
    const std::string_view line(output.data() + from, end - from);
    if (line.starts_with(kDiverged)) return std::string(line.substr(kOwn.size()));
    if (line.starts_with(kOwn)) last = line.substr(kOwn.size());
    from = end + 1;
  }
  return last;
}

}  // namespace

std::chrono::seconds WallLimit(double cpuSeconds) {
  return std::chrono::seconds(static_cast<long long>(2 * cpuSeconds) + 10);
}

std::optional<Verdict> VerifyRun(const RunSubmission& run, const VerifierSetup& setup) {
  const std::optional<ChallengeDay> day = ChallengeDayOfBoard(run.board);
  if (!day) return Refused("the run was sent to a board of no challenge");
  RunDir dir(setup.tempDir);
  if (dir.path().empty()) return std::nullopt;
  const std::filesystem::path file = dir.path() / "run.krec";
  {
    std::ofstream out(file, std::ios::binary);
    out.write(run.replay.data(), static_cast<std::streamsize>(run.replay.size()));
    if (!out.flush()) return std::nullopt;
  }
  // The file's own checks first: a damaged or foreign replay is refused without being played.
  ReplayRead read = ReadReplay(file);
  if (!read.replay) return Refused(Damaged(read.error, file));
  const Replay& replay = *read.replay;
  if (!replay.cutShort.empty()) return Refused(Damaged(replay.cutShort, file));
  const ReplayHeader& h = replay.header;
  if (h.dataDigest != setup.dataDigest) return Refused("the replay's data is not this service's");
  if (std::string why = ReplaySourceMismatch(h, setup.version, setup.dataDigest); !why.empty()) return Refused(why);
  if (h.challenge.empty()) return Refused("the replay is of no daily challenge");
  if (h.challenge != day->Text()) return Refused("a replay of another day");
  if (h.seed != ChallengeSeed(*day, setup.dataDigest)) return Refused("a replay of another seed");

  const double cpuSeconds =
      std::min(setup.maxCpuSeconds, kCpuSecondsBase + kCpuSecondsPerMinute * PlayedMinutes(replay));
  std::optional<Played> played = Play(setup, dir.path(), cpuSeconds);
  if (!played) return std::nullopt;
  switch (played->end) {
    case Played::End::CpuLimit: return Refused("the replay ran past its CPU limit");
    case Played::End::WallLimit: return Refused("the replay ran past its time limit");
    case Played::End::Signal: return Refused("the replay does not play: the game stopped on signal " + std::to_string(played->status));
    case Played::End::Exited: break;
  }
  if (played->output.find("bad_alloc") != std::string::npos) return Refused("the replay ran past its memory limit");
  if (played->status == 127) return std::nullopt;  // the game did not start: not the replay's fault
  if (played->status != 0) {
    const std::string line = GameLine(played->output);
    if (line.starts_with("the replay went another way"))
      return Refused("the replay does not play as recorded: it" + line.substr(10));
    return Refused("the replay does not play: " + line);
  }
  std::ifstream in(dir.path() / "report.json");
  const nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
  if (!report.is_object()) return Refused("the replay does not play: the game gave no report");
  const auto score = report.find("score");
  const auto board = report.find("board");
  if (score == report.end() || !score->is_number_integer() || score->get<int64_t>() < 0)
    return Refused("the replay does not play: the game's report has no score");
  if (board != report.end() && (!board->is_string() || *board != run.board)) return Refused("a replay of another day");
  const auto over = report.find("run_over");
  if (over == report.end() || !over->is_boolean() || !over->get<bool>())
    return Refused("the run is not over at the replay's end");
  const auto playedScore = score->get<uint64_t>();
  if (playedScore != run.claimedScore)
    return Refused("the replay plays to " + std::to_string(playedScore) + ", not the claimed " +
                   std::to_string(run.claimedScore));
  return Verdict{true, "", RunDigest(replay)};
}

}  // namespace korvane::leaderboard
