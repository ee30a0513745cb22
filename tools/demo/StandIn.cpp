// A stand-in for the installed program in the demo distribution: says where it was started and ends.
#include <windows.h>

#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char dir[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, dir);
  const std::string text = std::string("Tarnwick 1.06 is installed and running.\r\n\r\nStarted in ") + dir;
  MessageBoxA(nullptr, text.c_str(), "Tarnwick", MB_OK | MB_ICONINFORMATION);
  return 0;
}
