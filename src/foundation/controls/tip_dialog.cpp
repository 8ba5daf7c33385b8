/*
 * Implements the tip-of-the-day dialog and two message boxes with a check box that suppresses them
 * in future. The tip dialog reads one line at a time from a text file that stays open for the
 * dialog's lifetime, and it keeps the reading position, the file's time stamp and the startup
 * choice in the user's settings, so each opening goes on where the last one stopped. The message
 * boxes store nothing themselves: they track the check box in a member that the caller can ask for
 * afterwards. The helpers for icons, folders and flood filling serve these dialogs.
 */
#include "foundation/controls/tip_dialog.h"

#include <sys/stat.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QStyle>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

#include "foundation/registry/reg_key.h"
#include "resources/strings.h"
#include "ui/controls/static.h"
#include "ui/data_exchange.h"
#include "ui/draw.h"
#include "ui/icons.h"
#include "ui/message_box.h"

namespace foundation {

namespace {

constexpr UINT IDC_TIP_FRAME = 7006;
constexpr UINT IDC_TIP_NEXT = 7007;
constexpr UINT IDS_TIP_HEADING = 7002;
constexpr UINT IDS_TIP_NO_FILE = 7003;
constexpr UINT IDS_TIP_FILE_ERROR = 7004;
constexpr UINT IDC_NOSHOW_TEXT = 7701;
constexpr UINT IDC_NOSHOW_CHECK = 7702;
constexpr UINT IDC_NOSHOW_ICON = 7703;
constexpr UINT IDC_OKCANCEL_TEXT = 31001;
constexpr UINT IDC_OKCANCEL_CHECK = 31002;
constexpr UINT IDC_OKCANCEL_ICON = 31003;
constexpr UINT IDS_YES = 31004;
constexpr UINT IDS_NO = 31005;
// The size includes the terminating null, so one read takes at most 999 characters.
constexpr int kTipLineLimit = 1000;

ui::DialogTemplate TipTemplate() {
  using namespace ui::tpl;
  return Template(IDD_TIP, "今日提示")
      .Font("MS Sans Serif", 8)
      .Row(Make(ui::ControlKind::Label, IDC_TIP_FRAME).Stretch())
      .Row(Check(IDC_TIP_STARTUP, "開始時顯示(&S)"), Stretch(),
           Push(IDC_TIP_NEXT, "下一個提示(&N)"), DefPush(ui::IDOK, "確定"));
}

ui::DialogTemplate NoShowTemplate() {
  using namespace ui::tpl;
  return Template(IDD_NOSHOW_MESSAGE, "對話")
      .Row(Image(IDC_NOSHOW_ICON), Label("", IDC_NOSHOW_TEXT).Stretch())
      .Row(Check(IDC_NOSHOW_CHECK, "不再顯示(&D)"))
      .Row(Line())
      .Row(Stretch(), DefPush(ui::IDOK, "確定"));
}

ui::DialogTemplate OkCancelTemplate() {
  using namespace ui::tpl;
  return Template(IDD_OKCANCEL_NOSHOW, "對話")
      .Font("MS Sans Serif", 8)
      .Row(Image(IDC_OKCANCEL_ICON), Label("", IDC_OKCANCEL_TEXT).Stretch())
      .Row(Check(IDC_OKCANCEL_CHECK, ""))
      .Row(Line())
      .Row(Stretch(), DefPush(ui::IDOK, "確定"), Push(ui::IDCANCEL, "取消(&C)"));
}

// The modification time as ctime writes it, trailing blanks and the line end removed.
std::string FileTimeText(const std::string& path) {
  struct stat info {};
  // A file that cannot be examined gives an empty text, which the caller compares like any other
  // stamp. ctime works in local time and whole seconds, so a change of time zone alters the text
  // as well.
  if (::stat(path.c_str(), &info) != 0) return {};
  const std::time_t t = info.st_mtime;
  char buffer[64] = {};
  if (!ctime_r(&t, buffer)) return {};
  std::string text = buffer;
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\t'))
    text.pop_back();
  return text;
}

// The picture beside the heading: a light bulb on a white surface that takes the frame's
// shadow colour, as a bitmap of our own.
QImage TipBulb(QRgb shadow) {
  QImage image(32, 32, QImage::Format_RGB32);
  // The surface has to be one exact colour, since the flood fill compares whole pixel values. The
  // painter draws without antialiasing by default, so the outline has no blended fringe that would
  // be left behind.
  image.fill(Qt::white);
  {
    QPainter p(&image);
    p.setPen(QColor(96, 96, 0));
    p.setBrush(QColor(255, 230, 80));
    p.drawEllipse(8, 3, 16, 16);
    p.setBrush(QColor(160, 160, 160));
    p.drawRect(12, 19, 8, 8);
    p.drawLine(12, 22, 20, 22);
  }
  // The painter's block has ended by now, so nothing else is working on the image. The fill starts
  // in the corner and stops at the outline, leaving the bulb's own colours alone.
  FloodFillSurface(image, {0, 0}, qRgb(255, 255, 255), shadow);
  return image;
}

// The framed area of the tip dialog: heading, picture and the tip itself.
class TipPanel : public QWidget {
 public:
  // The panel keeps the address of the dialog's string, not a copy. A repaint is therefore all it
  // takes to show a new tip, and the string must stay in place for as long as the panel can paint.
  TipPanel(QWidget* parent, const std::string* tip) : QWidget(parent), tip_(tip) {
    setMinimumSize(420, 180);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QColor shadow = ui::ToQColor(ui::GetSysColor(ui::COLOR_BTNSHADOW));
    const QRect icon(12, 12, 32, 32);
    // The place starts at 68 and is 76 narrower than the panel, which leaves a margin of 8 on the
    // right; 72 and 80 do the same at the bottom.
    const QRect tipPlace(68, 72, width() - 76, height() - 80);
    p.fillRect(rect(), ui::ToQColor(ui::GetSysColor(ui::COLOR_WINDOW)));
    p.fillRect(QRect(0, 0, tipPlace.left() - 10, height()), shadow);
    // QRect::bottom() is the last row inside, here 12 + 32 - 1 = 43, so the rule is drawn at 43 +
    // 1 + 6 = 50.
    p.fillRect(QRect(0, icon.bottom() + 1 + 6, width(), 1), shadow);
    p.drawImage(icon.topLeft(), TipBulb(shadow.rgb()));
    QFont heading = font();
    heading.setPixelSize(22);
    heading.setStyleHint(QFont::Serif);
    QFont text = font();
    text.setPixelSize(16);
    text.setStyleHint(QFont::SansSerif);
    p.setPen(ui::ToQColor(ui::GetSysColor(ui::COLOR_WINDOWTEXT)));
    p.setFont(heading);
    p.drawText(QRect(tipPlace.left(), icon.top(), tipPlace.width(), tipPlace.bottom() - icon.top()),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               QString::fromStdString(resources::LoadString(IDS_TIP_HEADING)));
    p.setFont(text);
    // Trimming takes off the line end that fgets leaves on the tip.
    p.drawText(tipPlace, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               QString::fromStdString(*tip_).trimmed());
  }

