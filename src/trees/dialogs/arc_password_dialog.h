#pragma once
// CArcPasswordDlg: the password of an encrypted archive, under a prompt that names it. The
// password is handed over once and wiped from the dialog then.
#include <string>

#include "ui/dialog.h"

class CArcPasswordDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 222;
  static constexpr UINT kPasswordId = 3822;
  static constexpr UINT kPromptId = 3823;

  explicit CArcPasswordDlg(QWidget* owner = nullptr);
  ~CArcPasswordDlg() override;

  void SetPrompt(const std::string& text) { prompt_ = text; }
  // IDOK (1) when a password was given, 0 when cancelled.
  int DoModal();
  // Hands the password over (empty after Cancel) and wipes the dialog's copy.
  void GetPassword(std::string& out);

  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 protected:
  const ui::MessageMap& GetMessageMap() const override;

 private:
  void OnPasswordChanged();
  void WipeEdit();

  std::string password_;
  std::string prompt_;
};

// Overwrites the text's bytes before it is emptied.
void WipeText(std::string& text);

// Fills the archive folders' password dialog slot (frames/archive_password_dialog.h) at
// start-up.
void RegisterArchivePasswordDialog();
