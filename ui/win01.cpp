// The main window: product introduction, destination path, Install / Update / Exit, the log and the bar.
#include "ui/win01.h"

#include "core/PathText.h"
#include "core/ScopeExit.h"
#include "platform/Registry.h"
#include "resources/resource.h"
#include "run/PathGuards.h"
#include "toolkit/Application.h"

namespace ui {

using run::RunKind;
using run::SetupMode;
using run::SinkPair;

namespace {

// How often a run looks at its messages, in milliseconds.
constexpr DWORD kLookIntervalMs = 30;

const char kDefaultDestination[] = "C:\\Program Files\\Tarnwick";
// The destination field's folder dialog: its title, and what it says when a typed path is not a full one.
const char kBrowseTitle[] = "Select the destination directory";
const char kFullPathHint[] = "Please type a full path, such as C:\\Program Files\\Tarnwick.";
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
  platform::RegistryReader registry;
  if (registry.OpenKeyReadOnly(HKEY_CURRENT_USER, kLastRunKey)) {
    return core::DirectoryPart(registry.ReadString("LastRunPath"));
  }
  return kDefaultDestination;
}

TForm1::TForm1(run::Messages& messages, Settings settings) : messages_(messages), settings_(std::move(settings)) {
  tk::Form::CreateArgs form;
  form.text = "Tarnwick Setup";
  form.bounds = tk::Bounds{0, 28, 808, 580};
  // Minimise only and no system menu: the window is left through Exit or at the end of a clean run.
  form.style = WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | WS_MINIMIZEBOX;
  form.icon = ::LoadIconA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_SETUP));
  form.endsProgram = true;
  Create(form);

  // Fills the client area above the bottom panel, behind every label.
  tk::PaintBox::CreateArgs background;
  background.parent = this;
  background.bounds = tk::Bounds{0, 0, 800, 504};
  background.align = tk::Align::Client;
  Gradient1.Create(background);
  Gradient1.SetColor(core::clBlue);
  Gradient1.SetColor2(core::clNavy);
  Gradient1.SetSteps(16);
  Gradient1.SetStyle(gsVertical);

  tk::Font::Spec titleFont;
  titleFont.name = "Arial";
  titleFont.height = -32;
  titleFont.bold = true;
  titleFont.charset = RUSSIAN_CHARSET;
  tk::ShadowLabel::CreateArgs title;
  title.parent = this;
  title.bounds = tk::Bounds{24, 16, 0, 0};
  title.text = "Tarnwick";
  title.color = core::clWhite;
  title.font = &titleFont;
  title.shadowColor = core::clGray;
  title.shadowSize = 3;
  RxLabel1.Create(title);

  tk::Label::CreateArgs heading;
  heading.parent = this;
  heading.bounds = tk::Bounds{24, 128, 0, 0};
  heading.text = "The suite holds these utilities:";
  heading.color = core::clAqua;
  heading.bold = true;
  Label1.Create(heading);

  for (std::size_t i = 0; i < UtilityLabels.size(); ++i) {
    tk::Label::CreateArgs line;
    line.parent = this;
    line.bounds = tk::Bounds{32, 144 + 16 * static_cast<int>(i), 0, 0};
    line.text = kUtilityLines[i];
    line.color = core::clAqua;
    UtilityLabels[i].Create(line);
  }

  tk::Label::CreateArgs introduction;
  introduction.parent = this;
  introduction.bounds = tk::Bounds{24, 80, 745, 41};
  introduction.text = kIntroduction;
  introduction.color = core::clWhite;
  introduction.wordWrap = true;
  introduction.fixedSize = true;
  Label18.Create(introduction);

  tk::Label::CreateArgs terms = introduction;
  terms.bounds = tk::Bounds{24, 408, 745, 57};
  terms.text = kTerms;
  Label19.Create(terms);

  tk::Label::CreateArgs maker;
  maker.parent = this;
  maker.bounds = tk::Bounds{24, 464, 0, 0};
  maker.text = kMaker;
  maker.color = core::clAqua;
  Label20.Create(maker);

  tk::Image::CreateArgs picture;
  picture.parent = this;
  picture.bounds = tk::Bounds{496, 184, 0, 0};
  picture.bitmapResource = IDB_MAIN_PICTURE;
  Image1.Create(picture);

  // The panel comes first in the tab order, and within it Install, Update, the destination, Exit.
  tk::Panel::CreateArgs panel;
  panel.parent = this;
  panel.bounds = tk::Bounds{0, 0, 800, 49};
  panel.align = tk::Align::Bottom;
  panel.color = core::clNavy;
  Panel1.Create(panel);

  tk::Button::CreateArgs install;
  install.parent = &Panel1;
  install.bounds = tk::Bounds{332, 14, 97, 27};
  install.text = "&Install";
  install.glyphResource = IDB_GLYPH_INSTALL;
  InstallBtn.Create(install);
  InstallBtn.onClick = [this] { InstallBtnClick(); };

  tk::Button::CreateArgs update;
  update.parent = &Panel1;
  update.bounds = tk::Bounds{444, 14, 97, 27};
  update.text = "&Update";
  update.glyphResource = IDB_GLYPH_UPDATE;
  UpGradeBtn.Create(update);
  UpGradeBtn.onClick = [this] { UpGradeBtnClick(); };

  // The label window comes right before the field: that is where the accessibility layer looks for a name.
  tk::StaticText::CreateArgs destinationLabel;
  destinationLabel.parent = &Panel1;
  destinationLabel.bounds = tk::Bounds{16, 20, 0, 0};
  destinationLabel.text = "Destination Path :";
  destinationLabel.color = core::clWhite;
  Label17.Create(destinationLabel);

  tk::DirectoryEdit::CreateArgs destination;
  destination.parent = &Panel1;
  destination.bounds = tk::Bounds{112, 16, 177, 20};
  destination.text = kDefaultDestination;
  destination.dialogTitle = kBrowseTitle;
  destination.fullPathHint = kFullPathHint;
  DirectoryEdit1.Create(destination);

  tk::Button::CreateArgs exit;
  exit.parent = &Panel1;
  exit.bounds = tk::Bounds{588, 14, 97, 27};
  exit.text = "&Exit";
  exit.glyphResource = IDB_GLYPH_EXIT;
  ExitBtn.Create(exit);
  ExitBtn.onClick = [this] { ExitBtnClick(); };

  tk::StaticText::CreateArgs logName;
  logName.parent = this;
  logName.bounds = tk::Bounds{500, 215, 0, 0};
  logName.text = kLogName;
  logName.color = core::clWhite;
  logName.visible = false;
  LogLabel.Create(logName);

  tk::Memo::CreateArgs log;
  log.parent = this;
  log.bounds = tk::Bounds{500, 215, 240, 101};
  log.color = core::clNavy;
  log.textColor = core::clAqua;
  log.visible = false;
  Memo1.Create(log);

  tk::StaticText::CreateArgs barName = logName;
  barName.bounds = tk::Bounds{500, 319, 0, 0};
  barName.text = kBarName;
  BarLabel.Create(barName);

  tk::ProgressBar::CreateArgs bar;
  bar.parent = this;
  bar.bounds = tk::Bounds{500, 319, 239, 9};
  ProgressBar1.Create(bar);

  MakeRoomForCaptions();

  // Closing in the middle of a run would pull the window from under it.
  onCloseQuery = [this] { return !running_; };

  FormCreate();
}

