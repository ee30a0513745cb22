// Text rules for Windows paths and the command line, kept free of <windows.h> so they test natively.
#pragma once

#include <string>
#include <vector>

namespace core {

// Everything up to and including the last backslash or drive colon; empty when there is neither.
std::string DirectoryPart(const std::string& path);

// The text with one backslash appended when it does not already end with one (empty stays empty).
std::string WithTrailingBackslash(const std::string& dir);

// The text without any backslashes at its end ("C:\a\\" -> "C:\a"; "C:\" -> "C:").
std::string WithoutTrailingBackslashes(std::string path);

// How long the root of a full path is: 3 for "C:\...", up to and with the backslash after the share for
// "\\server\share\..." (the whole text when that backslash is missing); 0 for any other path. A root
// cannot be made or removed as a folder.
std::size_t RootLength(const std::string& path);

// The file name without its directory and without its last extension ("C:\a\setup.exe" -> "setup").
std::string FileNameWithoutExtension(const std::string& path);

// True when a relative path has a ".." component, i.e. could leave the directory it is joined to.
bool HasParentComponent(const std::string& relativePath);

// True when a manifest item's path must not be joined to a folder: a ".." component, a colon (a drive,
// "C:x", or a stream "a.txt:s") or a control character (the system would cut the name at a NUL).
bool IsRefusedItemPath(const std::string& relativePath);

// The text with every control character (codes below 32) shown as '?', for the log.
std::string PrintableText(std::string text);

// The text without blanks and tabs at either end.
std::string TrimBlanks(const std::string& text);

// True for a full destination path: a drive ("C:\...") or a network share ("\\server\share" with
// anything after it). A path relative to the current folder or drive ("Tarnwick", "C:Tarnwick",
// "\\Tarnwick") would put the installation wherever the installer was started from.
bool IsAbsoluteDestination(const std::string& path);

// The "/t" switch counts only as the sole argument, spelt exactly so (case-sensitive).
// args are the arguments after the program name.
bool IsTestSwitch(const std::vector<std::string>& args);

}  // namespace core
