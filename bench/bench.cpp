// Measures the installer against the operating system itself: Install runs of the real setup.exe beside a
// plain CopyFileA loop over the same files, start-up beside a bare window, memory and program size.
//
//   bench_setup [--pairs-small N] [--pairs-large N] [--pairs-big N] [--pairs-tiny N] [--startup N]
//               [--only small,large,log,tiny,big,update,checksums,answer,startup]
//               [--size LABEL=PATH]... [--timeout-min N] [--poll-ms N]
//
// Progress goes to stderr, the result table (Markdown) to stdout. Nothing here asserts: the numbers are
// read by people, and the machine they come from is usually busy with other work, which is why every
// comparison is made in pairs measured side by side and the median of the pairs' ratios is reported.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Checksums.h"
#include "core/Sha256.h"
#include "platform/Handles.h"
#include "tests/support/Driver.h"

namespace {

const char kMainCaption[] = "Tarnwick Setup";
const char kDoneCaption[] = "Setup complete";
const char kBareCaption[] = "Bare Window";

void Say(const std::string& text) {
  std::fprintf(stderr, "[bench] %s\n", text.c_str());
  std::fflush(stderr);
}

std::string Format(const char* format, double a, double b = 0, double c = 0, double d = 0) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, a, b, c, d);
  return buffer;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Polls every millisecond, so that the moment a window appears is known to about a millisecond.
// How long the watching side sleeps between two looks at the installer's windows. Each look is a request to
// the wineserver that the installer needs for every file it opens: looking every millisecond made a run of
// 2,000 small files 6 % slower than looking every 10 ms. 5 ms costs a run 2.5 ms on average.
DWORD g_pollMs = 5;

bool Poll(const std::function<bool()>& condition, double timeoutSeconds) {
  const double deadline = e2e::Seconds() + timeoutSeconds;
  for (;;) {
    if (condition()) return true;
    if (e2e::Seconds() >= deadline) return false;
    ::Sleep(g_pollMs);
  }
}

// A top-level window of the process with exactly this caption; only a visible one when visible is set.
HWND WindowOf(DWORD processId, const char* caption, bool visible) {
  HWND window = nullptr;
  while ((window = ::FindWindowExA(nullptr, window, nullptr, caption)) != nullptr) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner == processId && (!visible || ::IsWindowVisible(window))) return window;
  }
  return nullptr;
}

HWND VisibleWindow(DWORD processId, const char* caption) { return WindowOf(processId, caption, true); }

SIZE_T PeakWorkingSet(HANDLE process) {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  return ::GetProcessMemoryInfo(process, &counters, sizeof counters) ? counters.PeakWorkingSetSize : 0;
}

std::string Mib(SIZE_T bytes) { return Format("%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0)); }

// ---- Payloads

struct Item {
  bool directory;
  std::string path;
};

// A distribution folder (setup.exe, setup.ini, the files) and what its manifest lists.
struct Payload {
  std::string title;
  int files = 0;
  std::vector<Item> items;
  std::unique_ptr<e2e::Distribution> dist;
};

std::string ManifestText(const Payload& payload) {
  std::string text = std::to_string(payload.files) + "\r\n";
  for (const Item& item : payload.items) text += (item.directory ? "D " : "1 ") + item.path + "\r\n";
  return text;
}

// files files of 4 KiB, spread evenly over folders folders, each folder listed before its files; with
// checksums, setup.sha256 beside the manifest lists every file.
Payload SmallFiles(int files, int folders, bool checksums = false) {
  Payload payload;
  payload.files = files;
  payload.dist = std::make_unique<e2e::Distribution>(std::nullopt);
  std::string bytes(4096, '\0');
  std::vector<core::ChecksumItem> listed;
  int next = 0;
  for (int folder = 0; folder < folders; ++folder) {
    char name[32];
    std::snprintf(name, sizeof name, "dir%03d", folder);
    payload.items.push_back({true, name});
    const int last = static_cast<int>(static_cast<long long>(files) * (folder + 1) / folders);
    for (; next < last; ++next) {
      char file[64];
      std::snprintf(file, sizeof file, "%s\\file%05d.dat", name, next);
      for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 31 + next) & 0xFF);
      payload.dist->AddFile(file, bytes);
      payload.items.push_back({false, file});
      if (checksums) listed.push_back({file, core::Sha256Hex(bytes)});
    }
  }
  payload.dist->WriteIni(ManifestText(payload));
  if (checksums) payload.dist->AddFile("setup.sha256", core::WriteChecksumFile(listed));
  return payload;
}

