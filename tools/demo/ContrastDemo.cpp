// The installer's main window as a user with high contrast sees it, for the demo's screenshot. Wine keeps
// no high-contrast setting, so this program turns it on for itself, with a black scheme's colours that
// it puts back when its window is closed.
#include <windows.h>

#include <exception>
#include <string>

#include "tests/support/Driver.h"
#include "toolkit/Application.h"
#include "ui/win01.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const e2e::SystemColours scheme({{COLOR_WINDOW, RGB(0, 0, 0)},
                                   {COLOR_WINDOWTEXT, RGB(255, 255, 255)},
                                   {COLOR_HIGHLIGHT, RGB(26, 235, 255)},
                                   {COLOR_HIGHLIGHTTEXT, RGB(0, 0, 0)},
                                   {COLOR_BTNFACE, RGB(0, 0, 0)},
                                   {COLOR_BTNTEXT, RGB(255, 255, 255)}});
  tk::OverrideHighContrast(true);
  tk::TApplication& app = tk::Application();
  try {
    app.Initialize();
    app.CreateForm<ui::TForm1>(ui::TForm1::Settings{})->Show(SW_SHOWMAXIMIZED);
    app.Run();
  } catch (const std::exception& e) {
    app.HandleException(e.what());
  }
  app.DestroyForms();
  return scheme.Ok() ? 0 : 1;
}
