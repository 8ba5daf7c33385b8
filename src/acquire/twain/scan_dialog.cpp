/*
 * Puts the scanner's settings into controls and passes the user's choices back through a
 * TwainConnection. Open fills the controls from the device. OnScan writes them back with Apply,
 * reads them again with Fill and starts the transfer; the connection then calls SetScanning as the
 * scan begins and ends. Cancelling goes to the connection, which in turn calls Close. A file-wide
 * pointer remembers the dialog that Open showed last, until that dialog closes or is destroyed.
 */
#include "acquire/twain/scan_dialog.h"

#include <QLocale>
#include <cmath>

#include "acquire/twain/twain_connection.h"
#include "ui/controls/combo_box.h"
#include "ui/dialog_template.h"

namespace acquire {
namespace {

CScanDialog* g_showing = nullptr;

ui::DialogTemplate ScanTemplate() {
  using namespace ui::tpl;
  return Template(CScanDialog::kTemplateId, "掃描")
      .Row(Label("色彩模式(&M):"), DropList(CScanDialog::kModeId).Chars(16).Stretch())
      .Row(Label("解析度 (dpi)(&R):"), Edit(CScanDialog::kResolutionId).Chars(8), Stretch())
      .Row(Label("左(&L):"), Edit(CScanDialog::kLeftId).Chars(6), Label("上(&T):"),
           Edit(CScanDialog::kTopId).Chars(6))
      .Row(Label("右(&I):"), Edit(CScanDialog::kRightId).Chars(6), Label("下(&B):"),
           Edit(CScanDialog::kBottomId).Chars(6))
      .Row(Label("來源(&O):"), DropList(CScanDialog::kSourceId).Chars(16).Stretch())
      .Row(Label("", CScanDialog::kStatusId).Stretch())
      .Row(Stretch(), DefPush(CScanDialog::kScanId, "掃描(&S)"),
           Push(CScanDialog::kStopId, "停止(&P)"), Push(ui::IDCANCEL, "關閉(&C)"));
}

// One decimal at most: 210 gives "210", 215.9 gives "215.9" and 297.18 gives "297.2". The C locale
// keeps the point as decimal sign, which Apply needs to parse the text again.
std::string Millimetres(double value) {
  return QLocale::c().toString(value, 'f', value == std::floor(value) ? 0 : 1).toStdString();
}

}  // namespace

CScanDialog::CScanDialog(TwainConnection& connection, QWidget* parent)
    : ui::Dialog(ScanTemplate(), parent), connection_(connection) {
  // With a parent only that window is blocked; without one the whole application is.
  setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
}

CScanDialog::~CScanDialog() {
  // The test keeps one dialog's end from clearing the pointer to another that was opened after it.
  if (g_showing == this) g_showing = nullptr;
}

const ui::MessageMap& CScanDialog::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CScanDialog>(ui::Dialog::BaseMap())
                              .Notify(kScanId, ui::BN_CLICKED, &CScanDialog::OnScan)
                              .Notify(kStopId, ui::BN_CLICKED, &CScanDialog::OnStop);
  return map;
}

bool CScanDialog::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  Fill();
  return true;
}

bool CScanDialog::Open() {
  if (!IsCreated()) {
    Create(parentWidget());
  } else {
    Fill();
    show();
  }
  open_ = true;
  g_showing = this;
  SetScanning(false);
  return true;
}

// Reached from TwainConnection::DisableSource. It ends the dialog directly, because OnCancel would
// ask the connection to close once more.
void CScanDialog::Close() {
  open_ = false;
  if (g_showing == this) g_showing = nullptr;
  EndDialog(ui::IDCANCEL);
}

