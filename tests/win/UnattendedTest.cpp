// A run with nobody at the machine: its exit code, what it reports instead of boxes, tasks only when clean.
#include "run/Unattended.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/SetupCodes.h"
#include "tests/e2e/Driver.h"
#include "tests/win/RunTestSupport.h"
#include "tests/win/ShellTestSupport.h"
#include "utils/Processes.h"

using run::kSetupErrorsWarning;
using run::RunUnattended;
using run::UnattendedJob;
using utils::SysErrorText;

namespace {


// Runs RunUnattended over a table of small distributions, with fresh source and target folders for
// each case. A case writes setup.ini and the program, collects the reports through the callback,
// then compares the exit code and the reports with its row. The start record beside the copied
// program tells whether the run-program task was carried out.
TEST(RunUnattended, ExitCodesReportsAndTasks) {
  const auto marker = e2e::ReadFile(e2e::ModuleDirectory() + "tw_marker.exe");
  ASSERT_TRUE(marker.has_value()) << "stand-in program not built";
  const std::string warning = kSetupErrorsWarning;
  const struct {
    const char* name;
    // A null pointer leaves setup.ini out altogether, which a run reports differently from a count
    // it cannot read.
    const char* manifest;  // nullptr: none
    bool withProgram;      // tarnwick.exe in the distribution, so that the task can start it
    // With a count of 2 and one entry present, the run ends with kExitFailure and the warning,
    // although tarnwick.exe itself is in the source.
    int code;
    std::vector<std::string> reports;
    bool started;
  } cases[] = {
      {"clean", "1\r\n1 tarnwick.exe\r\n", true, core::kExitOk, {}, true},
      {"a copy fails: no tasks", "2\r\n1 tarnwick.exe\r\n1 missing.dat\r\n", true, core::kExitFailure, {warning}, false},
      {"cut short: no tasks", "2\r\n1 tarnwick.exe\r\n", true, core::kExitFailure, {warning}, false},
      {"no manifest", nullptr, true, core::kExitFailure, {"File not found"}, false},
      {"bad count", "three\r\n1 tarnwick.exe\r\n", true, core::kExitFailure, {"Invalid numeric input"}, false},
      {"the task fails", "0\r\n", false, core::kExitFailure, {"Error : " + SysErrorText(ERROR_FILE_NOT_FOUND)}, false},
  };
  for (const auto& c : cases) {
    e2e::TempDir source, target;
    if (c.manifest) {
      ASSERT_TRUE(e2e::WriteFile(source.Join("setup.ini"), c.manifest));
    }
    if (c.withProgram) {
      ASSERT_TRUE(e2e::WriteFile(source.Join("tarnwick.exe"), *marker));
    }
    UnattendedJob job;
    job.sourceDir = source.Path() + "\\";
    job.destination = target.Path();
    job.tasks = core::kTaskRunProgram;
    testsupport::RecordingSink sink;
    std::vector<std::string> reports;

    EXPECT_EQ(RunUnattended(job, sink, [&](const std::string& m) { reports.push_back(m); }), c.code) << c.name;
    EXPECT_EQ(reports, c.reports) << c.name;
    const std::string program = target.Join("tarnwick.exe");
    if (c.started) {
      // The program runs on its own after RunUnattended returns, so its record may appear a little
      // later.
      EXPECT_TRUE(e2e::WaitUntil([&] { return testsupport::ReadStartRecord(program).has_value(); })) << c.name;
      EXPECT_EQ(sink.log.back(), "Done") << c.name;
      // Windows refuses to delete the file of a running program, so removal is retried for up to
      // five seconds.
      e2e::WaitUntil([&] { return e2e::RemoveTree(target.Path()); }, 5000);
    } else {
      EXPECT_FALSE(testsupport::ReadStartRecord(program).has_value()) << c.name << ": tasks after a failed run";
    }
  }
}

}  // namespace
