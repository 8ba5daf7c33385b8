#pragma once
// The windows of the plug-in fault handling: the question whether to quarantine a file, the
// error dialog about a plug-in that faulted, the quarantine list dialog, and the progress
// window of plug-in registration.
#include <memory>
#include <string>

#include "plugins/fault_prompts.h"
#include "plugins/plugin_manager.h"
#include "ui/dialog.h"

class QTreeWidget;

namespace plugins {

// Error dialog 6701 "無法復原的外掛程式錯誤".
class PlugInErrorDlg : public ui::Dialog {
 public:
  enum : UINT { kIcon = 6721, kPath = 6718, kMessage = 6719, kForever = 6720 };
  PlugInErrorDlg(PlugIn& plugIn, const std::string& message, QWidget* parent = nullptr);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void OnYes();
  void OnNo();

  FaultDialogAnswer answer;

 private:
  PlugIn& plugIn_;
  std::string message_;
};

// Quarantine dialog 6700 "檔案隔離": the quarantined files, removing one, switching the
// quarantine on and off.
class QuarantineDlg : public ui::Dialog {
 public:
  enum : UINT { kList = 6724, kRemove = 6725, kEnable = 6726 };
  QuarantineDlg(Quarantine& quarantine, QWidget* parent = nullptr);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void OnOK() override;
  void OnRemove();
  QTreeWidget* List() const;

 private:
  void UpdateRemove();
  Quarantine& quarantine_;
};

// The quarantine dialog run by the browser's command; the dialog's result.
int ShowQuarantineDialog(Quarantine& quarantine, QWidget* parent);

// The questions asked with the program's message box and error dialog.
class WindowFaultPrompts : public FaultPrompts {
 public:
  bool AskQuarantine(const std::string& caption, const std::string& text) override;
  FaultDialogAnswer ShowFaultDialog(PlugIn& plugIn, const std::string& message) override;
};

// Registration progress window 6703: stays open across files until closed.
class RegistrationProgressWindow : public RegistrationProgress {
 public:
  void Show(PlugIn& plugIn, const std::string& productName, void* owner) override;
  void Close() override;
  ui::Dialog* Window() const { return dialog_.get(); }

 private:
  std::unique_ptr<ui::Dialog> dialog_;
};

}  // namespace plugins
