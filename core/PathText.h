// Text rules for Windows paths and the command line, kept free of <windows.h> so they test natively.
#pragma once

#include <string>
#include <vector>

namespace core {

// Everything up to and including the last backslash or drive colon; empty when there is neither.
std::string DirectoryPart(const std::string& path);

// The text with one backslash appended when it does not already end with one (empty stays empty).
std::string WithTrailingBackslash(const std::string& dir);

// The file name without its directory and without its last extension ("C:\a\setup.exe" -> "setup").
std::string FileNameWithoutExtension(const std::string& path);

// True when a relative path has a ".." component, i.e. could leave the directory it is joined to.
bool HasParentComponent(const std::string& relativePath);

// The "/t" switch counts only as the sole argument, spelt exactly so (case-sensitive).
// args are the arguments after the program name.
bool IsTestSwitch(const std::vector<std::string>& args);

}  // namespace core