// One file of the given size in one folder, written in chunks.
Payload OneBigFile(int mib) {
  Payload payload;
  payload.files = 1;
  payload.dist = std::make_unique<e2e::Distribution>(std::nullopt);
  payload.items = {{true, "data"}, {false, "data\\big.bin"}};
  const std::string path = payload.dist->Dir() + "data\\big.bin";
  if (!e2e::CreateDirectories(payload.dist->Dir() + "data")) throw std::runtime_error("cannot create data folder");
  platform::FileHandle file(
      ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.Get() == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + path);
  std::string chunk(1 << 20, '\0');
  for (int m = 0; m < mib; ++m) {
    for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>((i * 7 + m * 13) & 0xFF);
    DWORD written = 0;
    if (!::WriteFile(file.Get(), chunk.data(), static_cast<DWORD>(chunk.size()), &written, nullptr) ||
        written != chunk.size())
      throw std::runtime_error("cannot write " + path + ": " + e2e::ErrorText(::GetLastError()));
  }
  payload.dist->WriteIni(ManifestText(payload));
  return payload;
}

// ---- The two ways of copying

// The operating system's own loop: one CreateDirectoryA per folder, one CopyFileA per file. Through a
// temporary name, each file is copied beside its target and then renamed, as the installer copies so that
// a run cut short leaves no partial file under a real name: what that safety costs by itself.
double RawLoop(const Payload& payload, const std::string& destination, bool throughTemporary) {
  const std::string source = payload.dist->Dir();
  const double start = e2e::Seconds();
  if (!::CreateDirectoryA(destination.c_str(), nullptr))
    throw std::runtime_error("cannot create " + destination + ": " + e2e::ErrorText(::GetLastError()));
  for (const Item& item : payload.items) {
    const std::string target = destination + "\\" + item.path;
    bool ok = true;
    if (item.directory) {
      ok = ::CreateDirectoryA(target.c_str(), nullptr);
    } else if (throughTemporary) {
      const std::string temp = target.substr(0, target.rfind('\\') + 1) + "tws1.tmp";
      ok = ::CopyFileA((source + item.path).c_str(), temp.c_str(), TRUE) &&
           ::MoveFileExA(temp.c_str(), target.c_str(), 0);
    } else {
      ok = ::CopyFileA((source + item.path).c_str(), target.c_str(), FALSE);
    }
    if (!ok) throw std::runtime_error("cannot make " + target + ": " + e2e::ErrorText(::GetLastError()));
  }
  return e2e::Seconds() - start;
}

double RawCopy(const Payload& payload, const std::string& destination) { return RawLoop(payload, destination, false); }

// The same loop over a destination that already holds every file (untimed copy first): each CopyFileA
// replaces its target, as an Update of kind-1 files does.
double RawReplace(const Payload& payload, const std::string& destination) {
  RawCopy(payload, destination);
  const std::string source = payload.dist->Dir();
  const double start = e2e::Seconds();
  for (const Item& item : payload.items) {
    if (item.directory) continue;
    const std::string target = destination + "\\" + item.path;
    if (!::CopyFileA((source + item.path).c_str(), target.c_str(), FALSE))
      throw std::runtime_error("cannot replace " + target + ": " + e2e::ErrorText(::GetLastError()));
  }
  return e2e::Seconds() - start;
}

double RawCopyThroughTemporary(const Payload& payload, const std::string& destination) {
  return RawLoop(payload, destination, true);
}

