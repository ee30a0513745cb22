// The shell folders for shortcuts (the current user's and all users') and shortcut (.lnk) files.
#include "utils/Shell.h"

#include <objbase.h>
#include <exdisp.h>
#include <servprov.h>
#include <shldisp.h>
#include <shlobj.h>

#include <vector>

#include "core/PathText.h"
#include "platform/Handles.h"
#include "platform/Registry.h"
#include "utils/Files.h"
#include "utils/HeldFolder.h"
#include "utils/Processes.h"

namespace utils {

namespace {

const char kShellFoldersKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// The string value of the Shell Folders key; empty when the key or the value is missing or not a string.
// An expandable value comes back expanded.
// The machine's own key: on 64-bit Windows WoW64 shows this 32-bit program a copy of HKEY_LOCAL_MACHINE's
// (Wow6432Node), while the folders that all users see are those the machine's 64-bit shell keeps in its own.
// The user's key is one for both.
std::string ReadShellFolderValue(HKEY root, const char* name) {
  platform::RegistryReader reader;
  if (!reader.OpenKeyReadOnly(root, kShellFoldersKey, KEY_WOW64_64KEY)) return {};
  return reader.ReadExpandedString(name);
}

std::string ShellFolder(HKEY root, const char* valueName, int csidl) {
  std::string folder = ReadShellFolderValue(root, valueName);
  if (folder.empty()) {
    // A profile without the value (a cleaned or roaming profile) still has the folder; asking the shell
    // keeps the shortcuts from landing in the root of the drive as "\".
    char path[MAX_PATH] = {};
    if (::SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path) == S_OK) folder = path;
  }
  return core::WithTrailingBackslash(folder);
}

// A code that SysErrorText can turn into words: the shell wraps Win32 errors in HRESULTs.
DWORD ErrorCodeOf(HRESULT result) {
  if (HRESULT_FACILITY(result) == FACILITY_WIN32) return HRESULT_CODE(result);
  return static_cast<DWORD>(result);
}

[[noreturn]] void ThrowUnavailable(HRESULT result) {
  throw ShellLinkError(result, "Shortcuts cannot be created: the system's shell link object is not available.\r\n" +
                                   SysErrorText(ErrorCodeOf(result)));
}

}  // namespace

std::string GetDesktopDir() { return ShellFolder(HKEY_CURRENT_USER, "Desktop", CSIDL_DESKTOPDIRECTORY); }

std::string GetProgramsDir() { return ShellFolder(HKEY_CURRENT_USER, "Programs", CSIDL_PROGRAMS); }

std::string GetCommonDesktopDir() {
  return ShellFolder(HKEY_LOCAL_MACHINE, "Common Desktop", CSIDL_COMMON_DESKTOPDIRECTORY);
}

std::string GetCommonProgramsDir() {
  return ShellFolder(HKEY_LOCAL_MACHINE, "Common Programs", CSIDL_COMMON_PROGRAMS);
}

namespace {

// The shell's link object with its stream interface; throws ShellLinkError when either is unavailable. The
// link is kept as bytes through the stream and written or read by the installer's own handles, so that no
// path is opened between a check of the folder and the write.
void MakeLink(platform::ComPtr<IShellLinkA>& link, platform::ComPtr<IPersistStream>& stream) {
  HRESULT result = ::CoCreateInstance(__uuidof(ShellLink), nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                      __uuidof(IShellLinkA), link.ReceiveVoid());
  if (FAILED(result)) ThrowUnavailable(result);
  result = link->QueryInterface(__uuidof(IPersistStream), stream.ReceiveVoid());
  if (FAILED(result)) ThrowUnavailable(result);
}

// The shell's calls take UTF-16; our paths are in the ANSI code page. Empty when the text cannot be converted.
std::vector<wchar_t> WidePath(const std::string& path) {
  const int wideLength = ::MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
  if (wideLength <= 0) return {};
  std::vector<wchar_t> wide(static_cast<std::size_t>(wideLength));
  if (::MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), wideLength) <= 0) return {};
  return wide;
}

// Writes bytes to a new file of name in folder, replacing one there only once they are all written (a
// temporary name beside it first, marked for deletion until it is complete).
SysResult WriteFileInto(const HeldFolder& folder, const std::string& name, const void* bytes, DWORD size) {
  const SysValue<std::string> temp = TempFileName();
  if (!temp) return temp;
  DWORD code = ERROR_SUCCESS;
  const platform::FileHandle file = folder.CreateNewFile(temp.value, GENERIC_WRITE | DELETE, FILE_ATTRIBUTE_NORMAL, &code);
  if (!file) return SysFailure(code);
  FILE_DISPOSITION_INFO dispose{};
  dispose.DeleteFile = TRUE;
  if (!::SetFileInformationByHandle(file.Get(), FileDispositionInfo, &dispose, sizeof dispose)) {
    return SysFailure(::GetLastError());
  }
  DWORD written = 0;
  if (!::WriteFile(file.Get(), bytes, size, &written, nullptr)) return SysFailure(::GetLastError());
  if (written != size) return SysFailure(ERROR_DISK_FULL);
  dispose.DeleteFile = FALSE;
  if (!::SetFileInformationByHandle(file.Get(), FileDispositionInfo, &dispose, sizeof dispose)) {
    return SysFailure(::GetLastError());
  }
  const SysResult moved = folder.MoveInto(file.Get(), name, true);
  if (!moved) {
    dispose.DeleteFile = TRUE;
    ::SetFileInformationByHandle(file.Get(), FileDispositionInfo, &dispose, sizeof dispose);
  }
  return moved;
}

}  // namespace

