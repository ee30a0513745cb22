// Kills unattended Installs and Updates of setup.exe at random moments and looks at what each kill leaves
// once the next start has taken it up: a temporary, a journal, or an installation that is neither the old
// one nor the new one whole (a file cut short or empty, some files new and others old) is something left.
//
//   bench_kills [--kills N] [--seed N] [--files N] [--size BYTES] [--setup PATH] [--then-run]
//
// The distribution: N files (2,000) of BYTES (4096) in 20 folders, every 50th a settings file (kind 0) that
// an Update keeps where it exists. The old installation the Updates run over has every file but one in 20,
// with other bytes. The kills alternate between Install and Update, each at a moment drawn from the seed
// (20270102) over the span in which such a run changes its destination (measured first, the median of
// three runs). After each kill a start with the same switches and a manifest of no files takes up what the
// kill left, and the destination is looked at; with --then-run the same command follows, and must end with
// 0 and the new installation whole. Prints "N of M kills left something" and the details of each such kill.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/Driver.h"
#include "tests/support/KilledRuns.h"
#include "tests/support/Snapshot.h"

namespace {

// The text repeated to size bytes.
std::string Filled(const std::string& text, std::size_t size) {
  std::string bytes;
  while (bytes.size() < size) bytes += text + "\r\n";
  bytes.resize(size);
  return bytes;
}

// One start to its end; its exit code, or ~0u when it did not start or end.
DWORD RunToEnd(const e2e::Start& start) {
  e2e::SetupProcess process;
  if (!process.Start(start.program, start.arguments, start.folder)) return ~0u;
  DWORD code = ~0u;
  if (!process.WaitForExit(e2e::kRunMs, &code)) return ~0u;
  return code;
}

// How many entries of found hold what `a` has for them, what `b` has, or neither; and the first few of
// those neither has, each with what it holds.
std::string Mixture(const e2e::Snapshot& found, const e2e::Snapshot& a, const e2e::Snapshot& b) {
  int inA = 0, inB = 0;
  e2e::Snapshot neither;
  const auto holds = [](const e2e::Snapshot& s, const std::pair<const std::string, std::string>& entry) {
    const auto there = s.find(entry.first);
    return there != s.end() && there->second == entry.second;
  };
  for (const auto& entry : found) {
    if (holds(a, entry)) {
      ++inA;
    } else if (holds(b, entry)) {
      ++inB;
    } else {
      neither.insert(entry);
    }
  }
  std::string text = std::to_string(inA) + " as in the old installation, " + std::to_string(inB) +
                     " as in the new one, " + std::to_string(neither.size()) + " as in neither";
  for (const std::string& line : e2e::Differences(neither, {}, 5)) text += "\n      " + line;
  return text;
}

struct Mode {
  const char* name;
  std::string switches;  // before /DIR=
  bool update;
  e2e::Snapshot before, after;
  e2e::Span span;
  int kills = 0, running = 0, leftSomething = 0;
  int old = 0, fresh = 0;  // kills after which the old installation was whole again, or the new one
};

}  // namespace

