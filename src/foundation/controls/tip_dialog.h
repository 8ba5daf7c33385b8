#pragma once
// The tip of the day and the two message boxes with a "do not show again" check box. The
// callers keep the boxes' answers in their own settings; the tip dialog keeps its place in
// the tips file and the start-up choice under the program's "Tip" settings.
#include <QIcon>
#include <QImage>
#include <cstdio>
#include <string>

#include "ui/dialog.h"

namespace foundation {

inline constexpr UINT IDD_TIP = 7010;
inline constexpr UINT IDC_TIP_STARTUP = 7008;  // the tip's "show at start-up" box
inline constexpr UINT IDD_NOSHOW_MESSAGE = 7700;
inline constexpr UINT IDD_OKCANCEL_NOSHOW = 31000;
inline constexpr const char* kTipSettingsKey = "Software\\Zav Systems\\Picora\\Tip";
inline constexpr const char* kDefaultTipsFile = "Tips.tip";

// The folder the tips file `fileName` is looked for in: beside the program when it lies
// there (a build tree), else the installed share/picora beside its bin folder.
std::string TipsFolder(const std::string& fileName = kDefaultTipsFile);

// Paints `fill` over the 4-connected area of `surface`-coloured pixels around `seed`.
void FloodFillSurface(QImage& image, QPoint seed, QRgb surface, QRgb fill);

class CTipDlg : public ui::Dialog {
 public:
  // `fileName` (null: "Tips.tip") is looked for in TipsFolder(fileName); an absolute name is taken
  // as it stands.
  explicit CTipDlg(QWidget* parent = nullptr, const char* fileName = nullptr);
  ~CTipDlg() override;
  const ui::MessageMap& GetMessageMap() const override;

  bool OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(ui::DataExchange& dx) override;

  const std::string& GetTipText() const { return tip_; }
  bool HasTipsFile() const { return file_ != nullptr; }
  // The dialog's "show tips at start-up" check as the user left it.
  bool GetShowAtStartup() const { return showAtStartup_; }

 private:
  void OnNextTip();
  void ReadNextTip();

  bool showAtStartup_ = true;
  std::string tip_;
  std::FILE* file_ = nullptr;
};

// A message with an icon, OK and a "do not show again" check box.
class CNoShowMessageBox : public ui::Dialog {
 public:
  CNoShowMessageBox(QWidget* parent, UINT textId, UINT captionId, UINT iconId);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  // Beeps and runs the box.
  int Show();
  int GetNoShow() const { return noShow_; }

 private:
  void OnCheck();
  std::string text_, caption_;
  UINT iconId_;
  int noShow_ = 0;
};

// The same with OK and Cancel (or Yes and No); while the box is checked Cancel is disabled,
// since "never ask again" only makes sense with the positive answer.
class COkCancelNoShowMessageBox : public ui::Dialog {
 public:
  COkCancelNoShowMessageBox(UINT textId, UINT checkLabelId, UINT captionId, UINT iconId,
                            int initialNoShow, QWidget* parent = nullptr, bool yesNo = false);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  int GetNoShow() const { return noShow_; }

 private:
  void OnCheck();
  UINT textId_, checkLabelId_, captionId_, iconId_;
  int noShow_;
  bool yesNo_;
};

// The icon of a system icon id (32512..32516, the application, error, question, warning and
// information icons), else of the program's icon id.
QIcon SystemOrProgramIcon(UINT id);

}  // namespace foundation