void CScanDialog::Fill() {
  if (auto* modes = GetDlgItem<ui::ComboBox>(kModeId)) {
    modes->ResetContent();
    const int colour = modes->AddString("彩色");
    modes->SetItemData(colour, TwainConnection::kPixelRgb);
    const int grey = modes->AddString("灰階");
    modes->SetItemData(grey, TwainConnection::kPixelGray);
    const int art = modes->AddString("黑白");
    modes->SetItemData(art, TwainConnection::kPixelLineart);
    // A mode the device cannot report comes back as -1 and selects colour.
    const int now = connection_.GetCapability(TwainConnection::kCapPixelType);
    modes->SetCurSel(now == TwainConnection::kPixelGray      ? grey
                     : now == TwainConnection::kPixelLineart ? art
                                                             : colour);
  }
  const int dpi = connection_.GetCapability(TwainConnection::kCapResolution);
  // An unknown resolution leaves the field empty, which Apply then passes over.
  SetDlgItemText(kResolutionId, dpi > 0 ? std::to_string(dpi) : std::string());
  EnableDlgItem(kResolutionId, dpi > 0);
  const TwainConnection::Area area = connection_.GetArea();
  SetDlgItemText(kLeftId, Millimetres(area.left));
  SetDlgItemText(kTopId, Millimetres(area.top));
  SetDlgItemText(kRightId, Millimetres(area.right));
  SetDlgItemText(kBottomId, Millimetres(area.bottom));
  if (auto* sources = GetDlgItem<ui::ComboBox>(kSourceId)) {
    sources->ResetContent();
    // The order matters: Apply takes index 1 for the feeder and any other selection for the
    // flatbed.
    sources->AddString("平台");
    if (connection_.HasFeeder()) sources->AddString("自動送紙器 (多份文件)");
    sources->SetCurSel(connection_.GetCapability(TwainConnection::kCapFeeder) == 1 ? 1 : 0);
    sources->setEnabled(connection_.HasFeeder());
  }
}

void CScanDialog::Apply() {
  if (auto* modes = GetDlgItem<ui::ComboBox>(kModeId); modes && modes->GetCurSel() >= 0)
    connection_.SetCapability(TwainConnection::kCapPixelType,
                              int(modes->GetItemData(modes->GetCurSel())));
  bool ok = false;
  const int dpi = GetDlgItemInt(kResolutionId, &ok);
  if (ok && dpi > 0) connection_.SetCapability(TwainConnection::kCapResolution, dpi);
  // Text that is no number keeps the device's present value for that side.
  auto number = [&](UINT id, double fallback) {
    bool valid = false;
    const double value = QLocale::c().toDouble(QString::fromStdString(GetDlgItemText(id)), &valid);
    return valid ? value : fallback;
  };
  TwainConnection::Area area = connection_.GetArea();
  area.left = number(kLeftId, area.left);
  area.top = number(kTopId, area.top);
  area.right = number(kRightId, area.right);
  area.bottom = number(kBottomId, area.bottom);
  connection_.SetArea(area);
  if (auto* sources = GetDlgItem<ui::ComboBox>(kSourceId))
    connection_.SetCapability(TwainConnection::kCapFeeder, sources->GetCurSel() == 1 ? 1 : 0);
}

void CScanDialog::SetScanning(bool scanning) {
  for (UINT id : {kModeId, kResolutionId, kLeftId, kTopId, kRightId, kBottomId, kScanId})
    EnableDlgItem(id, !scanning);
  // Kept out of the loop above because the source list also needs a device with a feeder.
  EnableDlgItem(kSourceId, !scanning && connection_.HasFeeder());
  EnableDlgItem(kStopId, scanning);
  SetDlgItemText(kStatusId, scanning ? "正在掃描..." : "");
}

void CScanDialog::OnScan() {
  if (connection_.IsTransferring()) return;
  Apply();
  // The device may have taken other values than those typed, so the controls are read back: 400
  // dpi shows as 300 where only 150, 300 and 600 are listed.
  Fill();
  connection_.StartTransfer();
}

void CScanDialog::OnStop() {
  // This only asks for the stop; the controls change back when the connection's TransferDone runs.
  connection_.CancelTransfer();
}

void CScanDialog::OnCancel() {
  connection_.RequestClose();
}

CScanDialog* CScanDialog::Showing() {
  return g_showing;
}

}  // namespace acquire
