// The main window: product introduction, destination path, Install / Update / Exit, the log and the bar.
#include "ui/win01.h"

#include <utility>

#include "core/PathText.h"
#include "resources/resource.h"
#include "run/SetupLock.h"
#include "toolkit/Application.h"
#include "toolkit/Registry.h"
#include "ui/win03.h"

using run::InstallRun;
using run::kAnotherSetupRunning;
using run::kEmptyDestinationMessage;
using run::kRelativeDestinationMessage;
using run::kSetupErrorsWarning;
using run::SetupLock;
using run::SetupMode;
using run::SinkPair;

TForm1* Form1 = nullptr;

namespace {

// How often a run looks at its messages, in milliseconds.
constexpr DWORD kLookIntervalMs = 30;

const char kDefaultDestination[] = "C:\\Program Files\\Tarnwick";
const char kLastRunKey[] = "\\Software\\Velmor\\Tarnwick";

const char* const kUtilityLines[15] = {
    "- Ping Monitor: watches your hosts and tells you when one stops answering",
    "- Trace Route: shows every hop between your computer and a remote host",
    "- Port Scanner: lists the open TCP ports of a computer on your network",
    "- Whois Lookup: finds who holds a domain name or a block of addresses",
    "- DNS Inspector: asks any name server for any kind of record",
    "- Network Neighbourhood: lists the computers and shares of your workgroup",
    "- Bandwidth Meter: measures what your connection really carries",
    "- Traffic Counter: counts the traffic of each protocol on each adapter",
    "- Subnet Calculator: splits address ranges into subnets and masks",
    "- Connection Viewer: shows which programs hold which connections open",
    "- Time Sync: sets your clock from a network time server",
    "- Wake on LAN: switches on remote computers with a magic packet",
    "- HTTP Checker: tests web servers and shows their response headers",
    "- Mail Checker: tests POP3 and SMTP servers with your account settings",
    "- Net Messenger: sends short notes to other computers on your network",
};

const char kIntroduction[] =
    "Tarnwick is a suite of fifteen small network utilities for administrators and for everyone who wants "
    "to know what their network is doing. It runs on Windows 7, 8, 10 and 11, needs no extra libraries "
    "and leaves your system settings alone.";

const char kTerms[] =
    "Tarnwick is shareware: you may try it free of charge for 30 days and pass this distribution on to "
    "others as long as it stays complete and unchanged. If you go on using it after the trial, please "
    "register your copy. The software is provided as is, without warranty of any kind; the maker is not "
    "liable for any damage arising from its use.";

// What screen readers call the log and the bar.
const char kLogName[] = "Setup log";
const char kBarName[] = "Setup progress";

const char kMaker[] = "Tarnwick is made by Velmor. Copyright (C) Velmor. All rights reserved.";

}  // namespace

std::string DefaultDestination() {
  tk::RegistryReader registry;
  if (registry.OpenKeyReadOnly(HKEY_CURRENT_USER, kLastRunKey)) {
    return core::DirectoryPart(registry.ReadString("LastRunPath"));
  }
  return kDefaultDestination;
}

