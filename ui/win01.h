// The main window: product introduction, destination path, Install / Update / Exit, the log and the bar.
#pragma once

#include <array>
#include <string>

#include "toolkit/Controls.h"
#include "toolkit/DirectoryEdit.h"
#include "toolkit/Graphics.h"
#include "toolkit/Window.h"
#include "ui/Gradient.h"
#include "ui/InstallRun.h"

class TForm1 : public tk::Form, private InstallView {
 public:
  TForm1();

  // Runs the manifest in the given mode; true when every item succeeded. Called during a run (from a
  // message let through by it) it does nothing and returns false.
  bool DoSetup(SetupMode mode);

  // Controls, in the window's child order. The gradient comes first: it paints behind everything else.
  TGradient Gradient1;
  tk::ShadowLabel RxLabel1;
  tk::Label Label1;
  std::array<tk::Label, 15> UtilityLabels;  // Label2 ... Label16, one line per utility
  tk::Label Label18;
  tk::Label Label19;
  tk::Label Label20;
  tk::Image Image1;
  tk::Panel Panel1;
  tk::Label Label17;
  tk::Button InstallBtn;
  tk::Button UpGradeBtn;
  tk::DirectoryEdit DirectoryEdit1;
  tk::Button ExitBtn;
  tk::Memo Memo1;
  tk::ProgressBar ProgressBar1;

 private:
  void FormCreate();
  void InstallBtnClick();
  void UpGradeBtnClick();
  void ExitBtnClick();

  // What the install run does to this window.
  void BeginRun() override;
  void EndRun() override;
  std::string Destination() override;
  void SetDestination(const std::string& text) override;
  void AddLogLine(const std::string& line) override;
  void AppendToLastLogLine(const std::string& text) override;
  void SetProgressMax(int max) override;
  void SetProgressPosition(int position) override;
  void ProcessMessages() override;
  void ShowMessage(const std::string& text) override;
  void FocusLog() override;

  bool running_ = false;
};

extern TForm1* Form1;
