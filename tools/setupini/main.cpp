// setupini: checks and writes the setup.ini manifest of a distribution folder on the machine that builds it.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

#include "core/Checksums.h"
#include "core/CodePage.h"
#include "core/Distribution.h"
#include "core/ManifestCheck.h"
#include "core/ManifestWriter.h"
#include "core/Sha256.h"

namespace fs = std::filesystem;

namespace {

// Kept word for word in tools/setupini/README.md (a test compares them).
const char kUsage[] = R"(NAME
    setupini - check and generate setup.ini, the manifest of Tarnwick Setup

SYNOPSIS
    setupini check [DIR] [--strict] [--exclude GLOB...] [--code-page N]
    setupini generate DIR [--keep GLOB...] [--exclude GLOB...] [-o FILE]
                      [--code-page N]
    setupini --help

DESCRIPTION
    check reads DIR/setup.ini (DIR defaults to the current folder) with the
    installer's own rules and reports, as FILE:LINE: error|warning|note: TEXT,
    what the installer would do wrong or skip without a word: line ends other
    than CR LF, text after a Ctrl+Z, a count that is not a number or differs
    from the number of file items, unknown or lower-case kinds, paths longer
    than 255 characters, leading backslashes, every path the installer refuses
    (".." or "." folders, a drive or a colon, '/', characters and names Windows
    cannot hold: * ? < > | ", a trailing dot or blank, device names such as
    con or nul.txt), files missing from DIR, duplicate items, folder items
    after the files that need them, and files in DIR that the manifest does
    not list. When DIR holds setup.sha256,
    every file is checked against it too: each malformed line, a listed file
    that is missing or has changed, and a file it does not list are errors. A last
    line sums up what the installer would do: folders, files and bytes.

    generate writes DIR/setup.ini for everything in DIR: the count on the first
    line, a comment header, a "D" line for every folder, then the files, each
    sorted by name, with CR LF line ends. Files matching --keep get kind 0
    (user-editable, kept by Update), all others kind 1 (always replaced).
    setup.exe, setup.ini and setup.sha256 at the top of DIR, in any case, are
    left out. Names are written in the code page the installer reads setup.ini
    in (see --code-page). Names the installer would refuse (too long,
    characters Windows refuses, device names) or that the code page cannot
    hold, links (never followed) and anything that is not a file or a folder
    (a pipe, a socket, a device) are reported and nothing is written.

    generate also writes setup.sha256 beside the manifest (in DIR, or beside
    FILE with -o FILE; not with -o -): the SHA-256 of every file the manifest
    lists, one line each, "HEX  PATH" with "/" between folders and LF line
    ends, so that "sha256sum -c setup.sha256" in DIR verifies them.

OPTIONS
    --strict
        check: exit with 1 when there are warnings but no errors.
    --keep GLOB...
        generate: files matching a pattern get kind 0.
    --exclude GLOB...
        Leave matching files and folders out (generate), or do not expect
        them in the manifest (check).
    -o FILE, --output FILE
        generate: write FILE instead of DIR/setup.ini; "-" is standard output.
    --code-page N
        The ANSI code page of the machines that run the installer, in which
        setup.ini names its files: 1252 (Western, the default), 1250 (Central
        European) or 1251 (Cyrillic). setupini.exe on Windows uses the
        system's own unless this is given.
    -h, --help
        Show this text.

    GLOB: "*" is any run of characters within one name, "**" any run across
    folders, "?" one character; case is ignored; "/" and "\" both separate
    folders. A pattern without a separator matches the file name in every
    folder: "*.ini". An option taking GLOB... takes the arguments up to the
    next option, so put DIR before it or write --keep=GLOB. Quote patterns
    so that the shell leaves them alone.

EXIT STATUS
    0   no errors (warnings allowed without --strict)
    1   warnings and no errors, with --strict
    2   errors, or setupini could not do its work (arguments, unreadable files)

EXAMPLES
    setupini generate dist --keep "*.ini" "conf/*"
    setupini check dist --strict
)";

struct Arguments {
  std::string command;
  std::optional<std::string> dir;
  std::vector<std::string> keep;
  std::vector<std::string> exclude;
  std::optional<std::string> output;
  std::optional<unsigned> codePage;  // --code-page; none: the system's ANSI code page on Windows, else 1252
  bool strict = false;
};

// The code page setup.ini's names are written in (see Arguments::codePage), set once from the arguments.
unsigned g_codePage = 0;

// A wrong command line: the text goes to standard error with a pointer to --help.
struct UsageError {
  // Not derived from std::exception, so main needs its own handler for it around Parse.
  std::string text;
};

// ---- Names: the manifest is single-byte text in the installer's ANSI code page --------------------------