TForm1::TForm1() {
  Args form;
  form.caption = "Tarnwick Setup";
  form.bounds = tk::Bounds{0, 28, 808, 580};
  // Minimise only and no system menu: the window is left through Exit or at the end of a clean run.
  form.style = WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | WS_MINIMIZEBOX;
  form.icon = ::LoadIconA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_SETUP));
  CreateForm(form);

  // Fills the client area above the bottom panel, behind every label.
  Gradient1.Create(*this, tk::Bounds{0, 0, 800, 504});
  Gradient1.SetAlign(tk::GraphicControl::Align::Client);
  Gradient1.SetColor(core::clBlue);
  Gradient1.SetColor2(core::clNavy);
  Gradient1.SetSteps(16);
  Gradient1.SetStyle(gsVertical);

  tk::Font::Spec titleFont;
  titleFont.name = "Arial";
  titleFont.height = -32;
  titleFont.bold = true;
  titleFont.charset = RUSSIAN_CHARSET;
  tk::Label::Args title;
  title.parent = this;
  title.bounds = tk::Bounds{24, 16, 0, 0};
  title.caption = "Tarnwick";
  title.color = core::clWhite;
  title.font = &titleFont;
  RxLabel1.Create(title, tk::ShadowLabel::ShadowArgs{core::clGray, 3});

  tk::Label::Args heading;
  heading.parent = this;
  heading.bounds = tk::Bounds{24, 128, 0, 0};
  heading.caption = "The suite holds these utilities:";
  heading.color = core::clAqua;
  heading.bold = true;
  Label1.Create(heading);

  for (std::size_t i = 0; i < UtilityLabels.size(); ++i) {
    tk::Label::Args line;
    line.parent = this;
    line.bounds = tk::Bounds{32, 144 + 16 * static_cast<int>(i), 0, 0};
    line.caption = kUtilityLines[i];
    line.color = core::clAqua;
    UtilityLabels[i].Create(line);
  }

  tk::Label::Args paragraph;
  paragraph.parent = this;
  paragraph.color = core::clWhite;
  paragraph.wordWrap = true;
  paragraph.fixedSize = true;
  paragraph.bounds = tk::Bounds{24, 80, 745, 41};
  paragraph.caption = kIntroduction;
  Label18.Create(paragraph);
  paragraph.bounds = tk::Bounds{24, 408, 745, 57};
  paragraph.caption = kTerms;
  Label19.Create(paragraph);

  tk::Label::Args maker;
  maker.parent = this;
  maker.bounds = tk::Bounds{24, 464, 0, 0};
  maker.caption = kMaker;
  maker.color = core::clAqua;
  Label20.Create(maker);

  Image1.Create(tk::Image::Args{this, 496, 184, IDB_MAIN_PICTURE});

  // The panel comes first in the tab order, and within it Install, Update, the destination, Exit.
  Panel1.Create(tk::Panel::Args{Handle(), tk::Bounds{0, 0, 800, 49}, core::clNavy, FontHandle()});
  Panel1.align = tk::GraphicControl::Align::Bottom;
  AddAligned(&Panel1);

  InstallBtn.Create(tk::Button::Args{Panel1.Handle(), tk::Bounds{332, 14, 97, 27}, "&Install", IDB_GLYPH_INSTALL});
  InstallBtn.onClick = [this] { InstallBtnClick(); };
  UpGradeBtn.Create(tk::Button::Args{Panel1.Handle(), tk::Bounds{444, 14, 97, 27}, "&Update", IDB_GLYPH_UPDATE});
  UpGradeBtn.onClick = [this] { UpGradeBtnClick(); };
  // The label window comes right before the field: that is where the accessibility layer looks for a name.
  Label17.Create(tk::StaticText::Args{Panel1.Handle(), tk::Bounds{16, 20, 0, 0}, "Destination Path :", core::clWhite});
  DirectoryEdit1.Create(tk::DirectoryEdit::Args{Panel1.Handle(), tk::Bounds{112, 16, 177, 20}, kDefaultDestination});
  ExitBtn.Create(tk::Button::Args{Panel1.Handle(), tk::Bounds{588, 14, 97, 27}, "&Exit", IDB_GLYPH_EXIT});
  ExitBtn.onClick = [this] { ExitBtnClick(); };

  LogLabel.Create(tk::StaticText::Args{Handle(), tk::Bounds{500, 215, 0, 0}, kLogName, core::clWhite, false});
  tk::Memo::Args log;
  log.parent = Handle();
  log.bounds = tk::Bounds{500, 215, 240, 101};
  log.color = core::clNavy;
  log.textColor = core::clAqua;
  log.visible = false;
  Memo1.Create(log);

  BarLabel.Create(tk::StaticText::Args{Handle(), tk::Bounds{500, 319, 0, 0}, kBarName, core::clWhite, false});
  tk::Control::Args bar;
  bar.parent = Handle();
  bar.bounds = tk::Bounds{500, 319, 239, 9};
  ProgressBar1.Create(bar);

  MakeRoomForCaptions();

  // Closing in the middle of a run would pull the window from under it.
  onCloseQuery = [this] { return !running_; };

  FormCreate();
}

void TForm1::FormCreate() { DirectoryEdit1.SetText(DefaultDestination()); }

void TForm1::InstallBtnClick() { DoSetup(SetupMode::Install); }

void TForm1::UpGradeBtnClick() { DoSetup(SetupMode::Update); }