// Two loops in pairs A B B A, as MeasurePairs does: the median of the ratios second / first.
double MedianLoopRatio(const Payload& payload, int pairs,
                       const std::function<double(const Payload&, const std::string&)>& first,
                       const std::function<double(const Payload&, const std::string&)>& second) {
  e2e::TempDir work;
  int target = 0;
  const auto time = [&](const std::function<double(const Payload&, const std::string&)>& loop) {
    const std::string folder = work.Join("loop" + std::to_string(++target));
    const double seconds = loop(payload, folder);
    e2e::RemoveTree(folder);
    return seconds;
  };
  time(first);  // warm-up
  std::vector<double> ratios;
  for (int pair = 0; pair < pairs; ++pair) {
    double a = 0, b = 0;
    if (pair % 2 == 0) {
      a += time(first), b += time(second), b += time(second), a += time(first);
    } else {
      b += time(second), a += time(first), a += time(first), b += time(second);
    }
    ratios.push_back(b / a);
  }
  return Median(ratios);
}

struct RunTimes {
  double toStart = 0;   // click until the buttons are disabled (the run has begun)
  double toEnd = 0;     // click until the buttons are enabled again (the log ends with "Done")
  double toDialog = 0;  // click until the completion dialog is visible
  SIZE_T peakWorkingSet = 0;
};

double g_timeoutSeconds = 30 * 60;

// One run of setup.exe "/t" (or another build of it in the payload's folder) from the payload's folder into
// destination, timed from the click on the button ("&Install" or "&Update").
RunTimes InstallRun(const Payload& payload, const std::string& destination, const char* button = "&Install",
                    const std::string& program = "") {
  e2e::SetupProcess setup;
  if (!setup.Start(program.empty() ? payload.dist->SetupExe() : program, "/t", payload.dist->Dir()))
    throw std::runtime_error(setup.Error());
  HWND main = setup.WaitForWindow(kMainCaption);
  if (!main) throw std::runtime_error("no main window: " + setup.Describe());
  HWND edit = e2e::FindEdit(main, false);
  HWND install = e2e::FindChild(main, "Button", button);
  if (!edit || !install) throw std::runtime_error("controls not found:\n" + e2e::DescribeWindows(setup.Id()));
  if (!e2e::SetText(edit, destination)) throw std::runtime_error("cannot set the destination");
  // Let the start-up settle (first paint, idle) so that it is not counted as part of the run.
  ::WaitForInputIdle(setup.Get(), 5000);
  ::Sleep(200);

  // The completion dialog exists, hidden, from the start. Every question about another process's window
  // is a request to the wineserver that both programs share, so the polling asks two cheap ones a
  // millisecond (the button's state, the dialog's visibility) and the costly ones four times a second.
  const HWND dialog = WindowOf(setup.Id(), kDoneCaption, false);
  RunTimes times;
  bool sawDisabled = false;
  double lastBoxCheck = 0;
  std::string failure;
  const double start = e2e::Seconds();
  if (!e2e::PostClick(install)) throw std::runtime_error("cannot click Install");
  const bool finished = Poll(
      [&] {
        const double now = e2e::Seconds();
        if (times.toEnd == 0) {
          const bool enabled = ::IsWindowEnabled(install) != FALSE;
          if (!sawDisabled && !enabled) {
            sawDisabled = true;
            times.toStart = now - start;
          } else if (sawDisabled && enabled) {
            times.toEnd = now - start;
          }
        }
        if (dialog ? ::IsWindowVisible(dialog) != FALSE : VisibleWindow(setup.Id(), kDoneCaption) != nullptr) {
          times.toDialog = now - start;
          if (times.toEnd == 0) times.toEnd = times.toDialog;
          return true;
        }
        if (now - lastBoxCheck > 0.25) {
          lastBoxCheck = now;
          if (!setup.IsRunning()) {
            failure = setup.Describe();
            return true;
          }
          if (HWND box = e2e::WaitForDialog(setup.Id(), nullptr, 0)) {
            failure = "message box: " + e2e::MessageBoxText(box);
            return true;
          }
        }
        return false;
      },
      g_timeoutSeconds);
  if (!finished) throw std::runtime_error("the run did not end in time: " + setup.Describe());
  if (!failure.empty()) throw std::runtime_error("the run failed: " + failure);
  times.peakWorkingSet = PeakWorkingSet(setup.Get());
  setup.Terminate();
  return times;
}

