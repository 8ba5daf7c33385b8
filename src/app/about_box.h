#pragma once
// The About box: product, version, copyright and the notices of the libraries the program
// uses, driven by a parameter record the application fills. A double click on one of its
// pictures arms a hidden edit; typing the record's pass phrase there opens the credits.
#include <QPixmap>
#include <functional>
#include <string>

#include "app/credits_wnd.h"
#include "platform/wintypes.h"
#include "ui/dialog.h"

namespace app {

inline constexpr UINT IDD_ABOUT = 6501;
inline constexpr UINT IDC_ABOUT_BITMAP = 6600;
inline constexpr UINT IDC_ABOUT_ICON = 6601;
inline constexpr UINT IDC_ABOUT_PRODUCT = 6602;
inline constexpr UINT IDC_ABOUT_VERSION = 6603;
inline constexpr UINT IDC_ABOUT_COPYRIGHT = 6604;
inline constexpr UINT IDC_ABOUT_PASSPHRASE = 6615;
inline constexpr UINT IDC_ABOUT_NOTICES = 6616;
inline constexpr UINT IDC_ABOUT_LINK = 6617;

inline constexpr UINT IDS_CREDITS_NAMES = 637;
inline constexpr UINT IDS_ACKNOWLEDGEMENTS = 1049;
inline constexpr UINT IDS_ABOUT_COPYRIGHT = 6500;
inline constexpr UINT IDS_CREDITS_CAPTION = 6505;
inline constexpr UINT IDS_ABOUT_BUILD = 6507;
inline constexpr UINT IDB_ABOUT = 505;

inline constexpr std::size_t kPassPhraseLimit = 31;  // characters of the edit compared

struct AboutBoxParams {
  DWORD recordSize = 156;
  QWidget* owner = nullptr;
  bool modeless = false;
  std::function<void()> closeCallback;  // the modeless form calls it once closed
  std::string productName;
  UINT bitmapId = 0;
  UINT iconId = 0;
  std::string passPhrase;
  std::string fontFace;  // empty: the system's face
  std::string creditsLine2;
  std::string creditsLine3;
  std::string names;             // comma-separated
  std::string acknowledgements;  // empty: the notices box is hidden
  COLORREF colour1 = 0;          // the credits' top and bottom bars
  COLORREF colour2 = 0;          // top of the credits' gradient
  COLORREF colour3 = 0;          // bottom of it
  COLORREF textColour = RGB(255, 255, 255);
  int titlePoints = 20;
  int line1Points = 24;
  int line2Points = 20;
  int line3Points = 40;
  int namesPoints = 20;
  std::string customLink;  // empty: the link control stays hidden
};

// The record CPicoraApp::ShowAboutBox fills for its About box.
AboutBoxParams PicoraAboutParams(QWidget* owner);

// Bitmap 505: the picture at the top of the About box.
QPixmap AboutBitmap();

// The credits window's set-up from the record.
CreditsSetup CreditsSetupFor(const AboutBoxParams& params);

class CAboutDlg : public ui::Dialog {
 public:
  CAboutDlg(ui::DialogTemplate t, AboutBoxParams params);
  ~CAboutDlg() override;
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool OnControlNotify(UINT id, int code, ui::NotifyHeader* header, LRESULT* result) override;

  const AboutBoxParams& Params() const { return params_; }
  // Whether a double click has armed the pass-phrase edit.
  bool IsPassPhraseArmed() const { return armed_; }

 private:
  void OnPassPhraseUpdate();
  void ArmPassPhrase();
  void RunCredits();

  AboutBoxParams params_;
  bool armed_ = false;
  bool running_ = false;
};

// Shows the About box: modal (answers when it is closed), or modeless when the record says
// so (answers at once; the dialog deletes itself and calls the close callback).
int ShowAboutDialog(const AboutBoxParams& params);

// The dialog template 6501 (registered with the templates by ShowAboutDialog).
ui::DialogTemplate AboutTemplate();

// Runs the credits window for the About box; tests replace it. Answers the one it replaces.
using CreditsRunner = std::function<void(CAboutDlg& about, const CreditsSetup& setup)>;
CreditsRunner SetCreditsRunner(CreditsRunner runner);

}  // namespace app
