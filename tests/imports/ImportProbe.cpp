// A program that imports VERSION.dll, a DLL Windows would load from the program's own folder.
#include <windows.h>

int main() {
  DWORD handle = 0;
  return GetFileVersionInfoSizeA("kernel32.dll", &handle) == 0 ? 1 : 0;
}
