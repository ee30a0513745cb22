// Walks the demo distribution through a whole install as a user would, pausing at each screen so that
// scripts/demo can take its screenshot: main window, the finished run with its log, the completion
// dialog, the installed program started by the installer; last the main window in high contrast.
//
//   demo_driver DISTRIBUTION_DIR SIGNAL_DIR
// At each screen it writes SIGNAL_DIR\<name>.ready and waits for SIGNAL_DIR\<name>.shot.
#include <windows.h>

#include <cstdio>
#include <string>

#include "tests/support/Driver.h"

namespace {

std::string signalDir;

void Pause(const char* name) {
  e2e::WriteFile(signalDir + "\\" + name + ".ready", "");
  const std::string shot = signalDir + "\\" + name + ".shot";
  if (!e2e::WaitUntil([&] { return e2e::FileExists(shot); }, 60000))
    std::printf("no screenshot taken of %s\n", name);
}

int Fail(const std::string& what, const e2e::SetupProcess& setup) {
  std::printf("demo stopped: %s\n%s\n", what.c_str(), setup.Describe().c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::printf("usage: demo_driver DISTRIBUTION_DIR SIGNAL_DIR\n");
    return 2;
  }
  const std::string dist = argv[1];
  signalDir = argv[2];

  e2e::SetupProcess setup;
  if (!setup.Start(dist + "\\setup.exe", "", dist)) return Fail(setup.Error(), setup);
  HWND main = setup.WaitForWindow("Tarnwick Setup");
  if (!main) return Fail("the main window did not appear", setup);
  Sleep(500);
  Pause("main-window");

  HWND log = e2e::FindLog(main);
  std::printf("destination: %s\n", e2e::Text(e2e::FindChild(main, "Edit", nullptr)).c_str());
  if (!e2e::PostClick(e2e::FindChild(main, "Button", "&Install"))) return Fail("cannot press Install", setup);

  HWND done = setup.WaitForWindow("Setup complete", 120000);
  if (!done) return Fail("the completion dialog did not appear", setup);
  std::printf("log:\n%s\n", log ? e2e::Text(log).c_str() : "<no log>");
  Sleep(500);
  Pause("completion-dialog");

  if (!e2e::PostClick(e2e::FindChild(done, "Button", " &Finish"))) return Fail("cannot press Finish", setup);
  DWORD code = 0;
  if (!setup.WaitForExit(60000, &code)) return Fail("the installer did not end after Finish", setup);
  std::printf("installer ended with exit code %lu\n", code);

  // The installed program's own window, if it started.
  HWND program = nullptr;
  e2e::WaitUntil([&] {
    program = FindWindowA("#32770", "Tarnwick");
    return program != nullptr && IsWindowVisible(program);
  }, 20000);
  if (!program) {
    std::printf("the installed program did not show its window\n");
    return 1;
  }
  Sleep(300);
  Pause("program-started");
  e2e::PressOk(program);

  e2e::SetupProcess contrast;
  if (!contrast.Start(e2e::ModuleDirectory() + "demo_contrast.exe", "", dist)) return Fail(contrast.Error(), contrast);
  HWND contrastWindow = contrast.WaitForWindow("Tarnwick Setup");
  if (!contrastWindow) return Fail("the high-contrast window did not appear", contrast);
  Sleep(500);
  Pause("high-contrast");
  // Closed, not ended: the program puts the system's colours back on its way out.
  PostMessageA(contrastWindow, WM_CLOSE, 0, 0);
  if (!contrast.WaitForExit(20000, &code) || code != 0)
    return Fail("the high-contrast window did not close cleanly", contrast);
  return 0;
}