SysResult SaveShortcutInto(const HeldFolder& folder, const std::string& name, const std::string& target,
                           const std::string& workingDir, const std::string& arguments, const std::string& description) {
  platform::ComPtr<IShellLinkA> link;
  platform::ComPtr<IPersistStream> persist;
  MakeLink(link, persist);

  HRESULT result = S_OK;
  // A property the link refused (a path too long for it) would make a shortcut that opens the wrong thing
  // or nothing; better to report it than to save it.
  if (FAILED(result = link->SetPath(target.c_str())) ||
      FAILED(result = link->SetWorkingDirectory(workingDir.c_str())) ||
      FAILED(result = link->SetDescription(description.c_str())) ||
      FAILED(result = link->SetArguments(arguments.c_str()))) {
    return SysFailure(ErrorCodeOf(result));
  }
  platform::ComPtr<IStream> stream;
  if (FAILED(result = ::CreateStreamOnHGlobal(nullptr, TRUE, stream.Receive()))) return SysFailure(ErrorCodeOf(result));
  if (FAILED(result = persist->Save(stream.Get(), TRUE))) return SysFailure(ErrorCodeOf(result));
  HGLOBAL memory = nullptr;
  if (FAILED(result = ::GetHGlobalFromStream(stream.Get(), &memory))) return SysFailure(ErrorCodeOf(result));
  STATSTG stat{};
  if (FAILED(result = stream->Stat(&stat, STATFLAG_NONAME))) return SysFailure(ErrorCodeOf(result));
  const void* bytes = ::GlobalLock(memory);
  if (!bytes) return SysFailure(::GetLastError());
  const SysResult written = WriteFileInto(folder, name, bytes, static_cast<DWORD>(stat.cbSize.QuadPart));
  ::GlobalUnlock(memory);
  return written;
}

SysResult CreateShortcut(const std::string& target, const std::string& shortcutFile, const std::string& workingDir,
                         const std::string& arguments, const std::string& description) {
  const std::string folder = core::DirectoryPart(shortcutFile);
  const SysValue<HeldFolder> held = HeldFolder::Open(core::RootLength(folder) >= folder.size()
                                                         ? folder
                                                         : core::WithoutTrailingBackslashes(folder));
  if (!held) {
    // The link object is asked for first all the same: without one no shortcut can be made anywhere.
    platform::ComPtr<IShellLinkA> link;
    platform::ComPtr<IPersistStream> persist;
    MakeLink(link, persist);
    return held;
  }
  return SaveShortcutInto(held.value, shortcutFile.substr(folder.size()), target, workingDir, arguments, description);
}

SysValue<std::string> ShortcutTargetOf(HANDLE file) {
  platform::ComPtr<IShellLinkA> link;
  platform::ComPtr<IPersistStream> persist;
  MakeLink(link, persist);
  LARGE_INTEGER size{};
  // A shortcut is a few KiB; one much larger is none of ours.
  if (!::GetFileSizeEx(file, &size)) return SysFailure(::GetLastError(), std::string());
  if (size.QuadPart > 1 << 20) return SysFailure(ERROR_BAD_FORMAT, std::string());
  std::vector<char> bytes(static_cast<std::size_t>(size.QuadPart));
  DWORD got = 0;
  if (!bytes.empty() && (!::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) ||
                         got != bytes.size())) {
    return SysFailure(::GetLastError() ? ::GetLastError() : ERROR_READ_FAULT, std::string());
  }
  platform::ComPtr<IStream> stream;
  HRESULT result = ::CreateStreamOnHGlobal(nullptr, TRUE, stream.Receive());
  if (FAILED(result)) return SysFailure(ErrorCodeOf(result), std::string());
  ULONG put = 0;
  if (!bytes.empty() && FAILED(result = stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &put))) {
    return SysFailure(ErrorCodeOf(result), std::string());
  }
  const LARGE_INTEGER start{};
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  if (FAILED(result = persist->Load(stream.Get()))) return SysFailure(ErrorCodeOf(result), std::string());
  // The raw path as saved: no search for a moved target, no expansion of environment strings.
  char path[MAX_PATH * 4] = {};
  result = link->GetPath(path, static_cast<int>(sizeof(path)), nullptr, SLGP_RAWPATH);
  // S_FALSE: the shortcut opens something that is not a file (a printer, a Control Panel item).
  if (result != S_OK) {
    return SysFailure(FAILED(result) ? ErrorCodeOf(result) : static_cast<DWORD>(ERROR_PATH_NOT_FOUND), std::string());
  }
  return SysSuccess(std::string(path));
}

