// The main window: product introduction, destination path, Install / Update / Exit, the log and the bar.
#include "ui/win01.h"

#include "core/Destination.h"
#include "core/ScopeExit.h"
#include "core/Texts.h"
#include "resources/resource.h"
#include "toolkit/Application.h"

namespace ui {

using core::RunMode;
using run::SinkPair;
namespace text = core::text;

namespace {

// How often a run looks at its messages, in milliseconds.
constexpr DWORD kLookIntervalMs = 30;

}  // namespace

TForm1::TForm1(Settings settings) : settings_(std::move(settings)) {
  tk::Form::CreateArgs form;
  form.text = text::kMainCaption;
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
  title.text = text::kProduct;
  title.color = core::clWhite;
  title.font = &titleFont;
  title.shadowColor = core::clGray;
  title.shadowSize = 3;
  RxLabel1.Create(title);

  tk::Label::CreateArgs heading;
  heading.parent = this;
  heading.bounds = tk::Bounds{24, 128, 0, 0};
  heading.text = text::kUtilitiesHeading;
  heading.color = core::clAqua;
  heading.bold = true;
  Label1.Create(heading);

  for (std::size_t i = 0; i < UtilityLabels.size(); ++i) {
    tk::Label::CreateArgs line;
    line.parent = this;
    line.bounds = tk::Bounds{32, 144 + 16 * static_cast<int>(i), 0, 0};
    line.text = text::kUtilityLines[i];
    line.color = core::clAqua;
    UtilityLabels[i].Create(line);
  }

  tk::Label::CreateArgs introduction;
  introduction.parent = this;
  introduction.bounds = tk::Bounds{24, 80, 745, 41};
  introduction.text = text::kIntroduction;
  introduction.color = core::clWhite;
  introduction.wordWrap = true;
  introduction.fixedSize = true;
  Label18.Create(introduction);

  tk::Label::CreateArgs terms = introduction;
  terms.bounds = tk::Bounds{24, 408, 745, 57};
  terms.text = text::kTerms;
  Label19.Create(terms);

  tk::Label::CreateArgs maker;
  maker.parent = this;
  maker.bounds = tk::Bounds{24, 464, 0, 0};
  maker.text = text::kMaker;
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
  install.text = text::kInstallButton;
  install.glyphResource = IDB_GLYPH_INSTALL;
  InstallBtn.Create(install);
  InstallBtn.onClick = [this] { InstallBtnClick(); };

  tk::Button::CreateArgs update;
  update.parent = &Panel1;
  update.bounds = tk::Bounds{444, 14, 97, 27};
  update.text = text::kUpdateButton;
  update.glyphResource = IDB_GLYPH_UPDATE;
  UpGradeBtn.Create(update);
  UpGradeBtn.onClick = [this] { UpGradeBtnClick(); };

  // The label window comes right before the field: that is where the accessibility layer looks for a name.
  tk::StaticText::CreateArgs destinationLabel;
  destinationLabel.parent = &Panel1;
  destinationLabel.bounds = tk::Bounds{16, 20, 0, 0};
  destinationLabel.text = text::kDestinationLabel;
  destinationLabel.color = core::clWhite;
  Label17.Create(destinationLabel);

  tk::DirectoryEdit::CreateArgs destination;
  destination.parent = &Panel1;
  destination.bounds = tk::Bounds{112, 16, 177, 20};
  destination.text = text::kDefaultDestination;
  destination.dialogTitle = text::kBrowseTitle;
  destination.fullPathHint = text::kFullPathHint;
  // A folder typed in the dialog is made only where a run could install: the destination's own rule.
  destination.acceptsTyped = [](const std::string& typed) {
    return core::CheckDestination(typed, core::kMaxFilePath, RunMode::Install).Ok();
  };
  destination.createQuestion = text::CreateFolderQuestion;
  destination.notCreated = text::FolderNotCreated;
  DirectoryEdit1.Create(destination);

  tk::Button::CreateArgs exit;
  exit.parent = &Panel1;
  exit.bounds = tk::Bounds{588, 14, 97, 27};
  exit.text = text::kExitButton;
  exit.glyphResource = IDB_GLYPH_EXIT;
  ExitBtn.Create(exit);
  ExitBtn.onClick = [this] { ExitBtnClick(); };

  tk::StaticText::CreateArgs logName;
  logName.parent = this;
  logName.bounds = tk::Bounds{500, 215, 0, 0};
  logName.text = text::kLogName;
  logName.color = core::clWhite;
  logName.visible = false;
  LogLabel.Create(logName);

  tk::LogView::CreateArgs log;
  log.parent = this;
  log.bounds = tk::Bounds{500, 215, 240, 101};
  log.color = core::clNavy;
  log.textColor = core::clAqua;
  log.visible = false;
  Memo1.Create(log);

  tk::StaticText::CreateArgs barName = logName;
  barName.bounds = tk::Bounds{500, 319, 0, 0};
  barName.text = text::kBarName;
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

void TForm1::FormCreate() { DirectoryEdit1.SetText(settings_.destination); }

void TForm1::InstallBtnClick() { DoSetup(RunMode::Install); }

void TForm1::UpGradeBtnClick() { DoSetup(RunMode::Update); }

void TForm1::ExitBtnClick() { Close(); }

bool TForm1::DoSetup(RunMode mode) {
  // The run lets the window's messages through, and a click sent straight to a disabled button still
  // reaches its handler: a second run inside the first would clear the log and copy over the first.
  if (running_ || asking_ || !settings_.requestRun) return false;
  asking_ = true;
  const core::ScopeExit done([this] { asking_ = false; });
  const run::SessionEnd end = settings_.requestRun(mode, DirectoryEdit1.Text());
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

// ---- The run's controls and what it reports

void TForm1::BeginRun() {
  {
    // Six changes, one repaint: under Wine each change on its own costs a push of the picture to the
    // display.
    const tk::PaintBatch batch(*this, {});
    running_ = true;
    DirectoryEdit1.SetEnabled(false);
    Memo1.SetVisible(true);
    InstallBtn.SetEnabled(false);
    Memo1.Clear();
    UpGradeBtn.SetEnabled(false);
    ExitBtn.SetEnabled(false);
  }
  // The repaint comes with the first look at the messages a look's interval after the start: a run that
  // ends sooner is never painted running (its changes are undone before anybody could see them), and the
  // window is painted once, at its end. The looks before answer the window's messages as always.
  runStart_ = ::GetTickCount();
  repaintPending_ = true;
}

void TForm1::EndRun() {
  repaintPending_ = false;  // the end's repaint covers the start's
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

// bench/ builds the window once more with TARNWICK_BENCH_LOG_DROPPED, which keeps the lines out of the log,
// to measure what showing them costs a run.
void TForm1::LineBegins(const std::string& text) {
#ifndef TARNWICK_BENCH_LOG_DROPPED
  Memo1.AddLine(text);
#else
  static_cast<void>(text);
#endif
}

void TForm1::LineGoesOn(const std::string& text) {
#ifndef TARNWICK_BENCH_LOG_DROPPED
  Memo1.AppendToLastLine(text);
#else
  static_cast<void>(text);
#endif
}

void TForm1::ProgressMax(int max) { ProgressBar1.SetMax(max); }

void TForm1::Progress(int position) { ProgressBar1.SetPosition(position); }

void TForm1::LetMessagesThrough() {
  // The run asks between items and during long copies, thousands of times a second, and a look at the
  // queue costs about as much as copying a small file: look at most once per frame of the screen. The log
  // and the bar are painted (and their held-back changes applied) when the queue is looked at.
  const DWORD now = ::GetTickCount();
  if (now - lastLook_ < kLookIntervalMs) return;
  lastLook_ = now;
  if (repaintPending_ && now - runStart_ >= kLookIntervalMs) {
    repaintPending_ = false;
    // The log's first lines first: its frame's first paint then draws the scroll bars as they are.
    Memo1.Flush();
    tk::Repaint({&Panel1, &Memo1});
  }
  tk::Application().ProcessMessages();
}

}  // namespace ui
