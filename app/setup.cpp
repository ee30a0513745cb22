// The installer's entry point: brings the process up in a fixed order and runs the message loop.
#include <windows.h>

#include <cstdlib>
#include <exception>
#include <string>

#include "app/Globals.h"
#include "toolkit/Application.h"
#include "toolkit/Handles.h"
#include "ui/win01.h"
#include "ui/win03.h"

namespace {

// DLLs that Windows loads on demand (themes, shell extensions) must come from the system, never from the
// folder the installer was started in, which a user may have downloaded next to it.
void RestrictDllSearchPath() {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  const HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
  const auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(
      reinterpret_cast<void*>(::GetProcAddress(kernel, "SetDefaultDllDirectories")));
  if (setDefault) setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
  ::SetDllDirectoryA("");  // older systems: at least take the current directory out of the search
}

}  // namespace

// std::terminate is reached only past the top-level handler: an exception of no standard kind, or one
// leaving a noexcept function. The library's default handler would print the exception's type to a
// console that a windowed program does not have, and it links the C++ demangler in for that (about a
// tenth of the program); stopping at once is all that is left to do.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  RestrictDllSearchPath();
  int exitCode = 0;
  {
    // COM lives for the whole process and goes last, after every window.
    tk::ComInit com;
    globals::Initialize();
    tk::TApplication& app = tk::Application();
    try {
      app.Initialize();
      Form1 = app.CreateForm<TForm1>();
      Form3 = app.CreateForm<TForm3>();
      Form1->Show(SW_SHOWMAXIMIZED);
      app.Run();
    } catch (const std::exception& e) {
      app.HandleException(e.what());
      exitCode = 1;
    }
    app.DestroyForms();
    Form1 = nullptr;
    Form3 = nullptr;
    globals::Finalize();
  }
  return exitCode;
}
