#include "viewer/image_flipper_dlg.h"

#include <QAbstractButton>
#include <QIntValidator>
#include <QLineEdit>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "frames/help_file.h"
#include "resources/strings.h"
#include "ui/controls/edit.h"
#include "ui/controls/slider.h"
#include "ui/help.h"

namespace viewer {
namespace {

constexpr int kDelays[kFlipDelayCount] = {
    0,       30,      100,     500,      1000,     2000,     3000,     4000,   5000,    6000,
    7000,    8000,    9000,    10000,    15000,    20000,    30000,    45000,  60000,   120000,
    180000,  240000,  300000,  360000,   420000,   480000,   540000,   600000, 1200000, 1800000,
    2400000, 3600000, 7200000, 14400000, 28800000, 86400000, 864000000};

constexpr UINT kStringNoDelay = 1097;
constexpr UINT kStringSecond = 1002, kStringSeconds = 1003;
constexpr UINT kStringMinute = 1004, kStringMinutes = 1005;
constexpr UINT kStringHour = 1006, kStringHours = 1007;
constexpr UINT kStringDay = 1008, kStringDays = 1009;
constexpr UINT kFlipperHelpTopic = 11100;
constexpr int kSliderTicks = 3;

// (control, topic) pairs of the pop-up help, ended by two zeros.
constexpr DWORD kHelpIds[] = {IDC_FLIP_ORDER_GROUP,
                              11101,
                              IDC_FLIP_FORWARD,
                              11101,
                              IDC_FLIP_REVERSE,
                              11101,
                              IDC_FLIP_RANDOM,
                              11101,
                              IDC_FLIP_REPEAT,
                              11102,
                              IDC_FLIP_SLIDER,
                              11103,
                              IDC_FLIP_PLAY_AUDIO,
                              11104,
                              0,
                              0};

long long Distance(long long a, long long b) {
  return a > b ? a - b : b - a;
}

// The typed delay: digits that fit an int; nothing for an empty or too long number.
bool ParseDelay(const std::string& text, int& out) {
  if (text.empty()) return false;
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > INT_MAX)
    return false;
  out = int(value);
  return true;
}

}  // namespace

int FlipDelayAt(int index) {
  return index >= 0 && index < kFlipDelayCount ? kDelays[index] : 0;
}

int FindNearestDelayIndex(long long milliseconds) {
  int index = 0;
  while (index + 1 < kFlipDelayCount &&
         Distance(kDelays[index + 1], milliseconds) <= Distance(kDelays[index], milliseconds))
    ++index;
  return index;
}

std::string FormatDelayText(long long ms) {
  if (ms == 0) return resources::LoadString(kStringNoDelay);
  if (ms < 1000) return {};
  long long n = 0;
  UINT one = 0, many = 0;
  if (ms <= 59999) {
    n = (ms + 500) / 1000;
    one = kStringSecond, many = kStringSeconds;
  } else if (ms <= 3599999) {
    n = (ms + 30000) / 60000;
    one = kStringMinute, many = kStringMinutes;
  } else if (ms <= 86399999) {
    n = (ms + 1800000) / 3600000;
    one = kStringHour, many = kStringHours;
  } else {
    n = (ms + 43200000) / 86400000;
    one = kStringDay, many = kStringDays;
  }
  return "(" + std::to_string(n) + " " + resources::LoadString(n == 1 ? one : many) + ")";
}

CImageFlipperDlg::CImageFlipperDlg(foundation::LockedShared<app::CViewerOptions> options,
                                   QWidget* parent)
    : ui::Dialog(Template(), parent), options_(std::move(options)) {}

ui::DialogTemplate CImageFlipperDlg::Template() {
  using namespace ui::tpl;
  return ui::tpl::Template(IDD_IMAGE_FLIPPER, "自動播放")
      .Row(Group("播放順序(&Q)", IDC_FLIP_ORDER_GROUP)
               .Row(Radio(IDC_FLIP_FORWARD, "往前播放").Group())
               .Row(Radio(IDC_FLIP_REVERSE, "反向播放"))
               .Row(Radio(IDC_FLIP_RANDOM, "隨機播放"))
               .Row(Check(IDC_FLIP_REPEAT, "重複播放(&R)").Group()))
      .Row(Group("延遲(&D)")
               .Row(Slider(IDC_FLIP_SLIDER).Range(0, kFlipDelayCount - 1).Stretch())
               .Row(Edit(IDC_FLIP_DELAY, ui::ES_NUMBER).Chars(10), Label("毫秒(&M)"),
                    Label("", IDC_FLIP_DELAY_TEXT).Stretch()))
      .Row(Group("音效").Row(Check(IDC_FLIP_PLAY_AUDIO, "播放音效片段(&P)")))
      .Buttons({ui::IDOK, ui::IDCANCEL, ui::IDHELP});
}

const ui::MessageMap& CImageFlipperDlg::GetMessageMap() const {
  static const auto map =
      ui::MessageMap::For<CImageFlipperDlg>(ui::Dialog::BaseMap())
          .NotifyRange(IDC_FLIP_FORWARD, IDC_FLIP_RANDOM, ui::BN_CLICKED,
                       &CImageFlipperDlg::OnOrder)
          .Notify(IDC_FLIP_REPEAT, ui::BN_CLICKED, &CImageFlipperDlg::OnRepeat)
          .Notify(IDC_FLIP_PLAY_AUDIO, ui::BN_CLICKED, &CImageFlipperDlg::OnPlayAudio)
          .Notify(IDC_FLIP_DELAY, ui::EN_CHANGE, &CImageFlipperDlg::OnDelayEdited)
          .Notify(ui::IDHELP, ui::BN_CLICKED, &CImageFlipperDlg::OnHelpButton)
          .Message(ui::WM_HSCROLL, &CImageFlipperDlg::OnSlider)
          .Message(ui::WM_HELP, &CImageFlipperDlg::OnHelpRequest)
          .Message(ui::WM_CONTEXTMENU, &CImageFlipperDlg::OnContextHelp);
  return map;
}

