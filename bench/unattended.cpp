// Times unattended runs (/VERYSILENT) of two builds of setup.exe side by side: an Install into an empty
// folder, an Update over it and an uninstall, each from the start of the process to its end, in
// alternating pairs (A B, then B A), so that a machine that speeds up or slows down favours neither build.
//
//   bench_unattended A.exe B.exe [--files N] [--pairs N] [--size BYTES]
//
// Prints, per kind of run, the median of A's times over B's with their spread, and the medians themselves.
// Nothing here asserts: the numbers are read by people.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Handles.h"
#include "tests/support/Driver.h"

namespace {

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// One run of program with arguments, from CreateProcess to its end; negative when it failed or did not end.
double Run(const std::string& program, const std::string& arguments, const std::string& folder) {
  e2e::SetupProcess process;
  const double start = e2e::Seconds();
  if (!process.Start(program, arguments, folder)) return -1;
  DWORD code = ~0u;
  if (!process.WaitForExit(600000, &code)) return -1;
  const double took = e2e::Seconds() - start;
  if (code != 0) {
    std::fprintf(stderr, "[bench] %s %s ended with %lu\n", program.c_str(), arguments.c_str(), code);
    return -1;
  }
  return took;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_unattended A.exe B.exe [--files N] [--pairs N] [--size BYTES]\n");
    return 2;
  }
  const std::string programs[2] = {argv[1], argv[2]};
  int files = 2000, pairs = 5;
  std::size_t size = 4096;
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--files") files = std::atoi(argv[i + 1]);
    if (arg == "--pairs") pairs = std::atoi(argv[i + 1]);
    if (arg == "--size") size = static_cast<std::size_t>(std::atoll(argv[i + 1]));
  }
  // One distribution per build: 20 folders of files, each folder listed before its files.
  const int folders = 20;
  std::string manifest = std::to_string(files) + "\r\n";
  for (int f = 0; f < folders; ++f) manifest += "D f" + std::to_string(f) + "\r\n";
  for (int i = 0; i < files; ++i) manifest += "1 f" + std::to_string(i % folders) + "\\file" + std::to_string(i) + ".dat\r\n";
  std::vector<e2e::Distribution> dists;
  for (const std::string& program : programs) {
    dists.emplace_back(manifest, program);
    const std::string bytes(size, 'x');
    for (int i = 0; i < files; ++i) {
      dists.back().AddFile("f" + std::to_string(i % folders) + "\\file" + std::to_string(i) + ".dat", bytes);
    }
  }
  e2e::TempDir target;
  const char* kinds[] = {"Install", "Update", "Uninstall"};
  std::vector<double> times[3][2];
  for (int pair = 0; pair < pairs; ++pair) {
    for (int turn = 0; turn < 2; ++turn) {
      const int which = (pair % 2 == 0) ? turn : 1 - turn;
      const std::string dest = target.Join("dest" + std::to_string(which));
      const e2e::Distribution& dist = dists[static_cast<std::size_t>(which)];
      const double install = Run(dist.SetupExe(), "/VERYSILENT /TASKS= /DIR=" + dest, dist.Dir());
      const double update = Run(dist.SetupExe(), "/VERYSILENT /UPDATE /TASKS= /DIR=" + dest, dist.Dir());
      const double uninstall = Run(dist.SetupExe(), "/VERYSILENT /UNINSTALL /DIR=" + dest, dist.Dir());
      if (install < 0 || update < 0 || uninstall < 0) return 1;
      times[0][which].push_back(install);
      times[1][which].push_back(update);
      times[2][which].push_back(uninstall);
      std::fprintf(stderr, "[bench] pair %d %s: install %.3f s, update %.3f s, uninstall %.3f s\n", pair + 1,
                   which == 0 ? "A" : "B", install, update, uninstall);
    }
  }
  std::printf("| %d files of %zu bytes, /VERYSILENT | A / B (median of %d pairs, spread) | A | B |\n", files, size,
              pairs);
  std::printf("|---|---|---|---|\n");
  for (int kind = 0; kind < 3; ++kind) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < times[kind][0].size(); ++i) ratios.push_back(times[kind][0][i] / times[kind][1][i]);
    std::printf("| %s | %.3f (%.3f to %.3f) | %.3f s | %.3f s |\n", kinds[kind], Median(ratios),
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()),
                Median(times[kind][0]), Median(times[kind][1]));
  }
  return 0;
}