 private:
  const std::string* tip_;
};

void SetIconOf(ui::Dialog& dialog, UINT controlId, UINT iconId) {
  // Does nothing when the dialog has no static control with this id.
  if (auto* image = dialog.GetDlgItem<ui::Static>(controlId))
    image->SetIcon(SystemOrProgramIcon(iconId), 32);
}

}  // namespace

// A file beside the executable takes precedence over the shared data folder. The second folder is
// returned without a look at whether the file is there; the caller finds out when opening it.
std::string TipsFolder(const std::string& fileName) {
  const QString bin = QCoreApplication::applicationDirPath();
  if (QFileInfo::exists(bin + "/" + QString::fromStdString(fileName))) return bin.toStdString();
  return QDir::cleanPath(bin + "/../share/picora").toStdString();
}

void FloodFillSurface(QImage& image, QPoint seed, QRgb surface, QRgb fill) {
  // Equal colours must stop here: a filled pixel would still match the surface and the loop below
  // would never end.
  if (!image.rect().contains(seed) || surface == fill) return;
  if (image.pixel(seed) != surface) return;
  std::vector<QPoint> stack{seed};
  while (!stack.empty()) {
    const QPoint pt = stack.back();
    stack.pop_back();
    // Neighbours are pushed unchecked and tested when popped. A pixel can be on the stack several
    // times, but after its first visit it no longer matches, so the other entries fall through. An
    // explicit stack also avoids deep recursion on large surfaces.
    if (!image.rect().contains(pt) || image.pixel(pt) != surface) continue;
    image.setPixel(pt, fill);
    stack.push_back({pt.x() + 1, pt.y()});
    stack.push_back({pt.x() - 1, pt.y()});
    stack.push_back({pt.x(), pt.y() + 1});
    stack.push_back({pt.x(), pt.y() - 1});
  }
}

// The listed ids take their picture from the current Qt style; any other id goes to the program's
// own icons.
QIcon SystemOrProgramIcon(UINT id) {
  QStyle* style = QApplication::style();
  switch (id) {
    case 32512:
      return style->standardIcon(QStyle::SP_ComputerIcon);
    case 32513:
      return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case 32514:
      return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    case 32515:
      return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case 32516:
      return style->standardIcon(QStyle::SP_MessageBoxInformation);
    default:
      return ui::LoadIcon(id);
  }
}

// ---- CTipDlg

CTipDlg::CTipDlg(QWidget* parent, const char* fileName) : ui::Dialog(TipTemplate(), parent) {
  SetControlClass(IDC_TIP_FRAME, [this](QWidget* p, const ui::ControlTemplate&) {
    return new TipPanel(p, &tip_);
  });
  RegKey settings;
  settings.Open(platform::HKEY_CURRENT_USER, kTipSettingsKey);
  // The setting is stored inverted, 0 for show, so a user without a stored value gets the tips.
  showAtStartup_ = settings.GetDWORD("StartUp", 0) == 0;
  long position = long(settings.GetDWORD("FilePos", 0));
  const std::string name = fileName ? fileName : kDefaultTipsFile;
  const std::filesystem::path path = std::filesystem::path(TipsFolder(name)) / name;
  file_ = std::fopen(path.c_str(), "r");
  // Without a file the tip area shows a message instead, and the null pointer tells the other
  // methods that there is nothing to read, save or close.
  if (!file_) {
    tip_ = resources::LoadString(IDS_TIP_NO_FILE);
    return;
  }
  const std::string stamp = FileTimeText(path.string());
  DWORD size = 0;
  const auto stored = settings.GetString("TimeStamp", &size);
  // The length is bounded by the stored size and by the first null character, so the value is read
  // correctly with or without a terminator.
  const std::string storedText =
      stored ? std::string(reinterpret_cast<const char*>(stored.get()),
                           strnlen(reinterpret_cast<const char*>(stored.get()), size))
             : std::string();
  // A changed file makes the old offset meaningless, as it could fall in the middle of a line, so
  // reading starts again at the top.
  if (stamp != storedText) {
    settings.SetString("TimeStamp", stamp);
    position = 0;
  }
  // An offset beyond the end is no error for fseek; the first read then fails and ReadNextTip goes
  // back to the start.
  if (std::fseek(file_, position, SEEK_SET) != 0)
    ui::MessageBox(parent, resources::LoadString(IDS_TIP_FILE_ERROR), {}, ui::MB_OK);
  ReadNextTip();
}

CTipDlg::~CTipDlg() {
  if (!file_) return;
  // The position is just behind the tip last read, so the next opening begins with the following
  // one. It has to be taken before the file is closed, and a failed ftell (-1) leaves the stored
  // value alone. This happens however the dialog was closed.
  const long position = std::ftell(file_);
  RegKey settings;
  settings.Open(platform::HKEY_CURRENT_USER, kTipSettingsKey);
  if (position >= 0) settings.SetDWORD("FilePos", DWORD(position));
  std::fclose(file_);
}

const ui::MessageMap& CTipDlg::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CTipDlg>(ui::Dialog::BaseMap())
                              .Command(IDC_TIP_NEXT, &CTipDlg::OnNextTip);
  return map;
}

