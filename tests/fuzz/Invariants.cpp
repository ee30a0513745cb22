// The promises each parser of outside input keeps on any input: the parser's answer checked against plain
// models of its rules, and against its own answer to what it accepted, written out again.
#include "tests/fuzz/Invariants.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "core/Checksums.h"
#include "core/Destination.h"
#include "core/Distribution.h"
#include "core/SetupSwitches.h"

namespace fuzz {

namespace {

// Turns one input into the first broken promise, as a sentence, or into an empty string when none
// broke. ChecksumFileBreaks, CommandLineBreaks and DestinationBreaks parse the input, test the
// answer with small helpers that restate the rules, then give accepted values back to the parser
// and compare. The path rules stand apart in AcceptedChecksumPathFault and
// AcceptedDestinationFault, which take plain text and call no parser. The checks return at the
// first fault, so later ones lean on what earlier ones settled. Require turns a non-empty answer
// into an abort.
std::vector<std::string> SplitAt(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// A name the system reads as "." or "..": dots, then perhaps blanks, which it drops.
bool DotsOnly(std::string name) {
  while (!name.empty() && name.back() == ' ') name.pop_back();
  // A name of blanks alone is empty by now and does not count; "..." does, and so does ".. " with
  // its blank.
  return !name.empty() && name.find_first_not_of('.') == std::string::npos;
}

bool HasControl(const std::string& text) {
  // Without the cast, a signed char would make bytes from 128 up negative, and each would pass for
  // a control character.
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
}

std::string Trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  // For two blanks and "ab", first is 2 and the last kept character is at 3, so the length is 3 -
  // 2 + 1 = 2. Line ends are not trimmed, only blanks and tabs.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string Upper(std::string text) {
  for (char& c : text) {
    // Changes ASCII letters alone, whatever the locale; other bytes stay as they are.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// Escapes nothing, so the text must hold no quote; CommandLineBreaks tests that before it calls
// this.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// ---- setup.sha256

bool IsLowerHex(const std::string& digest) {
  return digest.size() == 64 && std::all_of(digest.begin(), digest.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// Only the accepted entries are written, so the second parse must be free of problems even when
// the first file had some.
std::string ChecksumRoundTripFault(const core::ChecksumFile& file) {
  std::vector<core::ChecksumItem> items;
  for (const auto& entry : file.Entries()) items.push_back({entry.path, entry.digest});
  const core::ChecksumFile again = core::ChecksumFile::Parse(core::WriteChecksumFile(items));
  if (again.Malformed()) return "what it accepted, written out, is malformed on line " + std::to_string(again.ErrorLine());
  // Written sorted by path with "/" between names.
  std::vector<std::pair<std::string, std::string>> expected, got;
  for (const auto& entry : file.Entries()) {
    std::string slashed = entry.path;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    // The first half is the sort key, the second is what gets compared. The key needs "/" because
    // it sorts before letters while "\" sorts after the capitals: a/b comes before aB, but a\b
    // would come after it.
    expected.emplace_back(slashed, entry.path + " " + entry.digest);
  }
  std::sort(expected.begin(), expected.end());
  // These stay in the order read, without a sort, so the comparison also proves that the file was
  // written in sorted order.
  for (const auto& entry : again.Entries()) got.emplace_back(std::string(), entry.path + " " + entry.digest);
  // The loop below indexes both lists with one counter and needs them equally long.
  if (got.size() != expected.size()) return "what it accepted, written out, reads back another number of entries";
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (got[i].second != expected[i].second) return "written out and read back, \"" + expected[i].second + "\" changed";
  }
  return "";
}

// ---- The command line

bool SameSwitches(const core::SetupSwitches& a, const core::SetupSwitches& b, bool pathsInAnyCase) {
  // Two absent paths are the same and an absent one differs from any present one; only then are
  // the texts read.
  const auto samePath = [pathsInAnyCase](const std::optional<std::string>& x, const std::optional<std::string>& y) {
    if (!x || !y) return !x && !y;
    return pathsInAnyCase ? Upper(*x) == Upper(*y) : *x == *y;
  };
  return a.presence == b.presence && a.update == b.update && a.uninstall == b.uninstall && a.allUsers == b.allUsers &&
         a.help == b.help && samePath(a.dir, b.dir) && samePath(a.log, b.log) && a.tasks == b.tasks;
}

// The command line a person would write for these switches.
std::vector<std::string> Written(const core::SetupSwitches& s) {
  // A presence other than these two writes no switch, so it has to be what the parser assumes by
  // itself to survive the round trip.
  std::vector<std::string> args;
  if (s.presence == core::Presence::VerySilent) args.push_back("/VERYSILENT");
  if (s.presence == core::Presence::Silent) args.push_back("/SILENT");
  if (s.update) args.push_back("/UPDATE");
  if (s.uninstall) args.push_back("/UNINSTALL");
  if (s.allUsers) args.push_back("/ALLUSERS");
  if (s.help) args.push_back("/HELP");
  if (s.dir) args.push_back("/DIR=" + *s.dir);
  if (s.log) args.push_back("/LOG=" + *s.log);
  // Tasks that are present but hold no bit still write "/TASKS=", which keeps an empty choice
  // apart from no choice. The desktop icon and run program bits together give
  // "/TASKS=desktopicon,runprogram". A bit outside the table is not written and would show as a
  // difference on reading back.
  if (s.tasks) {
    std::string list;
    const std::pair<unsigned, const char*> names[] = {
        {core::kTaskDesktopIcon, "desktopicon"}, {core::kTaskProgramGroup, "programgroup"}, {core::kTaskRunProgram, "runprogram"}};
    for (const auto& [bit, name] : names) {
      if (*s.tasks & bit) list += (list.empty() ? "" : ",") + std::string(name);
    }
    args.push_back("/TASKS=" + list);
  }
  return args;
}

// ---- The destination

// The root's names of a full path: the drive ("C:") or the server and the share; false when it has none.
bool RootNames(const std::string& path, std::vector<std::string>* names, std::string* rest) {
  const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (path.size() >= 3 && isLetter(path[0]) && path[1] == ':' && path[2] == '\\') {
    *names = {path.substr(0, 2)};
    *rest = path.substr(3);
    return true;
  }
  if (path.compare(0, 2, "\\\\") != 0) return false;
  const std::vector<std::string> parts = SplitAt(path.substr(2), '\\');
  if (parts.size() < 3) return false;  // server, share and what follows the share's backslash
  *names = {parts[0], parts[1]};
  *rest = path.substr(2 + parts[0].size() + 1 + parts[1].size() + 1);
  return true;
}

}  // namespace

std::string AcceptedChecksumPathFault(const std::string& path) {
  // Comes first because path[0] is read below.
  if (path.empty()) return "an empty path";
  if (path.find('/') != std::string::npos) return "a slash left in \"" + path + "\"";
  if (path[0] == '\\') return "\"" + path + "\" starts with a separator";
  if (path.find(':') != std::string::npos) return "a colon in \"" + path + "\"";
  if (HasControl(path)) return "a control character in the path";
  for (const std::string& name : SplitAt(path, '\\')) {
    if (name.empty()) return "an empty name in \"" + path + "\"";
    if (DotsOnly(name)) return "a dot folder \"" + name + "\" in \"" + path + "\"";
  }
  return "";
}

std::string ChecksumFileBreaks(const std::string& text) {
  const core::ChecksumFile file = core::ChecksumFile::Parse(text);
  // A last line without a newline still counts: "a\nb" has one newline and two lines, "a\n" has
  // one of each.
  const std::size_t lines =
      text.empty() ? 0 : static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + (text.back() != '\n');
  if (file.Entries().size() + file.Problems().size() != lines) {
    return std::to_string(lines) + " lines gave " + std::to_string(file.Entries().size()) + " entries and " +
           std::to_string(file.Problems().size()) + " problems";
  }
  std::set<int> numbers;
  int last = 0;
  for (const auto& entry : file.Entries()) {
    // Starting from 0, this asks for line numbers that begin at 1 or later, rise strictly and stay
    // within the text, so no line gives two entries.
    if (entry.line <= last || entry.line > static_cast<int>(lines)) return "entry line numbers out of order";
    last = entry.line;
    numbers.insert(entry.line);
    if (!IsLowerHex(entry.digest)) return "digest \"" + entry.digest + "\" is not 64 lower-case hex digits";
    const std::string fault = AcceptedChecksumPathFault(entry.path);
    if (!fault.empty()) return "accepted on line " + std::to_string(entry.line) + ": " + fault;
    // Found as Windows opens files: either separator, any case.
    std::string slashed = entry.path;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    // Compares addresses, not contents: Find must return this very entry, so an earlier entry with
    // the same path in another case would fail here too.
    if (file.Find(entry.path) != &entry || file.Find(slashed) != &entry || file.Find(Upper(entry.path)) != &entry) {
      return "\"" + entry.path + "\" is not found as itself, with slashes or in upper case";
    }
  }
  last = 0;
  for (const auto& problem : file.Problems()) {
    if (problem.line <= last || problem.line > static_cast<int>(lines)) return "problem line numbers out of order";
    last = problem.line;
    // The numbers are distinct and within the text, and their count equals the lines, so once this
    // holds for each problem no line is left out.
    if (!numbers.insert(problem.line).second) return "line " + std::to_string(problem.line) + " is both";
    if (problem.message.empty()) return "a problem without a message";
  }
  // Problems()[0] is reached only when Malformed() agrees with the list, which is then not empty.
  if (file.Malformed() != !file.Problems().empty() || file.ErrorLine() != (file.Malformed() ? file.Problems()[0].line : 0)) {
    return "the file's error is not its first problem";
  }
  std::set<std::string> folded;
  for (const auto& entry : file.Entries()) {
    if (!folded.insert(core::FoldCase(entry.path)).second) return "\"" + entry.path + "\" listed twice";
  }
  return ChecksumRoundTripFault(file);
}

std::string CommandLineBreaks(const std::string& line) {
  const std::vector<std::string> args = core::SplitCommandLine(line);
  // The split leaves the program's name out of its answer, so the rebuilt line needs one in front;
  // otherwise the first argument would be taken for it.
  std::string requoted = "\"setup.exe\"";
  for (const std::string& arg : args) {
    if (arg.find('"') != std::string::npos) return "an argument holds a quote: " + arg;
    requoted += " " + Quoted(arg);
  }
  if (core::SplitCommandLine(requoted) != args) return "the arguments, each quoted, split otherwise";

  const core::SwitchParse parse = core::ParseSwitches(args);
  if (HasControl(parse.error)) return "the fault's text holds a control character";
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  const core::SwitchParse backwards = core::ParseSwitches(reversed);
  // Compares only whether there is a fault, not its text: with two faults on the line, the one
  // reported may change with the order.
  if (backwards.error.empty() != parse.error.empty()) return "a fault depends on the order: " + parse.error + backwards.error;
  // A refusal is a valid answer, and the switches mean nothing after one.
  if (!parse.error.empty()) return "";

  const core::SetupSwitches& s = parse.switches;
  for (const auto* value : {&s.dir, &s.log}) {
    if (*value && (value->value().empty() || Trim(value->value()) != value->value())) {
      return "a value with blanks around it or none: \"" + value->value() + "\"";
    }
  }
  if (s.uninstall && (s.update || s.tasks)) return "/UNINSTALL accepted with /UPDATE or /TASKS";
  // Here paths may differ in ASCII case; the comparison with the written form below is exact.
  if (!SameSwitches(backwards.switches, s, true)) return "the switches depend on their order";
  const core::SwitchParse written = core::ParseSwitches(Written(s));
  if (!written.error.empty()) return "the switches, written out, are refused: " + written.error;
  if (!SameSwitches(written.switches, s, false)) return "the switches, written out, read back otherwise";
  return "";
}

std::string AcceptedDestinationFault(const std::string& path) {
  if (path.empty() || path.back() != '\\') return "\"" + path + "\" does not end with a backslash";
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    if (static_cast<unsigned char>(c) < 32) return "a control character in the path";
    if (c == '/' || c == '"' || c == '*' || c == '?' || c == '<' || c == '>' || c == '|' || (c == ':' && i != 1)) {
      return "'" + std::string(1, c) + "' in \"" + path + "\"";
    }
  }
  std::vector<std::string> root;
  std::string rest;
  if (!RootNames(path, &root, &rest)) return "\"" + path + "\" is not a full path";
  if (root.size() == 2) {
    // "\\.\" and "\\?\" are the system's device and raw namespaces, not servers.
    if (root[0].empty() || root[1].empty() || root[0] == "." || root[0] == "?") return "no server and share in \"" + path + "\"";
    if (DotsOnly(root[0]) || DotsOnly(root[1])) return "a server or share of dots in \"" + path + "\"";
  }
  const std::vector<std::string> names = SplitAt(rest, '\\');
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    if (names[i].empty()) return "an empty name in \"" + path + "\"";
    if (DotsOnly(names[i])) return "a dot folder \"" + names[i] + "\" in \"" + path + "\"";
  }
  return "";
}

std::string DestinationBreaks(const std::string& typed) {
  using core::RunMode;
  const auto check = [](const std::string& text, std::size_t maxLength = core::kMaxFilePath,
                        RunMode mode = RunMode::Install) { return core::CheckDestination(text, maxLength, mode); };
  const core::DestinationCheck d = check(typed);
  const core::DestinationCheck padded = check(" \t" + typed + "\t ");
  if (!d.Ok()) {
    if (d.Fault() == core::DestinationFault::None) return "refused without a fault";
    // The refused text must come back trimmed but otherwise untouched.
    if (d.Typed() != Trim(typed)) return "the refused text \"" + Trim(typed) + "\" became \"" + d.Typed() + "\"";
    if (padded.Ok() || padded.Fault() != d.Fault()) return "blanks around a refused text change the verdict";
    return "";
  }
  const std::string& path = d.Value().Path();
  const std::string fault = AcceptedDestinationFault(path);
  if (!fault.empty()) return "accepted \"" + typed + "\": " + fault;
  const core::DestinationCheck again = check(path);
  if (!again.Ok() || again.Value().Path() != path) return "\"" + path + "\" does not read back as itself";
  if (!padded.Ok() || padded.Value().Path() != path) return "blanks around \"" + typed + "\" change it";
  std::vector<std::string> root;
  std::string rest;
  // The result needs no test, because AcceptedDestinationFault has already refused a path without
  // a root.
  RootNames(path, &root, &rest);
  const bool isRoot = rest.empty();
  // Without its backslash, a last name that ends with a blank would lose it to the trimming.
  const char beforeBackslash = path.size() >= 2 ? path[path.size() - 2] : '\\';
  if (!isRoot && beforeBackslash != ' ' && beforeBackslash != '\t') {
    const core::DestinationCheck bare = check(path.substr(0, path.size() - 1));
    if (!bare.Ok() || bare.Value().Path() != path) return "\"" + path + "\" without its backslash reads otherwise";
  }
  // An uninstall must refuse exactly the roots, so its verdict being equal to isRoot is the fault.
  if (d.Value().IsRoot() != isRoot || check(typed, core::kMaxFilePath, RunMode::Uninstall).Ok() == isRoot) {
    return "\"" + path + "\" is taken for a root, or not, wrongly";
  }
  if (!check(typed, path.size()).Ok() || check(typed, path.size() - 1).Ok()) return "the length limit is off by one";
  return "";
}

void Require(const std::string& broken, const char* target) {
  if (broken.empty()) return;
  std::fprintf(stderr, "%s: %s\n", target, broken.c_str());
  std::abort();
}

}  // namespace fuzz