#ifdef _WIN32
constexpr bool kCaseSensitiveNames = false;

UINT CodePage() { return g_codePage ? g_codePage : CP_ACP; }

// Arguments arrive in the ANSI code page; std::filesystem would read narrow text as UTF-8.
fs::path PathFromArgument(const std::string& text) {
  // An empty text must leave here: the conversion below treats a length of zero as a failure.
  if (text.empty()) return fs::path();
  // The first call only measures. The length is passed explicitly, so neither n nor the result
  // includes a terminating NUL.
  const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
  return fs::path(wide);
}

// A manifest path (in the manifest's code page) as a path of this system.
fs::path PathFromManifest(const std::string& text) {
  if (text.empty()) return fs::path();
  const int n = MultiByteToWideChar(CodePage(), 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CodePage(), 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
  return fs::path(wide);
}

// The name as the installer would read it from setup.ini; nullopt when the code page has no character
// for part of it.
std::optional<std::string> ManifestName(const fs::path& name, std::string* why) {
  const std::wstring& wide = name.native();
  if (wide.empty()) return std::string();
  BOOL lossy = FALSE;
  const int n = WideCharToMultiByte(CodePage(), WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                                    nullptr, 0, nullptr, &lossy);
  std::string text(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CodePage(), WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), &text[0], n,
                      nullptr, &lossy);
  if (lossy) {
    *why = "the code page of setup.ini has no character for part of this name, so setup.ini cannot name it";
    return std::nullopt;
  }
  return text;
}

// For messages only. A name the ANSI code page cannot hold still has to be reported, so it falls
// back to UTF-8 instead of failing.
std::string Shown(const fs::path& path) {
  std::string why;
  return ManifestName(path, &why).value_or(path.u8string());
}
#else
constexpr bool kCaseSensitiveNames = true;

unsigned CodePage() { return g_codePage ? g_codePage : core::kDefaultCodePage; }

fs::path PathFromArgument(const std::string& text) { return fs::path(text); }

fs::path PathFromManifest(const std::string& text) { return fs::path(core::ToUtf8(text, CodePage())); }

// Names here are UTF-8; setup.ini holds them in the code page the installer reads it in.
std::optional<std::string> ManifestName(const fs::path& name, std::string* why) {
  const std::string text = name.string();
  if (text.find('\\') != std::string::npos) {
    *why = "backslash in a name: in setup.ini it would separate folders";
    return std::nullopt;
  }
  std::optional<std::string> written = core::FromUtf8(text, CodePage());
  if (!written) {
    *why = "code page " + std::to_string(CodePage()) +
           " has no character for part of this name, so setup.ini cannot name it (see --code-page)";
  }
  return written;
}

std::string Shown(const fs::path& path) { return path.string(); }
#endif

// A report about the manifest (whose names are in its code page) as this system's terminal shows text.
std::string Printed(const std::string& report) {
#ifdef _WIN32
  return report;
#else
  return core::ToUtf8(report, CodePage());
#endif
}

// A manifest path below dir, as a path of this system.
fs::path EntryPath(const fs::path& dir, std::string manifestPath) {
#ifndef _WIN32
  std::replace(manifestPath.begin(), manifestPath.end(), '\\', '/');
#endif
  return dir / PathFromManifest(manifestPath);
}

// ---- The distribution folder --------------------------------------------------------------------------------

struct Listing {
  // Paths are relative to the listed root and joined with backslashes; folders have size 0 and the
  // last member true.
  std::vector<core::DistributionEntry> entries;
  std::vector<core::NameProblem> problems;  // entries left out of the listing; path as shown to the user
};

// Every file and folder below root, with manifest paths. I/O faults throw fs::filesystem_error.
Listing ListFolder(const fs::path& root) {
  Listing listing;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path relative = it->path().lexically_relative(root);
    std::string path, why;
    bool named = true;
    for (const auto& part : relative) {
      const auto name = ManifestName(part, &why);
      if (!name) {
        named = false;
        break;
      }
      path += (path.empty() ? "" : "\\") + *name;
    }
    if (!named) {
      listing.problems.push_back({Shown(it->path()), why});
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (it->is_symlink()) {
      // Not followed: a link back up the tree would never end, and one to a file outside the folder would
      // list that file's bytes as the distribution's.
      listing.problems.push_back({Shown(it->path()), it->is_directory()      ? "link to a folder, not followed"
                                                     : it->is_regular_file() ? "link to a file, not followed"
                                                                             : "link to nothing, not followed"});
      continue;
    }
    if (it->is_directory()) {
      listing.entries.push_back({path, 0, true});
    } else if (it->is_regular_file()) {
      listing.entries.push_back({path, it->file_size(), false});
    } else {
      // A pipe would hang whoever reads it; none of these can be installed.
      listing.problems.push_back({Shown(it->path()), "not a file or a folder (a pipe, a socket or a device)"});
    }
  }
  return listing;
}