SysValue<std::string> ReadShortcutTarget(const std::string& shortcutFile) {
  const platform::FileHandle file(::CreateFileA(shortcutFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                OPEN_EXISTING, 0, nullptr));
  if (!file) {
    platform::ComPtr<IShellLinkA> link;
    platform::ComPtr<IPersistStream> persist;
    MakeLink(link, persist);
    return SysFailure(::GetLastError(), std::string());
  }
  return ShortcutTargetOf(file.Get());
}

bool ShellDesktopRunning() { return ::GetShellWindow() != nullptr; }

namespace {

// SID_STopLevelBrowser. The headers only declare it for libuuid, which the program does without.
constexpr GUID kTopLevelBrowser = {0x4c96be40, 0x915c, 0x11cf, {0x99, 0xd3, 0x00, 0xaa, 0x00, 0x4a, 0xe8, 0x37}};

// The shell's automation object behind the desktop's folder view: it starts programs in the shell's own
// process. Empty when there is no such desktop.
platform::ComPtr<IShellDispatch2> DesktopShellDispatch() {
  platform::ComPtr<IShellWindows> windows;
  if (FAILED(::CoCreateInstance(__uuidof(ShellWindows), nullptr, CLSCTX_LOCAL_SERVER, __uuidof(IShellWindows),
                                windows.ReceiveVoid()))) {
    return {};
  }
  VARIANT desktopLocation;
  ::VariantInit(&desktopLocation);
  desktopLocation.vt = VT_I4;
  desktopLocation.lVal = CSIDL_DESKTOP;
  VARIANT noRoot;
  ::VariantInit(&noRoot);
  long desktopWindow = 0;
  platform::ComPtr<IDispatch> desktop;
  // S_FALSE: no desktop window is registered.
  if (windows->FindWindowSW(&desktopLocation, &noRoot, SWC_DESKTOP, &desktopWindow, SWFO_NEEDDISPATCH,
                            desktop.Receive()) != S_OK ||
      !desktop) {
    return {};
  }
  platform::ComPtr<IServiceProvider> services;
  platform::ComPtr<IShellBrowser> browser;
  platform::ComPtr<IShellView> view;
  platform::ComPtr<IDispatch> background;
  platform::ComPtr<IShellFolderViewDual> folderView;
  platform::ComPtr<IDispatch> application;
  platform::ComPtr<IShellDispatch2> shell;
  if (FAILED(desktop->QueryInterface(__uuidof(IServiceProvider), services.ReceiveVoid())) ||
      FAILED(services->QueryService(kTopLevelBrowser, __uuidof(IShellBrowser), browser.ReceiveVoid())) ||
      FAILED(browser->QueryActiveShellView(view.Receive())) || !view ||
      FAILED(view->GetItemObject(SVGIO_BACKGROUND, __uuidof(IDispatch), background.ReceiveVoid())) ||
      FAILED(background->QueryInterface(__uuidof(IShellFolderViewDual), folderView.ReceiveVoid())) ||
      FAILED(folderView->get_Application(application.Receive())) || !application ||
      FAILED(application->QueryInterface(__uuidof(IShellDispatch2), shell.ReceiveVoid()))) {
    return {};
  }
  return shell;
}

}  // namespace

SysValue<ShellStart> StartFromDesktopShell(const std::string& program, const std::string& workingDir,
                                           int showCommand) {
  const platform::ComPtr<IShellDispatch2> shell = DesktopShellDispatch();
  if (!shell) return SysSuccess(ShellStart::NoDesktop);
  if (::GetFileAttributesA(program.c_str()) == INVALID_FILE_ATTRIBUTES) {
    return SysFailure(::GetLastError(), ShellStart::Failed);
  }
  const std::vector<wchar_t> wideProgram = WidePath(program);
  const std::vector<wchar_t> wideDir = WidePath(workingDir);
  if (wideProgram.empty() || wideDir.empty()) return SysFailure(ERROR_NO_UNICODE_TRANSLATION, ShellStart::Failed);
  const platform::BStr file(::SysAllocString(wideProgram.data()));
  const platform::BStr dir(::SysAllocString(wideDir.data()));
  if (!file || !dir) return SysFailure(ERROR_OUTOFMEMORY, ShellStart::Failed);
  VARIANT none;  // no arguments, the default verb
  ::VariantInit(&none);
  VARIANT folder;
  ::VariantInit(&folder);
  folder.vt = VT_BSTR;
  folder.bstrVal = dir.Get();
  VARIANT show;
  ::VariantInit(&show);
  show.vt = VT_I4;
  show.lVal = showCommand;
  // The program's window belongs in front, where the installer was: let the shell pass the right on.
  DWORD shellProcess = 0;
  if (::GetWindowThreadProcessId(::GetShellWindow(), &shellProcess)) ::AllowSetForegroundWindow(shellProcess);
  const HRESULT result = shell->ShellExecute(file.Get(), none, folder, none, show);
  if (FAILED(result)) return SysFailure(ErrorCodeOf(result), ShellStart::Failed);
  return SysSuccess(ShellStart::Started);
}

}  // namespace utils
