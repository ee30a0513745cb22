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

// The names of a path between its backslashes, empty ones kept ("a\\b\" is "a", "", "b", "").
std::vector<std::string> SplitNames(const std::string& path);

// The folders on the way to a relative folder path, outermost first, each without a trailing backslash:
// "a\b\c" gives "a", "a\b", "a\b\c"; a trailing backslash is ignored; empty for "".
std::vector<std::string> FolderLevels(const std::string& relativeFolder);

// Windows compares file names without regard to case; only ASCII letters are folded here, since bytes
// above 127 depend on the code page (utils::FoldedPath folds by the system's).
std::string FoldCase(const std::string& text);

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