void TForm1::FormCreate() {
  DirectoryEdit1.SetText(settings_.destination ? *settings_.destination : DefaultDestination());
}

void TForm1::InstallBtnClick() { DoSetup(SetupMode::Install); }

void TForm1::UpGradeBtnClick() { DoSetup(SetupMode::Update); }

void TForm1::ExitBtnClick() { Close(); }

bool TForm1::DoSetup(SetupMode mode) {
  // The run lets the window's messages through, and a click sent straight to a disabled button still
  // reaches its handler: a second run inside the first would clear the log and copy over the first.
  if (running_) return false;
  run::RunSession session(messages_);
  run::SessionRequest request;
  request.sourceDir = settings_.sourceDir;
  request.destination = run::MakeDestination(DirectoryEdit1.Text());
  request.kind = mode == SetupMode::Update ? RunKind::Update : RunKind::Install;
  request.folders = run::ShortcutFoldersFor(settings_.allUsers);
  const run::SessionEnd end = session.Run(std::move(request), *this);
  if (!end.ran) return false;
  if (!end.clean) {
    // After the warning: the log says what went wrong.
    Memo1.SetFocus();
    return false;
  }
  // "/t" keeps the window open after a clean run, so that a tester can look at it and run again.
  if (!settings_.keepOpen) Close();
  return true;
}