void TForm1::ExitBtnClick() { Close(); }

namespace {

// Marks a run of the window as going on and gives the controls back however it ends: the window has no
// close box, so a run stopped by an error must not leave the user without a working button.
class RunningScope {
 public:
  RunningScope(bool& running, const std::function<void()>& begin, std::function<void()> end)
      : running_(running), end_(std::move(end)) {
    running_ = true;
    begin();
  }
  ~RunningScope() {
    end_();
    running_ = false;
  }
  RunningScope(const RunningScope&) = delete;
  RunningScope& operator=(const RunningScope&) = delete;

 private:
  bool& running_;
  std::function<void()> end_;
};

}  // namespace

bool TForm1::DoSetup(SetupMode mode) {
  // The run lets the window's messages through, and a click sent straight to a disabled button still
  // reaches its handler: a second run inside the first would clear the log and copy over the first.
  if (running_) return false;
  const std::string typed = core::TrimBlanks(DirectoryEdit1.Text());
  if (typed.empty()) {
    tk::Application().ShowMessage(kEmptyDestinationMessage);
    return false;
  }
  // A relative path would be taken from the current folder: the distribution itself.
  if (!core::IsAbsoluteDestination(typed)) {
    tk::Application().ShowMessage(kRelativeDestinationMessage);
    return false;
  }
  const SetupLock lock;
  if (!lock.Held()) {
    tk::Application().ShowMessage(kAnotherSetupRunning);
    return false;
  }

  bool clean = false;
  {
    RunningScope scope(running_, [this] { BeginRun(); }, [this] { EndRun(); });
    InstallRun run(sourceDir, typed, mode);
    // The field shows the destination as the run uses it, with its backslash, from now on.
    if (DirectoryEdit1.Text() != run.Destination()) DirectoryEdit1.SetText(run.Destination());
    if (runLog) {
      runLog->SetRun(run.Destination(), mode == SetupMode::Update ? "Update" : "Install");
      SinkPair both(*this, *runLog);
      clean = run.Execute(both);
    } else {
      clean = run.Execute(*this);
    }
  }
  if (!clean) {
    tk::Application().ShowMessage(kSetupErrorsWarning);
    Memo1.SetFocus();
    return false;
  }
  Form3->FinishSetup(mode, DirectoryEdit1.Text());
  // "/t" keeps the window open after a clean run, so that a tester can look at it and run again.
  if (!keepOpen) Close();
  return true;
}

int TForm1::ShowRun(const std::string& destination, RunSink& log, const std::function<int(RunSink&)>& run) {
  DirectoryEdit1.SetText(destination);
  RunningScope scope(running_, [this] { BeginRun(); }, [this] { EndRun(); });
  SinkPair both(*this, log);
  return run(both);
}

// ---- The run's controls and what it reports

void TForm1::BeginRun() {
  DirectoryEdit1.SetEnabled(false);
  Memo1.SetVisible(true);
  InstallBtn.SetEnabled(false);
  Memo1.Clear();
  UpGradeBtn.SetEnabled(false);
  ExitBtn.SetEnabled(false);
}

void TForm1::EndRun() {
  // The log and the bar show changes at display rate; the run's last lines ("Done") are shown now.
  Memo1.Flush();
  ProgressBar1.Flush();
  DirectoryEdit1.SetEnabled(true);
  UpGradeBtn.SetEnabled(true);
  InstallBtn.SetEnabled(true);
  ExitBtn.SetEnabled(true);
}

void TForm1::ItemBegins(const std::string& line) { Memo1.AddLine(line); }

void TForm1::ItemOutcome(const std::string& word) { Memo1.AppendToLastLine(word); }

void TForm1::ProgressMax(int max) { ProgressBar1.SetMax(max); }

void TForm1::Progress(int position) { ProgressBar1.SetPosition(position); }

void TForm1::Breathe() {
  // The run asks between items and during long copies, thousands of times a second, and a look at the
  // queue costs about as much as copying a small file: look at most once per frame of the screen. The log
  // and the bar are painted (and their held-back changes applied) when the queue is looked at.
  const DWORD now = ::GetTickCount();
  if (now - lastLook_ < kLookIntervalMs) return;
  lastLook_ = now;
  tk::Application().ProcessMessages();
}