int main(int argc, char** argv) {
  int kills = 200, files = 2000;
  unsigned seed = 20270102u;
  std::size_t size = 4096;
  std::string setup = e2e::SetupExePath();
  bool thenRun = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool value = i + 1 < argc;
    if (arg == "--kills" && value) {
      kills = std::atoi(argv[++i]);
    } else if (arg == "--seed" && value) {
      seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else if (arg == "--files" && value) {
      files = std::atoi(argv[++i]);
    } else if (arg == "--size" && value) {
      size = static_cast<std::size_t>(std::atoll(argv[++i]));
    } else if (arg == "--setup" && value) {
      setup = argv[++i];
    } else if (arg == "--then-run") {
      thenRun = true;
    } else {
      std::fprintf(
          stderr, "usage: bench_kills [--kills N] [--seed N] [--files N] [--size BYTES] [--setup PATH] [--then-run]\n");
      return 2;
    }
  }
  if (kills < 1 || files < 1) return 2;

  constexpr int kFolders = 20;
  std::string manifest = std::to_string(files) + "\r\n";
  for (int f = 0; f < kFolders; ++f) manifest += "D f" + std::to_string(f) + "\r\n";
  std::vector<std::string> paths;
  for (int i = 0; i < files; ++i) {
    paths.push_back("f" + std::to_string(i % kFolders) + "\\file" + std::to_string(i) +
                    (i % 50 == 3 ? ".cfg" : ".dat"));
    manifest += (i % 50 == 3 ? "0 " : "1 ") + paths.back() + "\r\n";
  }
  const auto isNew = [](int i) { return i % 20 == 7; };
  std::optional<e2e::Distribution> dist, recoverOnly;
  try {
    dist.emplace(manifest, setup);
    for (const std::string& path : paths) dist->AddFile(path, Filled("new " + path, size));
    recoverOnly.emplace(std::string("0\r\n"), setup);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "[kills] %s\n", e.what());
    return 1;
  }
  e2e::TempDir temp;
  const std::string dest = temp.Join("Tarnwick"), log = temp.Join("recover.log");
  // The destination as a run finds it: nothing for an Install, the old installation for an Update.
  const auto prepare = [&](bool update) {
    if (!e2e::RemoveTree(dest)) return false;
    if (!update) return true;
    for (int i = 0; i < files; ++i) {
      if (!isNew(i) && !e2e::WriteFile(dest + "\\" + paths[i], Filled("old " + paths[i], size + i % 7))) return false;
    }
    return true;
  };

  Mode modes[] = {{"Install", "/VERYSILENT /TASKS=", false, {}, {}, {}},
                  {"Update", "/VERYSILENT /UPDATE /TASKS=", true, {}, {}, {}}};
  for (Mode& mode : modes) {
    if (!prepare(mode.update)) return 1;
    mode.before = e2e::TakeSnapshot(dest);
    std::string error;
    const std::optional<e2e::Span> span = e2e::MeasureSpan(
        {dist->SetupExe(), mode.switches + " /DIR=" + dest, dist->Dir()}, {dest, dest + "\\f0"},
        [&] { return prepare(mode.update); }, 3, &error);
    if (!span) {
      std::fprintf(stderr, "[kills] %s: %s\n", mode.name, error.c_str());
      return 1;
    }
    mode.span = *span;
    mode.after = e2e::TakeSnapshot(dest);
    // The whole run's result, as the manifest says it must be.
    for (int i = 0; i < files; ++i) {
      const bool kept = mode.update && i % 50 == 3 && !isNew(i);
      const auto found = mode.after.find(paths[i]);
      const std::string expected = Filled((kept ? "old " : "new ") + paths[i], size + (kept ? i % 7 : 0));
      if (found == mode.after.end() || found->second != expected) {
        std::fprintf(stderr, "[kills] a whole %s run did not install %s as it should\n", mode.name, paths[i].c_str());
        return 1;
      }
    }
    std::fprintf(stderr, "[kills] %s: changes the destination from %.3f s to the end at %.3f s\n", mode.name,
                 mode.span.firstChange, mode.span.end);
  }

  std::mt19937 random(seed);
  std::vector<std::string> details;
  int left = 0;
  const double started = e2e::Seconds();
  for (int kill = 1; kill <= kills; ++kill) {
    Mode& mode = modes[(kill - 1) % 2];
    const double at = std::uniform_real_distribution<double>(mode.span.firstChange, mode.span.end)(random);
    if (!prepare(mode.update)) return 1;
    const e2e::Start command{dist->SetupExe(), mode.switches + " /DIR=" + dest, dist->Dir()};
    std::string error;
    const e2e::Killed killed = e2e::KillAt(command, at, &error);
    if (!killed.started) {
      std::fprintf(stderr, "[kills] cannot start setup.exe: %s\n", error.c_str());
      return 1;
    }
    ++mode.kills;
    if (killed.running) ++mode.running;

    e2e::RemoveTree(log);
    const DWORD recovered = RunToEnd({recoverOnly->SetupExe(), command.arguments + " /LOG=" + log, recoverOnly->Dir()});
    const e2e::Snapshot now = e2e::TakeSnapshot(dest);
    const std::vector<std::string> leftovers = e2e::RunLeftovers(now);
    const bool whole = now == mode.before || now == mode.after;
    std::string problems;
    if (recovered != 0) problems += "\n    the recovering start ended with " + std::to_string(recovered);
    if (!leftovers.empty()) problems += "\n    left: " + e2e::Names(leftovers);
    if (!whole) problems += "\n    neither installation whole: " + Mixture(now, mode.before, mode.after);
    if (thenRun) {
      const DWORD again = RunToEnd(command);
      const e2e::Snapshot after = e2e::TakeSnapshot(dest);
      if (again != 0 || after != mode.after) {
        problems += "\n    the same command after it ended with " + std::to_string(again) + ": " +
                    Mixture(after, mode.before, mode.after);
      }
    }
    const char* state = now == mode.before ? "old" : now == mode.after ? "new" : "mixed";
    if (now == mode.before) ++mode.old;
    if (now == mode.after) ++mode.fresh;
    std::fprintf(stderr, "[kills] %d/%d %s killed at %.3f s%s: %s%s\n", kill, kills, mode.name, at,
                 killed.running ? "" : " (it had ended)", state, problems.empty() ? "" : ", LEFT SOMETHING");
    if (!problems.empty()) {
      ++left;
      ++mode.leftSomething;
      // The log's lines after its header (the last of which is the command line).
      std::string recoveryLog;
      const std::string text = e2e::ReadFile(log).value_or("<no log>");
      const std::size_t header = text.find("Command line: ");
      for (std::size_t at = header == std::string::npos ? 0 : text.find('\n', header) + 1; at < text.size();) {
        const std::size_t end = std::min(text.find("\r\n", at), text.size());
        recoveryLog += "\n      " + text.substr(at, end - at);
        at = end + 2;
      }
      details.push_back("kill " + std::to_string(kill) + ", " + mode.name + " at " + std::to_string(at) + " s" +
                        problems + "\n    the recovering start's log:" + recoveryLog);
    }
  }
  std::printf("%d of %d kills left something (%.0f s; seed %u; %d files of %zu bytes%s)\n", left, kills,
              e2e::Seconds() - started, seed, files, size, thenRun ? "; each then run again" : "");
  for (const Mode& mode : modes) {
    std::printf(
        "  %s: %d of %d kills (%d while it ran, over %.3f to %.3f s); after the next start the old "
        "installation whole %d times, the new one %d\n",
        mode.name, mode.leftSomething, mode.kills, mode.running, mode.span.firstChange, mode.span.end, mode.old,
        mode.fresh);
  }
  for (const std::string& detail : details) std::printf("%s\n", detail.c_str());
  return 0;
}
