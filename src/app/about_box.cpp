/*
 * Shows the About box from a parameter record and opens the credits behind its pass phrase.
 * ShowAboutDialog builds a CAboutDlg, OnInitDialog copies the record into the controls, and a
 * double click leads through ArmPassPhrase to OnPassPhraseUpdate, which calls RunCredits on a
 * match. Boxes share a count that governs the link class, and one replaceable credits runner. A
 * modal box lives on ShowAboutDialog's stack, a modeless one on the heap until OnOK or OnCancel
 * schedules its deletion.
 */
#include "app/about_box.h"

#include <QDate>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "foundation/controls/dialog_version_text.h"
#include "foundation/controls/hyperlink_wnd.h"
#include "foundation/util/dialog_font.h"
#include "foundation/util/version_info.h"
#include "resources/strings.h"
#include "ui/controls/edit.h"
#include "ui/controls/static.h"
#include "ui/icons.h"

namespace app {
namespace {

CreditsRunner& Runner() {
  // Empty until SetCreditsRunner stores one; an empty runner makes RunCredits open the real
  // window.
  static CreditsRunner runner;
  return runner;
}

// The link class is the About box's to register while one is open.
int g_openAboutBoxes = 0;

// Text without a match comes back unchanged, and the inserted text is not searched again.
std::string ReplaceFirst(std::string text, const std::string& what, const std::string& with) {
  const std::size_t at = text.find(what);
  if (at != std::string::npos) text.replace(at, what.size(), with);
  return text;
}

}  // namespace

// creditsLine3, fontFace and customLink stay empty, so this box keeps its link hidden; modeless
// stays false, so it runs modal unless the caller changes the record.
AboutBoxParams PicoraAboutParams(QWidget* owner) {
  AboutBoxParams p;
  p.owner = owner;
  p.productName = "Picora";
  p.bitmapId = IDB_ABOUT;
  p.iconId = 2;
  // Not a secret: it only opens the credits.
  p.passPhrase = "p7";
  p.creditsLine2 = "was developed by trained monkeys";
  p.names = resources::LoadString(IDS_CREDITS_NAMES);
  p.acknowledgements = resources::LoadString(IDS_ACKNOWLEDGEMENTS);
  p.colour1 = RGB(4, 138, 84);
  p.colour2 = RGB(6, 206, 126);
  p.colour3 = RGB(160, 252, 216);
  p.textColour = RGB(255, 255, 255);
  p.titlePoints = 20;
  p.line1Points = 24;
  p.line2Points = 20;
  p.line3Points = 40;
  p.namesPoints = 20;
  return p;
}

QPixmap AboutBitmap() {
  // Our own picture: a lens over the green of the credits, with the product's name.
  QPixmap pixmap(360, 96);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 96);
  sky.setColorAt(0, QColor(6, 206, 126));
  sky.setColorAt(1, QColor(4, 138, 84));
  p.fillRect(pixmap.rect(), sky);
  // Five discs share one centre, with radii 40, 33, 26, 19 and 12 and alpha rising from 28 to 76,
  // so the overlaps grow brighter towards the middle.
  for (int i = 0; i < 5; ++i) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 28 + 12 * i));
    p.drawEllipse(QPointF(60, 48), 40.0 - 7 * i, 40.0 - 7 * i);
  }
  p.setBrush(QColor(20, 40, 30));
  p.drawEllipse(QPointF(60, 48), 9, 9);
  p.setBrush(QColor(255, 255, 255, 200));
  p.drawEllipse(QPointF(55, 43), 3, 3);
  QFont title;
  title.setBold(true);
  title.setPixelSize(38);
  p.setFont(title);
  p.setPen(QColor(255, 255, 255));
  p.drawText(QRect(116, 0, 240, 96), Qt::AlignLeft | Qt::AlignVCenter, "Picora");
  return pixmap;
}