bool TForm1::ShowRun(const std::string& destination, run::RunSink* log,
                     const std::function<bool(run::RunSink&)>& run) {
  // The field shows the destination as the run uses it, with its backslash, from now on.
  if (DirectoryEdit1.Text() != destination) DirectoryEdit1.SetText(destination);
  // The window has no close box: a run stopped by an error must not leave the user without a working button.
  const core::ScopeExit endRun([this] { EndRun(); });
  BeginRun();
  if (!log) return run(*this);
  SinkPair both(*this, *log);
  return run(both);
}

// ---- What a run session asks of the window

std::string TForm1::DestinationRefused(const core::Destination& destination, std::size_t maxLength) {
  return run::DestinationMessage(destination, maxLength);
}

bool TForm1::Confirm(RunKind, const std::string&) { return true; }  // the click was the question

bool TForm1::Perform(RunKind kind, const std::string& destination, const std::function<bool(run::RunSink&)>& run) {
  if (settings_.runLog) settings_.runLog->SetRun(destination, run::KindName(kind));
  return ShowRun(destination, settings_.runLog, run);
}

bool TForm1::Complete(SetupMode mode, const std::string& destination, const run::CompletionTasks& tasks) {
  return settings_.finish ? settings_.finish(mode, destination, tasks) : true;
}

// ---- The run's controls and what it reports

void TForm1::BeginRun() {
  // Six changes, one repaint: under Wine each change on its own costs a push of the picture to the display.
  const tk::PaintBatch batch(*this, {&Panel1, &Memo1});
  running_ = true;
  DirectoryEdit1.SetEnabled(false);
  Memo1.SetVisible(true);
  InstallBtn.SetEnabled(false);
  Memo1.Clear();
  UpGradeBtn.SetEnabled(false);
  ExitBtn.SetEnabled(false);
}

void TForm1::EndRun() {
  const tk::PaintBatch batch(*this, {&Panel1, &Memo1, &ProgressBar1});
  // The log and the bar show changes at display rate; the run's last lines ("Done") are shown now.
  Memo1.Flush();
  ProgressBar1.Flush();
  DirectoryEdit1.SetEnabled(true);
  UpGradeBtn.SetEnabled(true);
  InstallBtn.SetEnabled(true);
  ExitBtn.SetEnabled(true);
  running_ = false;
}

void TForm1::ItemBegins(const std::string& line) { Memo1.AddLine(line); }

void TForm1::ItemOutcome(run::Outcome outcome) { Memo1.AppendToLastLine(run::OutcomeWord(outcome)); }

void TForm1::ProgressMax(int max) { ProgressBar1.SetMax(max); }

void TForm1::Progress(int position) { ProgressBar1.SetPosition(position); }

void TForm1::LetMessagesThrough() {
  // The run asks between items and during long copies, thousands of times a second, and a look at the
  // queue costs about as much as copying a small file: look at most once per frame of the screen. The log
  // and the bar are painted (and their held-back changes applied) when the queue is looked at.
  const DWORD now = ::GetTickCount();
  if (now - lastLook_ < kLookIntervalMs) return;
  lastLook_ = now;
  tk::Application().ProcessMessages();
}

}  // namespace ui
