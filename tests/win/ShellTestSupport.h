// Test support shared by the shell, process and completion tests: COM for the test program, the user's
// Shell Folders values set for a test, reading a shortcut back through the shell, and the start record of
// the stand-in program (MarkerProgram.cpp).
#pragma once

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Handles.h"

namespace testsupport {

// COM in the test program's main thread, where every test runs, as the installer has it.
class ComEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
  void TearDown() override { ::CoUninitialize(); }
};

inline const char kShellFoldersKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Sets one value of the user's Shell Folders key for a test and puts the original back afterwards, so that
// the prefix stays as the other tests expect it.
class ShellFolderValue {
 public:
  // root: the user's (HKEY_CURRENT_USER) or the machine's (HKEY_LOCAL_MACHINE) Shell Folders key.
  // view: on 64-bit Windows a 32-bit program is shown a copy of HKEY_LOCAL_MACHINE\Software (WoW64's
  // Wow6432Node); KEY_WOW64_64KEY, the default, is the machine's own key that its shell uses, KEY_WOW64_32KEY
  // that copy. 32-bit Windows has one key and ignores the view; the user's Software key is one in both.
  explicit ShellFolderValue(const std::string& name, HKEY root = HKEY_CURRENT_USER, REGSAM view = KEY_WOW64_64KEY)
      : name_(name), root_(root), view_(view) {
    HKEY opened = nullptr;
    if (::RegOpenKeyExA(root_, kShellFoldersKey, 0, KEY_QUERY_VALUE | view_, &opened) != ERROR_SUCCESS) return;
    const platform::RegKeyHandle key(opened);
    DWORD size = 0;
    if (::RegQueryValueExA(key.Get(), name_.c_str(), nullptr, &type_, nullptr, &size) == ERROR_SUCCESS) {
      std::vector<BYTE> data(size);
      if (::RegQueryValueExA(key.Get(), name_.c_str(), nullptr, &type_, data.data(), &size) == ERROR_SUCCESS) {
        data.resize(size);
        original_ = std::move(data);
      }
    }
  }
  ~ShellFolderValue() {
    if (original_) {
      Write(type_, original_->data(), static_cast<DWORD>(original_->size()));
    } else {
      Delete();
    }
  }
  ShellFolderValue(const ShellFolderValue&) = delete;
  ShellFolderValue& operator=(const ShellFolderValue&) = delete;

  bool Set(DWORD type, const std::string& text) {
    return Write(type, reinterpret_cast<const BYTE*>(text.c_str()), static_cast<DWORD>(text.size() + 1));
  }
  bool Delete() {
    HKEY opened = nullptr;
    if (::RegOpenKeyExA(root_, kShellFoldersKey, 0, KEY_SET_VALUE | view_, &opened) != ERROR_SUCCESS) return true;
    const platform::RegKeyHandle key(opened);
    const LONG rc = ::RegDeleteValueA(key.Get(), name_.c_str());
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
  }

 private:
  bool Write(DWORD type, const BYTE* data, DWORD size) {
    HKEY opened = nullptr;
    if (::RegCreateKeyExA(root_, kShellFoldersKey, 0, nullptr, 0, KEY_SET_VALUE | view_, nullptr, &opened, nullptr) !=
        ERROR_SUCCESS) {
      return false;
    }
    const platform::RegKeyHandle key(opened);
    const LONG rc = ::RegSetValueExA(key.Get(), name_.c_str(), 0, type, data, size);
    return rc == ERROR_SUCCESS;
  }

  std::string name_;
  HKEY root_;
  REGSAM view_;
  DWORD type_ = REG_SZ;
  std::optional<std::vector<BYTE>> original_;
};

// What a shortcut file holds, as the shell reads it. loaded is the result of IPersistFile::Load (or of
// creating the object); the texts are empty when it failed.
struct ShortcutFields {
  HRESULT loaded = E_FAIL;
  std::string path;
  std::string workingDir;
  std::string description;
  std::string arguments;
};

inline ShortcutFields ReadShortcut(const std::string& file) {
  ShortcutFields fields;
  IShellLinkA* link = nullptr;
  fields.loaded = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                     reinterpret_cast<void**>(&link));
  if (FAILED(fields.loaded)) return fields;
  IPersistFile* persist = nullptr;
  fields.loaded = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist));
  if (SUCCEEDED(fields.loaded)) {
    std::vector<wchar_t> wide(file.size() + 1);
    const int length = ::MultiByteToWideChar(CP_ACP, 0, file.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
    fields.loaded = length > 0 ? persist->Load(wide.data(), STGM_READ) : E_INVALIDARG;
    if (SUCCEEDED(fields.loaded)) {
      char text[INFOTIPSIZE] = {};
      WIN32_FIND_DATAA data{};
      if (SUCCEEDED(link->GetPath(text, MAX_PATH, &data, SLGP_RAWPATH))) fields.path = text;
      text[0] = '\0';
      if (SUCCEEDED(link->GetWorkingDirectory(text, MAX_PATH))) fields.workingDir = text;
      text[0] = '\0';
      if (SUCCEEDED(link->GetDescription(text, INFOTIPSIZE))) fields.description = text;
      text[0] = '\0';
      if (SUCCEEDED(link->GetArguments(text, INFOTIPSIZE))) fields.arguments = text;
    }
    persist->Release();
  }
  link->Release();
  return fields;
}

inline std::string Describe(const ShortcutFields& f) {
  std::ostringstream out;
  out << "load 0x" << std::hex << static_cast<unsigned long>(f.loaded) << std::dec << ", path \"" << f.path
      << "\", working dir \"" << f.workingDir << "\", description \"" << f.description << "\", arguments \""
      << f.arguments << "\"";
  return out.str();
}

// Checks that file is a shortcut that opens target in workingDir, with description as its comment and no
// arguments: what the installer writes.
inline void ExpectShortcut(const std::string& file, const std::string& target, const std::string& workingDir,
                           const std::string& description) {
  const ShortcutFields read = ReadShortcut(file);
  ASSERT_TRUE(SUCCEEDED(read.loaded)) << file << ": " << Describe(read);
  EXPECT_EQ(read.path, target) << file;
  EXPECT_EQ(read.workingDir, workingDir) << file;
  EXPECT_EQ(read.description, description) << file;
  EXPECT_EQ(read.arguments, "") << file;
}

// The stand-in program writes its start record next to itself.
inline std::string MarkerPath(const std::string& programPath) { return programPath + ".marker"; }

struct StartRecord {
  std::string cwd;
  std::string commandLine;
  int show = -2;
  DWORD parentId = 0;  // the process that started it
};

// The start record of the program at programPath; nullopt when there is none (yet).
inline std::optional<StartRecord> ReadStartRecord(const std::string& programPath) {
  std::ifstream in(MarkerPath(programPath), std::ios::binary);
  if (!in) return std::nullopt;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  StartRecord record;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (line.rfind("cwd=", 0) == 0) record.cwd = line.substr(4);
    if (line.rfind("cmdline=", 0) == 0) record.commandLine = line.substr(8);
    if (line.rfind("show=", 0) == 0) record.show = std::stoi(line.substr(5));
    if (line.rfind("parent=", 0) == 0) record.parentId = static_cast<DWORD>(std::stoul(line.substr(7)));
    start = end + 2;
  }
  return record;
}

}  // namespace testsupport