bool CImageFlipperDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  if (!options_.IsEmpty()) {
    auto access = options_.Access();
    // A stored 3 (random backwards) is offered as random.
    order = access->ssSequenceMode == 3 ? 2 : access->ssSequenceMode;
    repeat = access->ssWrap;
    delay = access->ssFlipDelay;
    playAudio = access->ssPlayAudio;
  }
  if (order < 0 || order > 2) order = 0;
  if (delay < 0) delay = 0;
  if (auto* start = qobject_cast<QAbstractButton*>(GetDlgItem(ui::IDOK))) start->setText("開始");
  CheckRadioButton(IDC_FLIP_FORWARD, IDC_FLIP_RANDOM, IDC_FLIP_FORWARD + UINT(order));
  CheckDlgButton(IDC_FLIP_REPEAT, repeat ? 1 : 0);
  CheckDlgButton(IDC_FLIP_PLAY_AUDIO, playAudio ? 1 : 0);
  if (auto* slider = GetDlgItem<ui::SliderCtrl>(IDC_FLIP_SLIDER)) {
    slider->SetRange(0, kFlipDelayCount - 1);
    slider->SetTicFreq(kSliderTicks);
    slider->SetPageSize(kSliderTicks);
    slider->SetPos(FindNearestDelayIndex(delay));
  }
  if (auto* edit = GetDlgItem<ui::Edit>(IDC_FLIP_DELAY); edit && edit->lineEdit()) {
    // Every number an int holds, and no more.
    edit->lineEdit()->setValidator(new QIntValidator(0, INT_MAX, edit->lineEdit()));
    edit->lineEdit()->setAlignment(Qt::AlignRight);
    settingEdit_ = true;
    edit->SetWindowText(std::to_string(delay));
    settingEdit_ = false;
  }
  ShowDelayText(delay);
  return true;
}

void CImageFlipperDlg::OnOrder(UINT id) {
  order = int(id - IDC_FLIP_FORWARD);
}

void CImageFlipperDlg::OnRepeat() {
  repeat = IsDlgButtonChecked(IDC_FLIP_REPEAT) ? 1 : 0;
}

void CImageFlipperDlg::OnPlayAudio() {
  playAudio = IsDlgButtonChecked(IDC_FLIP_PLAY_AUDIO) ? 1 : 0;
}

LRESULT CImageFlipperDlg::OnSlider(WPARAM, LPARAM control) {
  auto* slider = GetDlgItem<ui::SliderCtrl>(IDC_FLIP_SLIDER);
  if (!slider || reinterpret_cast<QWidget*>(control) != slider) return 0;
  delay = FlipDelayAt(slider->GetPos());
  if (auto* edit = GetDlgItem<ui::Edit>(IDC_FLIP_DELAY)) {
    settingEdit_ = true;
    edit->SetWindowText(std::to_string(delay));
    settingEdit_ = false;
  }
  ShowDelayText(delay);
  return 0;
}

void CImageFlipperDlg::OnDelayEdited() {
  if (settingEdit_) return;
  auto* edit = GetDlgItem<ui::Edit>(IDC_FLIP_DELAY);
  int typed = 0;
  // An empty edit or a number beyond an int keeps the last delay.
  if (!edit || !ParseDelay(edit->GetWindowText(), typed)) return;
  delay = typed;
  if (auto* slider = GetDlgItem<ui::SliderCtrl>(IDC_FLIP_SLIDER))
    slider->SetPos(FindNearestDelayIndex(typed));
  ShowDelayText(typed);
}

void CImageFlipperDlg::ShowDelayText(long long milliseconds) {
  SetDlgItemText(IDC_FLIP_DELAY_TEXT, FormatDelayText(milliseconds));
}

void CImageFlipperDlg::OnOK() {
  order = int(GetCheckedRadioButton(IDC_FLIP_FORWARD, IDC_FLIP_RANDOM)) - int(IDC_FLIP_FORWARD);
  if (order < 0 || order > 2) order = 0;
  repeat = IsDlgButtonChecked(IDC_FLIP_REPEAT) ? 1 : 0;
  playAudio = IsDlgButtonChecked(IDC_FLIP_PLAY_AUDIO) ? 1 : 0;
  if (!options_.IsEmpty()) {
    auto access = options_.Access();
    access->ssSequenceMode = order;
    access->ssWrap = repeat;
    access->ssFlipDelay = delay;
    access->ssPlayAudio = playAudio;
    access->Save();
  }
  ui::Dialog::OnOK();
}

void CImageFlipperDlg::OnHelpButton() {
  ui::HtmlHelp(this, app::kHelpFileName, ui::HH_HELP_CONTEXT, kFlipperHelpTopic);
}

LRESULT CImageFlipperDlg::OnHelpRequest(WPARAM, LPARAM info) {
  return ui::ShowHelpRequest(this, app::kHelpFileName, info,
                             {std::begin(kHelpIds), std::end(kHelpIds)});
}

LRESULT CImageFlipperDlg::OnContextHelp(WPARAM window, LPARAM) {
  return ui::ShowContextHelp(this, app::kHelpFileName, window,
                             {std::begin(kHelpIds), std::end(kHelpIds)});
}

}  // namespace viewer