CreditsSetup CreditsSetupFor(const AboutBoxParams& params) {
  CreditsSetup s;
  s.caption = params.productName + " " + resources::LoadString(IDS_CREDITS_CAPTION);
  s.icon = ui::LoadIconPixmap(params.iconId, 32);
  s.fontFace = params.fontFace;
  s.lines[0] = params.productName;
  s.lines[1] = params.creditsLine2;
  s.lines[2] = params.creditsLine3;
  s.names = params.names;
  s.barColour = params.colour1;
  s.gradientTop = params.colour2;
  s.gradientBottom = params.colour3;
  s.textColour = params.textColour;
  s.titlePoints = params.titlePoints;
  s.linePoints[0] = params.line1Points;
  s.linePoints[1] = params.line2Points;
  s.linePoints[2] = params.line3Points;
  s.namePoints = params.namesPoints;
  return s;
}

// SS_NOTIFY lets the two pictures report double clicks, which OnControlNotify needs to arm the
// pass phrase. The link starts hidden and OnInitDialog shows it only for a record with a
// customLink.
ui::DialogTemplate AboutTemplate() {
  using namespace ui::tpl;
  return Template(IDD_ABOUT, "關於")
      .Font(ui::kShellDialogFace, 9)
      .MinWidth(60)
      .Row(Image(IDC_ABOUT_BITMAP).Style(ui::SS_NOTIFY))
      .Row(Image(IDC_ABOUT_ICON).Style(ui::SS_NOTIFY), Column()
                                                           .Row(Label({}, IDC_ABOUT_PRODUCT))
                                                           .Row(Label("版號 %s", IDC_ABOUT_VERSION))
                                                           .Row(Label({}, IDC_ABOUT_COPYRIGHT))
                                                           .Stretch())
      .Row(Edit(IDC_ABOUT_NOTICES, ui::ES_MULTILINE | ui::ES_READONLY).Lines(7).Chars(60))
      .Row(Custom(IDC_ABOUT_LINK, foundation::kHyperLinkClassName).Hidden())
      .Buttons({ui::IDOK});
}

// The old runner is moved out before the new one is stored, so a test can hand the answer back to
// restore it, even when it is empty.
CreditsRunner SetCreditsRunner(CreditsRunner runner) {
  CreditsRunner old = std::move(Runner());
  Runner() = std::move(runner);
  return old;
}

// ---------------------------------------------------------------- CAboutDlg

CAboutDlg::CAboutDlg(ui::DialogTemplate t, AboutBoxParams params)
    : ui::Dialog(std::move(t), params.owner), params_(std::move(params)) {
  // Only the step from zero registers and only the last box's destructor unregisters, so closing
  // one of two open boxes does not take the class from the other.
  if (g_openAboutBoxes++ == 0) foundation::RegisterHyperLinkClass();
}

// The callback hangs on destruction, not on OnOK or OnCancel, so it must not use the dialog, which
// is already being torn down.
CAboutDlg::~CAboutDlg() {
  if (--g_openAboutBoxes == 0) foundation::UnregisterHyperLinkResources();
  if (params_.modeless && params_.closeCallback) params_.closeCallback();
}

const ui::MessageMap& CAboutDlg::GetMessageMap() const {
  static const auto map =
      ui::MessageMap::For<CAboutDlg>(ui::Dialog::BaseMap())
          .Notify(IDC_ABOUT_PASSPHRASE, ui::EN_UPDATE, &CAboutDlg::OnPassPhraseUpdate);
  return map;
}