// An empty file gives an empty string and an unreadable one nullopt, so callers must test the
// optional and not the text.
std::optional<std::string> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // The extra parentheses keep this from being parsed as a function declaration.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// The file's SHA-256 in hex, read in pieces (payload files can be large); "" when it cannot be read.
std::string FileDigest(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  core::Sha256 sha;
  std::vector<char> buffer(1 << 16);
  // The last read usually comes up short and sets the fail state, yet gcount still holds its
  // bytes, so Update comes before the loop tests the stream. With 70000 bytes the reads give 65536
  // and then 4464. An empty file goes round once with 0 bytes and still gets a digest, so "" is
  // left to mean failure.
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    sha.Update(buffer.data(), static_cast<std::size_t>(in.gcount()));
  }
  // Tests bad and not fail, because reaching the end of the file sets the fail state as well.
  if (in.bad()) return "";
  return core::ToHex(sha.Final());
}

bool WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closed before the test so that buffered bytes are flushed and a full disk shows up in fail().
  // A failed open also ends there, as write and close do not clear the state.
  out.close();
  return !out.fail();
}

// ---- Commands ------------------------------------------------------------------------------------------------

int Fail(const std::string& text) {
  std::cout.flush();  // what was reported before the failure comes first, also through one pipe
  std::cerr << "setupini: error: " << text << "\n";
  return 2;
}

Arguments Parse(int argc, char** argv) {
  Arguments args;
  if (argc < 2) throw UsageError{"no command"};
  args.command = argv[1];
  if (args.command == "-h" || args.command == "--help") return args;
  if (args.command != "check" && args.command != "generate") throw UsageError{"unknown command '" + args.command + "'"};

  std::vector<std::string>* list = nullptr;  // the GLOB... list being filled
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool option = arg.size() > 1 && arg[0] == '-';
    if (!option && list) {
      list->push_back(arg);
      continue;
    }
    list = nullptr;
    auto pattern = [&](const std::string& name, std::vector<std::string>& into) {
      if (arg == name) {
        list = &into;
        return true;
      }
      if (arg.compare(0, name.size() + 1, name + "=") == 0) {
        into.push_back(arg.substr(name.size() + 1));
        return true;
      }
      return false;
    };
    if (arg == "-h" || arg == "--help") {
      args.command = "--help";
      return args;
    } else if (pattern("--exclude", args.exclude)) {
    } else if (args.command == "generate" && pattern("--keep", args.keep)) {
    } else if (args.command == "check" && arg == "--strict") {
      args.strict = true;
    } else if (arg == "--code-page" || arg.compare(0, 12, "--code-page=") == 0) {
      std::string value;
      if (arg == "--code-page") {
        if (++i == argc) throw UsageError{arg + " needs a number"};
        value = argv[i];
      } else {
        value = arg.substr(12);
      }
      const unsigned number = value.find_first_not_of("0123456789") == std::string::npos && !value.empty() &&
                                      value.size() < 6
                                  ? static_cast<unsigned>(std::stoul(value))
                                  : 0;
      if (!core::IsKnownCodePage(number)) throw UsageError{"unknown code page '" + value + "' (1250, 1251 or 1252)"};
      args.codePage = number;
    } else if (args.command == "generate" && (arg == "-o" || arg == "--output")) {
      if (++i == argc) throw UsageError{arg + " needs a file name"};
      args.output = argv[i];
    } else if (option) {
      throw UsageError{"unknown option '" + arg + "' for " + args.command};
    } else if (!args.dir) {
      args.dir = arg;
    } else {
      throw UsageError{"unexpected argument '" + arg + "'"};
    }
  }
  if (args.command == "generate" && !args.dir) throw UsageError{"generate needs the distribution folder DIR"};
  return args;
}

// Lists the folder; names that cannot go into a manifest are reported with the given severity.
std::optional<Listing> ListOrReport(const fs::path& dir, const char* severity) {
  // Outside the try below: a fault while asking about dir itself, other than its absence, throws
  // and is reported by main. On nullopt the error has already been printed, and callers just
  // return 2.
  if (!fs::is_directory(dir)) {
    Fail(Shown(dir) + " is not a folder");
    return std::nullopt;
  }
  try {
    Listing listing = ListFolder(dir);
    for (const auto& problem : listing.problems) {
      std::cout << problem.path << ": " << severity << ": " << problem.reason << "\n";
    }
    return listing;
  } catch (const fs::filesystem_error& e) {
    Fail(std::string("cannot read the folder: ") + e.what());
    return std::nullopt;
  }
}

