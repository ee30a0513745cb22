// How setup.exe loads the DLLs it imports on first use (shell32, oleaut32: see app/CMakeLists.txt).
//
// The linker's delay-import stubs call __delayLoadHelper2 the first time a function of such a DLL is
// called. The runtime's own helper formats its failure reports with the runtime's printf, which comes
// along with it (about 30 KB); this one loads the DLL (from the system folder: the start restricted the
// search to it) and looks the function up, and stops the program with a structured exception when either
// is missing, as the runtime's does. One thread calls the delay-imported functions: the window's.
#include <windows.h>
#include <delayimp.h>

#include <cstddef>

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

const BYTE* At(RVA rva) { return reinterpret_cast<const BYTE*>(&__ImageBase) + rva; }

[[noreturn]] void Fail(DWORD error) {
  ::RaiseException(VcppException(ERROR_SEVERITY_ERROR, error), EXCEPTION_NONCONTINUABLE, 0, nullptr);
  ::ExitProcess(error);  // not reached: the exception cannot be continued
}

}  // namespace

extern "C" FARPROC WINAPI __delayLoadHelper2(PCImgDelayDescr descriptor, FARPROC* entry) {
  auto* module = reinterpret_cast<HMODULE*>(const_cast<BYTE*>(At(descriptor->rvaHmod)));
  if (!*module) {
    *module = ::LoadLibraryA(reinterpret_cast<LPCSTR>(At(descriptor->rvaDLLName)));
    if (!*module) Fail(ERROR_MOD_NOT_FOUND);
  }
  // The entry's place in the table of addresses is the name's place in the table of names.
  const auto* first = reinterpret_cast<const FARPROC*>(At(descriptor->rvaIAT));
  const std::size_t index = static_cast<std::size_t>(entry - first);
  const auto& name = reinterpret_cast<const IMAGE_THUNK_DATA*>(At(descriptor->rvaINT))[index];
  const FARPROC function =
      IMAGE_SNAP_BY_ORDINAL(name.u1.Ordinal)
          ? ::GetProcAddress(*module, MAKEINTRESOURCEA(IMAGE_ORDINAL(name.u1.Ordinal)))
          : ::GetProcAddress(
                *module,
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(At(static_cast<RVA>(name.u1.AddressOfData)))->Name);
  if (!function) Fail(ERROR_PROC_NOT_FOUND);
  *entry = function;
  return function;
}