bool CAboutDlg::OnInitDialog() {
  const bool result = ui::Dialog::OnInitDialog();
  SetWindowText(GetTemplate().caption + " " + params_.productName);
  if (auto* picture = GetDlgItem<ui::Static>(IDC_ABOUT_BITMAP))
    picture->SetBitmap(params_.bitmapId == IDB_ABOUT ? AboutBitmap() : QPixmap());
  const QIcon icon = ui::LoadIcon(params_.iconId);
  if (auto* picture = GetDlgItem<ui::Static>(IDC_ABOUT_ICON)) picture->SetIcon(icon, 32);
  // A modeless box without an owner is a window of its own, so it carries the icon itself.
  if (params_.modeless && !params_.owner) setWindowIcon(icon);
  SetDlgItemText(IDC_ABOUT_PRODUCT, params_.productName);
  foundation::VersionInfo own = foundation::VersionInfo::ForOwnModule();
  const std::string build = resources::LoadString(IDS_ABOUT_BUILD);
  foundation::SetDlgItemVersionText(own, *this, IDC_ABOUT_VERSION, build.c_str());
  SetDlgItemText(IDC_ABOUT_COPYRIGHT, ReplaceFirst(resources::LoadString(IDS_ABOUT_COPYRIGHT), "%d",
                                                   std::to_string(QDate::currentDate().year())));
  if (params_.acknowledgements.empty())
    ShowDlgItem(IDC_ABOUT_NOTICES, false);
  else
    SetDlgItemText(IDC_ABOUT_NOTICES, params_.acknowledgements);
  if (!params_.customLink.empty()) {
    SetDlgItemText(IDC_ABOUT_LINK, params_.customLink);
    ShowDlgItem(IDC_ABOUT_LINK, true);
  }
  // The pass-phrase edit sits outside the client area until a double click arms it.
  auto* edit = new ui::Edit(0, this);
  edit->setGeometry(-40, -40, 10, 10);
  edit->hide();
  ui::SetControlId(edit, IDC_ABOUT_PASSPHRASE);
  AddControl(IDC_ABOUT_PASSPHRASE, edit);
  return result;
}

// deleteLater waits for the event loop, so the object outlives this handler. A modal box is left
// alone because it is a local of ShowAboutDialog.
void CAboutDlg::OnOK() {
  ui::Dialog::OnOK();
  if (params_.modeless) deleteLater();  // a modeless box is only hidden by its end
}

void CAboutDlg::OnCancel() {
  ui::Dialog::OnCancel();
  if (params_.modeless) deleteLater();
}

bool CAboutDlg::OnControlNotify(UINT id, int code, ui::NotifyHeader* header, LRESULT* result) {
  // A double click on either picture: code 1 of a static control.
  if (code == ui::STN_DBLCLK && id != IDC_ABOUT_PASSPHRASE && !armed_) ArmPassPhrase();
  return ui::Dialog::OnControlNotify(id, code, header, result);
}

// The edit is shown because a hidden widget cannot take the keyboard focus; at -40 with a size of
// 10 it ends at -30 on both axes, so it stays out of sight. armed_ is never cleared, so this takes
// effect once per box.
void CAboutDlg::ArmPassPhrase() {
  auto* edit = GetDlgItem<ui::Edit>(IDC_ABOUT_PASSPHRASE);
  if (!edit) return;
  armed_ = true;
  edit->setGeometry(-40, -40, 10, 10);
  edit->show();
  edit->setFocus(Qt::OtherFocusReason);
}

// Compares the whole text at each update: with "p7", typing p does nothing and 7 then opens the
// credits, while xp7 does not match. The text is cut to kPassPhraseLimit first, so a longer phrase
// could never match.
void CAboutDlg::OnPassPhraseUpdate() {
  auto* edit = GetDlgItem<ui::Edit>(IDC_ABOUT_PASSPHRASE);
  if (!edit || running_ || params_.passPhrase.empty()) return;
  std::string typed = edit->GetWindowText();
  if (typed.size() > kPassPhraseLimit) typed.resize(kPassPhraseLimit);
  if (typed != params_.passPhrase) return;
  // Held while the credits run and the edit is cleared, so an update raised meanwhile returns at
  // once. The emptied edit lets the phrase be typed again.
  running_ = true;
  RunCredits();
  edit->SetWindowText({});
  running_ = false;
}

void CAboutDlg::RunCredits() {
  const CreditsSetup setup = CreditsSetupFor(params_);
  if (Runner()) {
    Runner()(*this, setup);
    return;
  }
  CCreditsDlg credits(setup, this);
  credits.DoModal();
}

int ShowAboutDialog(const AboutBoxParams& params) {
  if (!ui::FindDialogTemplate(IDD_ABOUT)) ui::RegisterDialogTemplate(IDD_ABOUT, AboutTemplate);
  ui::DialogTemplate t =
      foundation::LoadDialogTemplateWithFont(IDD_ABOUT).value_or(AboutTemplate());
  if (params.modeless) {
    auto* dialog = new CAboutDlg(std::move(t), params);
    dialog->Create(params.owner);
    return 0;
  }
  CAboutDlg dialog(std::move(t), params);
  return dialog.DoModal();
}

}  // namespace app