int Check(const Arguments& args) {
  const fs::path dir = args.dir ? PathFromArgument(*args.dir) : fs::path(".");
  const fs::path manifest = dir / "setup.ini";
  const std::string name = args.dir ? Shown(manifest) : std::string("setup.ini");
  const auto bytes = ReadBytes(manifest);
  if (!bytes) return Fail("cannot read " + name + (fs::exists(manifest) ? "" : ": no such file"));
  const auto listing = ListOrReport(dir, "warning");
  if (!listing) return 2;

  const core::CheckResult result =
      core::CheckManifest(*bytes, listing->entries, core::CheckOptions{args.exclude, kCaseSensitiveNames});
  for (const auto& d : result.diagnostics) std::cout << Printed(core::FormatDiagnostic(name, d)) << "\n";
  core::CheckSummary summary = result.summary;
  summary.warnings += listing->problems.size();

  // The checksums, when the distribution carries them: every listed file must be there unchanged, and
  // every file the manifest may name must be listed.
  const fs::path sums = dir / "setup.sha256";
  if (fs::exists(sums)) {
    const std::string sumsName = args.dir ? Shown(sums) : std::string("setup.sha256");
    const auto text = ReadBytes(sums);
    if (!text) return Fail("cannot read " + sumsName);
    const auto found =
        core::CheckChecksums(core::ChecksumFile::Parse(*text), core::PayloadOf(listing->entries, args.exclude),
                             [&](const std::string& path) { return FileDigest(EntryPath(dir, path)); });
    for (const auto& d : found) std::cout << Printed(core::FormatDiagnostic(sumsName, d)) << "\n";
    summary.errors += found.size();
  }
  std::cout << core::FormatSummary(name, summary) << "\n";
  return core::ExitStatus(summary, args.strict);
}

int Generate(const Arguments& args) {
  const fs::path dir = PathFromArgument(*args.dir);
  const auto listing = ListOrReport(dir, "error");
  if (!listing) return 2;
  if (!listing->problems.empty()) return Fail("nothing written: the names above cannot be listed in setup.ini");

  const core::GeneratedManifest manifest =
      core::GenerateManifest(listing->entries, core::GenerateOptions{args.keep, args.exclude});
  for (const auto& problem : manifest.problems) {
    std::cout << Shown(EntryPath(dir, problem.path)) << ": error: " << problem.reason << "\n";
  }
  if (!manifest.problems.empty()) return Fail("nothing written: the names above cannot be listed in setup.ini");

  const bool toStdout = args.output && *args.output == "-";
  const fs::path target = args.output ? PathFromArgument(*args.output) : dir / "setup.ini";
  if (toStdout) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);  // CR LF must reach the file as it is, not as CR CR LF
#endif
    std::fwrite(manifest.text.data(), 1, manifest.text.size(), stdout);
    std::fflush(stdout);
  } else if (!WriteBytes(target, manifest.text)) {
    return Fail("cannot write " + Shown(target));
  } else {
    // setup.sha256 goes beside the manifest: the installer looks for both next to setup.exe.
    std::vector<core::ChecksumItem> items;
    for (const auto& entry : core::PayloadOf(listing->entries, args.exclude)) {
      if (entry.isDirectory) continue;
      const std::string digest = FileDigest(EntryPath(dir, entry.path));
      if (digest.empty()) return Fail("cannot read " + Shown(EntryPath(dir, entry.path)));
      items.push_back({entry.path, digest});
    }
    const fs::path sums = target.parent_path() / "setup.sha256";
    if (!WriteBytes(sums, core::WriteChecksumFile(items))) return Fail("cannot write " + Shown(sums));
  }

  // What was written is read back by the checker, so the summary is the one "check" would print.
  const core::CheckResult result =
      core::CheckManifest(manifest.text, listing->entries, core::CheckOptions{args.exclude, kCaseSensitiveNames});
  std::ostream& report = toStdout ? std::cerr : std::cout;
  for (const auto& d : result.diagnostics) report << Printed(core::FormatDiagnostic(Shown(target), d)) << "\n";
  report << core::FormatSummary(toStdout ? std::string("setup.ini") : Shown(target), result.summary) << " ("
         << manifest.keptFiles << " kept on Update)\n";
  return core::ExitStatus(result.summary, false);
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  try {
    args = Parse(argc, argv);
  } catch (const UsageError& e) {
    return Fail(e.text + " (see setupini --help)");
  }
  if (args.command == "--help" || args.command == "-h") {
    std::cout << kUsage;
    return 0;
  }
  g_codePage = args.codePage.value_or(0);
  try {
    return args.command == "check" ? Check(args) : Generate(args);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
}