// Takes the next line that holds a tip and wraps round at the end of the file. If the last tip was
// shown before, the first read fails, the file is rewound and the first tip comes up. A second
// failure means the whole file has been read without finding one.
void CTipDlg::ReadNextTip() {
  if (!file_) return;
  char line[kTipLineLimit];
  bool rewound = false;
  for (;;) {
    if (!std::fgets(line, sizeof line, file_)) {
      // A file with no tip line at all must not keep us reading round and round.
      if (rewound) {
        tip_ = resources::LoadString(IDS_TIP_NO_FILE);
        return;
      }
      rewound = true;
      // Clears the end-of-file and error marks before the second pass.
      std::clearerr(file_);
      if (std::fseek(file_, 0, SEEK_SET) != 0) {
        ui::MessageBox(this, resources::LoadString(IDS_TIP_FILE_ERROR), {}, ui::MB_OK);
        tip_ = resources::LoadString(IDS_TIP_NO_FILE);
        return;
      }
      continue;
    }
    // Only the first character decides, so a tip line must not be indented.
    const char first = line[0];
    // Comments and blank lines (also those of files written with CR LF line ends).
    if (first == '\t' || first == '\n' || first == ' ' || first == ';' || first == '\r' ||
        first == '\0')
      continue;
    tip_ = line;
    return;
  }
}

bool CTipDlg::OnInitDialog() {
  const bool result = ui::Dialog::OnInitDialog();
  // With no file a further tip cannot be read, so the button is switched off.
  if (!file_) EnableDlgItem(IDC_TIP_NEXT, false);
  return result;
}

void CTipDlg::DoDataExchange(ui::DataExchange& dx) {
  dx.Check(IDC_TIP_STARTUP, showAtStartup_);
}