// The longest time the main window took to answer while one large file was copied: a message is sent as
// soon as the last one was answered, from the click on Install until the completion dialog shows.
double LongestUnanswered(const Payload& payload, const std::string& destination) {
  e2e::SetupProcess setup;
  if (!setup.Start(payload.dist->SetupExe(), "/t", payload.dist->Dir())) throw std::runtime_error(setup.Error());
  const HWND main = setup.WaitForWindow(kMainCaption);
  if (!main) throw std::runtime_error("no main window: " + setup.Describe());
  const HWND edit = e2e::FindEdit(main, false);
  const HWND install = e2e::FindChild(main, "Button", "&Install");
  if (!edit || !install || !e2e::SetText(edit, destination)) throw std::runtime_error("controls not found");
  ::WaitForInputIdle(setup.Get(), 5000);
  ::Sleep(200);
  const HWND dialog = WindowOf(setup.Id(), kDoneCaption, false);
  if (!dialog) throw std::runtime_error("no completion dialog");
  double longest = 0;
  const double deadline = e2e::Seconds() + g_timeoutSeconds;
  if (!e2e::PostClick(install)) throw std::runtime_error("cannot click Install");
  while (!::IsWindowVisible(dialog)) {
    const double sent = e2e::Seconds();
    DWORD_PTR result = 0;
    if (!::SendMessageTimeoutA(main, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &result))
      throw std::runtime_error("the window did not answer for a minute: " + setup.Describe());
    longest = std::max(longest, e2e::Seconds() - sent);
    if (e2e::Seconds() > deadline || !setup.IsRunning())
      throw std::runtime_error("the run did not end: " + setup.Describe());
  }
  setup.Terminate();
  if (!e2e::FileExists(destination + "\\" + payload.items.back().path))
    throw std::runtime_error("the run did not install " + payload.items.back().path);
  return longest;
}

// ---- Scenarios

struct Row {
  std::string measure, result, target;
};

struct PairResult {
  double ratio = 0;       // click to completion dialog / raw loop, median of pairs
  double lowest = 0, highest = 0;  // the spread of the pairs' ratios
  double ratioToEnd = 0;  // click to end of the run / raw loop, median of pairs
  double run = 0, runEnd = 0, raw = 0;  // medians, seconds
  SIZE_T peakWorkingSet = 0;            // the largest of the runs
};

// One pair is four timings in the order A B B A (run, raw, raw, run or the other way round, alternating
// between pairs): a machine that slows down or speeds up at an even pace during the pair then favours
// neither side. The pair's ratio is that of the two runs' sum to the two raw loops' sum.
// With update set, each run is an Update over a destination that already holds every file, and the raw
// loop replaces them likewise.
PairResult MeasurePairs(const Payload& payload, int pairs, bool update = false) {
  std::vector<double> ratios, ratiosToEnd, runs, runEnds, raws;
  PairResult result;
  e2e::TempDir work;
  // One untimed copy first: the payload was just written, and the first pair would otherwise pay for
  // the system writing it out and reading it in.
  RawCopy(payload, work.Join("warm-up"));
  e2e::RemoveTree(work.Join("warm-up"));
  int target = 0;
  for (int pair = 0; pair < pairs; ++pair) {
    double run = 0, runEnd = 0, raw = 0;
    const auto timeRun = [&] {
      const std::string folder = work.Join("run" + std::to_string(++target));
      if (update) RawCopy(payload, folder);
      const RunTimes times = InstallRun(payload, folder, update ? "&Update" : "&Install");
      if (!e2e::FileExists(folder + "\\" + payload.items.back().path))
        throw std::runtime_error("the run did not install " + payload.items.back().path);
      Say(payload.title + Format(": run %.3f s (begun after %.3f s, ended after %.3f s), peak working set ",
                                 times.toDialog, times.toStart, times.toEnd) +
          Mib(times.peakWorkingSet));
      run += times.toDialog;
      runEnd += times.toEnd;
      result.peakWorkingSet = std::max(result.peakWorkingSet, times.peakWorkingSet);
      e2e::RemoveTree(folder);
    };
    const auto timeRaw = [&] {
      const std::string folder = work.Join("raw" + std::to_string(++target));
      const double seconds = update ? RawReplace(payload, folder) : RawCopy(payload, folder);
      Say(payload.title + Format(": raw loop %.3f s", seconds));
      raw += seconds;
      e2e::RemoveTree(folder);
    };
    if (pair % 2 == 0) {
      timeRun(), timeRaw(), timeRaw(), timeRun();
    } else {
      timeRaw(), timeRun(), timeRun(), timeRaw();
    }
    Say(payload.title + Format(": pair %.0f: ratio %.3f", pair + 1, run / raw));
    ratios.push_back(run / raw);
    ratiosToEnd.push_back(runEnd / raw);
    runs.push_back(run / 2);
    runEnds.push_back(runEnd / 2);
    raws.push_back(raw / 2);
  }
  result.ratio = Median(ratios);
  result.lowest = *std::min_element(ratios.begin(), ratios.end());
  result.highest = *std::max_element(ratios.begin(), ratios.end());
  result.ratioToEnd = Median(ratiosToEnd);
  result.run = Median(runs);
  result.runEnd = Median(runEnds);
  result.raw = Median(raws);
  return result;
}

// What showing the log costs a run: setup.exe beside the same program built with its window keeping the
// lines out of the log (bench_setup_log_dropped.exe), in pairs A B B A as MeasurePairs measures.
PairResult MeasureLogCost(const Payload& payload, int pairs) {
  const std::string dropped = payload.dist->Dir() + "setup-log-dropped.exe";
  if (!::CopyFileA((e2e::ModuleDirectory() + "bench_setup_log_dropped.exe").c_str(), dropped.c_str(), FALSE))
    throw std::runtime_error("cannot copy bench_setup_log_dropped.exe: " + e2e::ErrorText(::GetLastError()));
  std::vector<double> ratios, withLog, withoutLog;
  e2e::TempDir work;
  int target = 0;
  const auto time = [&](const std::string& program) {
    const std::string folder = work.Join("run" + std::to_string(++target));
    const double seconds = InstallRun(payload, folder, "&Install", program).toDialog;
    Say(payload.title + Format(program.empty() ? ": run with the log %.3f s" : ": run without the log %.3f s", seconds));
    e2e::RemoveTree(folder);
    return seconds;
  };
  time("");  // warm-up
  for (int pair = 0; pair < pairs; ++pair) {
    double a = 0, b = 0;
    if (pair % 2 == 0) {
      a += time(""), b += time(dropped), b += time(dropped), a += time("");
    } else {
      b += time(dropped), a += time(""), a += time(""), b += time(dropped);
    }
    Say(payload.title + Format(": pair %.0f: with the log / without %.3f", pair + 1, a / b));
    ratios.push_back(a / b);
    withLog.push_back(a / 2);
    withoutLog.push_back(b / 2);
  }
  PairResult result;
  result.ratio = Median(ratios);
  result.lowest = *std::min_element(ratios.begin(), ratios.end());
  result.highest = *std::max_element(ratios.begin(), ratios.end());
  result.run = Median(withLog);
  result.raw = Median(withoutLog);
  return result;
}

struct StartTimes {
  double visible = 0;
  SIZE_T workingSet = 0;  // peak, once the program waits for input
};