void CTipDlg::OnNextTip() {
  ReadNextTip();
  UpdateData(false);
  update();
  // The tip is not part of the data exchange: the panel reads it while painting, so it is told to
  // repaint.
  if (QWidget* panel = GetDlgItem(IDC_TIP_FRAME)) panel->update();
}

void CTipDlg::OnOK() {
  ui::Dialog::OnOK();
  RegKey settings;
  settings.Open(platform::HKEY_CURRENT_USER, kTipSettingsKey);
  // Written only on OK, so closing the dialog another way leaves the startup choice as it was,
  // unlike the reading position.
  settings.SetDWORD("StartUp", showAtStartup_ ? 0 : 1);
}

// ---- CNoShowMessageBox

CNoShowMessageBox::CNoShowMessageBox(QWidget* parent, UINT textId, UINT captionId, UINT iconId)
    : ui::Dialog(NoShowTemplate(), parent),
      text_(resources::LoadString(textId)),
      caption_(resources::LoadString(captionId)),
      iconId_(iconId) {}

const ui::MessageMap& CNoShowMessageBox::GetMessageMap() const {
  static const auto map =
      ui::MessageMap::For<CNoShowMessageBox>(ui::Dialog::BaseMap())
          .Notify(IDC_NOSHOW_CHECK, ui::BN_CLICKED, &CNoShowMessageBox::OnCheck);
  return map;
}

bool CNoShowMessageBox::OnInitDialog() {
  const bool result = ui::Dialog::OnInitDialog();
  // The texts were loaded in the constructor, but the controls can take them only now that the
  // base class has set up the dialog.
  SetIconOf(*this, IDC_NOSHOW_ICON, iconId_);
  SetDlgItemText(IDC_NOSHOW_TEXT, text_);
  SetWindowText(caption_);
  return result;
}

int CNoShowMessageBox::Show() {
  QApplication::beep();
  return DoModal();
}

void CNoShowMessageBox::OnCheck() {
  // Recorded at each click, so the answer is known however the box is closed.
  noShow_ = IsDlgButtonChecked(IDC_NOSHOW_CHECK);
}

// ---- COkCancelNoShowMessageBox

COkCancelNoShowMessageBox::COkCancelNoShowMessageBox(UINT textId, UINT checkLabelId, UINT captionId,
                                                     UINT iconId, int initialNoShow,
                                                     QWidget* parent, bool yesNo)
    : ui::Dialog(OkCancelTemplate(), parent),
      textId_(textId),
      checkLabelId_(checkLabelId),
      captionId_(captionId),
      iconId_(iconId),
      noShow_(initialNoShow ? 1 : 0),
      yesNo_(yesNo) {}

const ui::MessageMap& COkCancelNoShowMessageBox::GetMessageMap() const {
  static const auto map =
      ui::MessageMap::For<COkCancelNoShowMessageBox>(ui::Dialog::BaseMap())
          .Notify(IDC_OKCANCEL_CHECK, ui::BN_CLICKED, &COkCancelNoShowMessageBox::OnCheck);
  return map;
}

// Fills in the texts from the ids kept by the constructor. In the yes/no form only the button
// labels change: the buttons keep the ids of OK and Cancel, so callers test the same results.
bool COkCancelNoShowMessageBox::OnInitDialog() {
  const bool result = ui::Dialog::OnInitDialog();
  SetWindowText(resources::LoadString(captionId_));
  SetDlgItemText(IDC_OKCANCEL_TEXT, resources::LoadString(textId_));
  SetDlgItemText(IDC_OKCANCEL_CHECK, resources::LoadString(checkLabelId_));
  SetIconOf(*this, IDC_OKCANCEL_ICON, iconId_);
  if (yesNo_) {
    SetDlgItemText(ui::IDOK, resources::LoadString(IDS_YES));
    SetDlgItemText(ui::IDCANCEL, resources::LoadString(IDS_NO));
  }
  // The box shows the answer GetNoShow would give, and Cancel follows it from the start.
  CheckDlgButton(IDC_OKCANCEL_CHECK, noShow_);
  // With the box ticked, Cancel is disabled, so a choice not to be asked again goes with OK. An
  // initial value of 5 was reduced to 1 by the constructor, so the box opens ticked with Cancel
  // off.
  EnableDlgItem(ui::IDCANCEL, noShow_ == 0);
  return result;
}

void COkCancelNoShowMessageBox::OnCheck() {
  noShow_ = IsDlgButtonChecked(IDC_OKCANCEL_CHECK) ? 1 : 0;
  // Keeps the button in step with each click: clearing the tick makes Cancel available again.
  EnableDlgItem(ui::IDCANCEL, noShow_ == 0);
}

}  // namespace foundation