// From CreateProcess until the program's window with this caption is visible.
StartTimes StartToVisible(const std::string& program, const std::string& arguments, const std::string& folder,
                          const char* caption) {
  e2e::SetupProcess process;
  const double start = e2e::Seconds();
  if (!process.Start(program, arguments, folder)) throw std::runtime_error(process.Error());
  StartTimes times;
  if (!Poll([&] { return VisibleWindow(process.Id(), caption) != nullptr || !process.IsRunning(); }, 60))
    throw std::runtime_error(std::string("no window \"") + caption + "\": " + process.Describe());
  times.visible = e2e::Seconds() - start;
  if (!process.IsRunning()) throw std::runtime_error(process.Describe());
  ::WaitForInputIdle(process.Get(), 5000);
  ::Sleep(100);
  times.workingSet = PeakWorkingSet(process.Get());
  process.Terminate();
  return times;
}

std::string Seconds(double s) { return s < 1 ? Format("%.0f ms", s * 1000) : Format("%.2f s", s); }

std::string ThousandsOf(int n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

bool Wanted(const std::string& only, const char* name) {
  if (only.empty()) return true;
  return ("," + only + ",").find(std::string(",") + name + ",") != std::string::npos;
}

int Main(int argc, char** argv) {
  int pairsSmall = 5, pairsLarge = 3, pairsBig = 3, pairsTiny = 5, startups = 10;
  std::string only;
  std::vector<std::pair<std::string, std::string>> sizes;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--pairs-small" && hasValue) pairsSmall = std::atoi(argv[++i]);
    else if (arg == "--pairs-large" && hasValue) pairsLarge = std::atoi(argv[++i]);
    else if (arg == "--pairs-big" && hasValue) pairsBig = std::atoi(argv[++i]);
    else if (arg == "--pairs-tiny" && hasValue) pairsTiny = std::atoi(argv[++i]);
    else if (arg == "--startup" && hasValue) startups = std::atoi(argv[++i]);
    else if (arg == "--only" && hasValue) only = argv[++i];
    else if (arg == "--poll-ms" && hasValue) g_pollMs = static_cast<DWORD>(std::atoi(argv[++i]));
    else if (arg == "--timeout-min" && hasValue) g_timeoutSeconds = 60.0 * std::atof(argv[++i]);
    else if (arg == "--size" && hasValue) {
      const std::string spec = argv[++i];
      const std::size_t eq = spec.find('=');
      if (eq == std::string::npos) throw std::runtime_error("--size wants LABEL=PATH, not " + spec);
      sizes.emplace_back(spec.substr(0, eq), spec.substr(eq + 1));
    } else {
      std::fprintf(stderr, "unknown argument %s (see the comment at the top of bench/bench.cpp)\n", arg.c_str());
      return 2;
    }
  }

  std::vector<Row> rows;
  // "1.04 (0.98 to 1.10; run 1.07 s, raw loop 1.03 s)", and the same to the end of the run on a second row.
  const auto addRunRows = [&rows](const std::string& what, int pairs, const PairResult& r, const char* target) {
    rows.push_back({what + Format(": run / raw loop (median of %.0f pairs)", pairs),
                    Format("%.2f (%.2f to %.2f; run ", r.ratio, r.lowest, r.highest) + Seconds(r.run) + ", raw loop " +
                        Seconds(r.raw) + ")",
                    target});
    rows.push_back({"  the same, click to end of run (log \"Done\", buttons back)",
                    Format("%.2f (", r.ratioToEnd) + Seconds(r.runEnd) + ")", ""});
  };
  PairResult small, large;
  const bool wantSmall = Wanted(only, "small") && pairsSmall > 0;
  const bool wantLarge = Wanted(only, "large") && pairsLarge > 0;

  if (wantSmall) {
    Say("writing 2,000 files of 4 KiB in 20 folders");
    Payload payload = SmallFiles(2000, 20);
    payload.title = "2,000 files";
    small = MeasurePairs(payload, pairsSmall);
    addRunRows("Install run, 2,000 files of 4 KiB in 20 folders", pairsSmall, small, "≤ 0.95");
    const double rename = MedianLoopRatio(payload, pairsSmall, RawCopy, RawCopyThroughTemporary);
    Say(Format("2,000 files: raw loop through a temporary name / raw loop %.3f", rename));
    rows.push_back({Format("  raw loop through a temporary name and a rename / raw loop (median of %.0f pairs)",
                           pairsSmall),
                    Format("%.2f", rename), ""});
  }
  if (wantLarge) {
    Say("writing 20,000 files of 4 KiB in 200 folders");
    Payload payload = SmallFiles(20000, 200);
    payload.title = "20,000 files";
    large = MeasurePairs(payload, pairsLarge);
    addRunRows("Install run, 20,000 files of 4 KiB in 200 folders", pairsLarge, large, "≤ 0.95");
  }
  if (wantSmall && wantLarge) {
    const double perSmall = small.runEnd / 2000, perLarge = large.runEnd / 20000;
    const double rawSmall = small.raw / 2000, rawLarge = large.raw / 20000;
    rows.push_back({"Per-file time of the run (to its end), 20,000 against 2,000 files",
                    Format("%+.0f %% (%.3f ms against %.3f ms; raw loop %+.0f %%)", (perLarge / perSmall - 1) * 100,
                           perLarge * 1000, perSmall * 1000, (rawLarge / rawSmall - 1) * 100),
                    "≤ +10 %"});
  }
  if (wantLarge) {
    // The yardstick: what a bare window's process takes.
    e2e::Distribution dist("0\r\n");
    const SIZE_T bare =
        StartToVisible(e2e::ModuleDirectory() + "bench_bare_window.exe", "", dist.Dir(), kBareCaption).workingSet;
    rows.push_back({"Peak working set of setup.exe, 20,000-file run",
                    Mib(large.peakWorkingSet) + " (bare window " + Mib(bare) +
                        Format(": %+.1f MiB)", (static_cast<double>(large.peakWorkingSet) - static_cast<double>(bare)) /
                                                    (1024.0 * 1024.0)),
                    "≤ bare window + 4 MiB"});
  }
  if (Wanted(only, "log") && pairsSmall > 0) {
    Say("writing 2,000 files of 4 KiB in 20 folders, for the run with and without the log's lines");
    Payload payload = SmallFiles(2000, 20);
    payload.title = "2,000 files, log";
    const PairResult log = MeasureLogCost(payload, pairsSmall);
    rows.push_back({Format("Cost of the log: 2,000-file Install with the log's lines / without them (median of %.0f "
                           "pairs)",
                           pairsSmall),
                    Format("%.2f (%.2f to %.2f; ", log.ratio, log.lowest, log.highest) + Seconds(log.run) +
                        " against " + Seconds(log.raw) + ")",
                    "≤ 1.02"});
  }
  if (Wanted(only, "tiny") && pairsTiny > 0) {
    Payload payload = SmallFiles(1, 1);
    payload.title = "1 file";
    const PairResult tiny = MeasurePairs(payload, pairsTiny);
    rows.push_back({Format("Fixed cost of a run: one 4 KiB file, click to completion dialog (median of %.0f)",
                           pairsTiny),
                    Seconds(tiny.run) + " (to end of run " + Seconds(tiny.runEnd) + ")", ""});
  }
  if (Wanted(only, "big") && pairsBig > 0) {
    Say("writing one file of 200 MiB");
    Payload payload = OneBigFile(200);
    payload.title = "200 MiB";
    addRunRows("Install run, one 200 MiB file", pairsBig, MeasurePairs(payload, pairsBig), "≤ 1.15");
  }
  if (Wanted(only, "update") && pairsSmall > 0) {
    Say("writing 2,000 files of 4 KiB in 20 folders, for Update over an installation");
    Payload payload = SmallFiles(2000, 20);
    payload.title = "2,000 files, Update";
    addRunRows("Update run, 2,000 files of 4 KiB, every target present (raw loop replacing them too)", pairsSmall,
               MeasurePairs(payload, pairsSmall, true), "≤ 1.15");
  }
  if (Wanted(only, "checksums") && pairsSmall > 0) {
    Say("writing 2,000 files of 4 KiB in 20 folders with setup.sha256");
    Payload payload = SmallFiles(2000, 20, true);
    payload.title = "2,000 files, checksums";
    addRunRows("Install run, 2,000 files of 4 KiB with setup.sha256 (raw loop without)", pairsSmall,
               MeasurePairs(payload, pairsSmall), "≤ 1.05");
  }
  if (Wanted(only, "answer") && pairsBig > 0) {
    Say("writing one file of 300 MiB");
    Payload payload = OneBigFile(300);
    payload.title = "300 MiB";
    e2e::TempDir work;
    std::vector<double> longest;
    for (int i = 0; i < pairsBig; ++i) {
      const std::string folder = work.Join("answer" + std::to_string(i));
      longest.push_back(LongestUnanswered(payload, folder));
      Say(Format("300 MiB: the window's longest wait for an answer %.0f ms", longest.back() * 1000));
      e2e::RemoveTree(folder);
    }
    rows.push_back({Format("Longest time the main window does not answer during one 300 MiB copy (median of %.0f runs)",
                           pairsBig),
                    Format("%.0f ms (", Median(longest) * 1000) + Seconds(*std::min_element(longest.begin(), longest.end())) +
                        " to " + Seconds(*std::max_element(longest.begin(), longest.end())) + ")",
                    "≤ 100 ms"});
  }
  if (Wanted(only, "startup") && startups > 0) {
    e2e::Distribution dist("0\r\n");
    const std::string bare = e2e::ModuleDirectory() + "bench_bare_window.exe";
    std::vector<double> ratios, setups, bares;
    SIZE_T setupSet = 0, bareSet = 0;
    for (int i = 0; i < startups; ++i) {
      StartTimes s, b;
      if (i % 2 == 0) {
        s = StartToVisible(dist.SetupExe(), "/t", dist.Dir(), kMainCaption);
        b = StartToVisible(bare, "", dist.Dir(), kBareCaption);
      } else {
        b = StartToVisible(bare, "", dist.Dir(), kBareCaption);
        s = StartToVisible(dist.SetupExe(), "/t", dist.Dir(), kMainCaption);
      }
      Say(Format("start-up %.0f: setup.exe %.0f ms, bare window %.0f ms, ratio %.2f", i + 1, s.visible * 1000,
                 b.visible * 1000, s.visible / b.visible));
      ratios.push_back(s.visible / b.visible);
      setups.push_back(s.visible);
      bares.push_back(b.visible);
      setupSet = std::max(setupSet, s.workingSet);
      bareSet = std::max(bareSet, b.workingSet);
    }
    rows.push_back({Format("Start-up to visible main window: setup.exe / bare window (median of %.0f pairs)", startups),
                    Format("%.2f (", Median(ratios)) + Seconds(Median(setups)) + " against " + Seconds(Median(bares)) +
                        ")",
                    "≤ 1.3"});
    rows.push_back({"  peak working set once idle: setup.exe, bare window", Mib(setupSet) + ", " + Mib(bareSet), ""});
  }
  for (const auto& [label, path] : sizes) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    std::string value = "missing";
    if (::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) {
      value = ThousandsOf(static_cast<int>((data.nFileSizeLow + 1023) / 1024)) + " KiB (" +
              ThousandsOf(static_cast<int>(data.nFileSizeLow)) + " bytes)";
    }
    rows.push_back({"Size of " + label, value, label.find("PE32+") == std::string::npos ? "≤ 400 KiB" : ""});
  }

  std::printf("| Measure | Result | Target |\n|---|---|---|\n");
  for (const Row& row : rows)
    std::printf("| %s | %s | %s |\n", row.measure.c_str(), row.result.c_str(), row.target.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Main(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "[bench] error: %s\n", e.what());
    return 1;
  }
}
