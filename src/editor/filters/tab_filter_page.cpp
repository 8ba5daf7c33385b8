/*
 * Gives filter pages their shared behaviour: it connects a page to its host, turns a processing
 * request into a Render call, moves settings in and out of a blob as text, and places the preset
 * bar on pages that have one. Initialize stores the host, which the settings notice, the tool
 * release and the compare key go through; without a host these do nothing. An event filter on the
 * whole application lets a held Z show the unedited image while the key goes to this page.
 */
#include "editor/filters/tab_filter_page.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

#include "editor/document/command_document.h"
#include "editor/document/settings_blob.h"
#include "editor/manager/filter_cb.h"
#include "platform/utf8.h"
#include "resources/strings.h"
#include "ui/controls/buttons.h"

namespace editor {

CTabFilterPage::CTabFilterPage(ui::DialogTemplate pageTemplate, QWidget* parent)
    : ui::Dialog(std::move(pageTemplate), parent) {}

// The host is still called from here, so it has to outlive the page unless it was never set.
CTabFilterPage::~CTabFilterPage() {
  // A page still observing the tool lets it go with itself.
  DetachFromTool();
}

// The order counts: the buttons get their smaller minimum first, then widgets and layouts are told
// to measure again. Only children that exist after the base Create are covered. The base result is
// returned unchanged.
bool CTabFilterPage::Create(QWidget* parent) {
  const bool created = ui::Dialog::Create(parent);
  for (QPushButton* button : findChildren<QPushButton*>())
    button->setMinimumWidth(ui::PushButtonLeastSize(button).width());
  // A hidden page's rows and controls keep what they measured until it is first shown: they
  // measure the narrower buttons now, so that the layouts around the page learn its size.
  for (QWidget* child : findChildren<QWidget*>()) child->updateGeometry();
  for (QLayout* rows : findChildren<QLayout*>()) rows->invalidate();
  return created;
}

int CTabFilterPage::Initialize(FilterInfo* /*info*/, IFilterCB* newHost) {
  host = newHost;
  return 1;
}

// Gives 1 with a new image in *result, or 0. Null arguments leave *result alone; otherwise its old
// value is overwritten without being freed. A null previewFlag counts as no preview.
int CTabFilterPage::Process(const imaging::Dib* source, imaging::Dib** result, const RECT*,
                            int scaleNum, int scaleDen, imaging::DibProgressProc progress,
                            imaging::DibProgressContext context, int* previewFlag) {
  if (!source || !result) return 0;
  *result = Render({source, scaleNum, scaleDen, progress, context, previewFlag && *previewFlag});
  return *result ? 1 : 0;
}

// The caller owns the copy; null means the copy came out empty.
imaging::Dib* CTabFilterPage::UnchangedCopy(const imaging::Dib& source) {
  auto copy = std::make_unique<imaging::Dib>();
  copy->Copy(source);
  return copy->IsEmpty() ? nullptr : copy.release();
}

std::string CTabFilterPage::GetDescription(int /*forHistory*/) {
  return {};
}

void CTabFilterPage::FillInfo(FilterInfo* info, std::uint32_t flags, std::uint32_t options,
                              UINT titleId) {
  if (!info) return;
  info->flags = flags;
  info->renderFlags = options;
  const std::string title = resources::LoadString(titleId);
  // One byte is kept back for the terminator, so a title of any length fits the fixed array. kept
  // is a view, so title has to stay alive until the bytes are copied.
  const std::string_view kept = platform::utf8::Cut(title, sizeof(info->name) - 1);
  std::memcpy(info->name, kept.data(), kept.size());
  info->name[kept.size()] = '\0';
}

bool CTabFilterPage::ParseSettings(const SettingsBlob* blob, CommandDocument* document) {
  if (!blob || !document) return false;
  int size = 0;
  const char* data = blob->GetData(&size);
  // Only a text that ends inside the bytes present is read.
  if (!data || size <= 0 || !std::memchr(data, '\0', std::size_t(size))) return false;
  // The terminator found above keeps strlen inside the blob; bytes after the first terminator are
  // ignored.
  return document->Parse(std::string_view(data, std::strlen(data))) != 0;
}

// Accepts a whole decimal integer only: "12" is read, while "12px", " 12" and "+12" are refused,
// and *value then stays as it was.
bool CTabFilterPage::ReadIntSetting(CommandDocument& document, std::string_view id, int* value) {
  const XmlElement* element = document.FindParameter(id, "int", 0);
  const char* text = element ? element->GetText() : nullptr;
  if (!text || !value) return false;
  const std::string_view digits(text);
  long long number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (end != digits.data() + digits.size() || digits.empty()) return false;
  // from_chars leaves number unchanged on overflow, so the sign of the text picks the limit. The
  // clamp below then narrows it to int: "99999999999" fits a long long but ends as the largest
  // int.
  if (error == std::errc::result_out_of_range)
    number = digits.front() == '-' ? std::numeric_limits<long long>::min()
                                   : std::numeric_limits<long long>::max();
  else if (error != std::errc())
    return false;
  *value = int(std::clamp<long long>(number, std::numeric_limits<int>::min(),
                                     std::numeric_limits<int>::max()));
  return true;
}

int CTabFilterPage::ReadSettings(SettingsBlob* /*blob*/) {
  return 0;
}

int CTabFilterPage::WriteSettings(SettingsBlob* blob) {
  if (!blob) return 0;
  std::string text;
  Serialize(&text);
  // The extra byte is the terminator, without which ParseSettings refuses the blob.
  blob->SetData(int(text.size()) + 1, text.c_str());
  return 1;
}

void CTabFilterPage::SettingsChanged() {
  if (host) host->OnSettingsChanged(0);
}

// ---- presets ----------------------------------------------------------------------------------

int CTabFilterPage::LoadPresets(const std::string& keyName) {
  // Pages without presets answer 0 and never touch the preset object; the other preset methods
  // keep the same guard.
  return HasPresets() ? presets.LoadList(keyName) : 0;
}

int CTabFilterPage::SavePresets() {
  return HasPresets() ? presets.SaveList() : 0;
}

int CTabFilterPage::LoadDefaultPresets() {
  return HasPresets() ? presets.LoadDefaults() : 0;
}

void CTabFilterPage::RememberLastUsed() {
  if (HasPresets()) presets.RecordLastUsed();
}

void CTabFilterPage::CheckPresetSelection() {
  if (HasPresets()) presets.CheckSelection();
}

// ---- window -----------------------------------------------------------------------------------

bool CTabFilterPage::OnInitDialog() {
  // The base runs first, so the page's own controls and layout are in place before the bar is
  // inserted above them.
  ui::Dialog::OnInitDialog();
  if (HasPresets()) {
    presets.SetOwnerPage(this);
    presets.Create(this);
    // The bar's group box lines up with the page's own rows: the page's margins are the
    // bar's too.
    if (QLayout* bar = presets.layout()) bar->setContentsMargins(0, 0, 0, 0);
    // At the page's top, above the page's own rows.
    if (auto* rows = qobject_cast<QBoxLayout*>(layout()))
      rows->insertWidget(0, &presets);
    else
      presets.move(0, 0);
    presets.show();
  }
  // Key events go to the widget with the focus, not to the page, so the filter sits on the
  // application. Qt drops it when the page is destroyed.
  qApp->installEventFilter(this);
  return true;
}

void CTabFilterPage::LoadAccelerators(UINT id) {
  // The first nonzero id wins; later calls change nothing.
  if (!acceleratorId) acceleratorId = id;
}

void CTabFilterPage::DetachFromTool() {
  if (!host) return;
  if (CEditViewTool* tool = host->GetTool()) {
    // The page detaches while the tool is still held, and only then is the tool released through
    // the host.
    tool->Detach(this);
    host->ReleaseTool();
  }
}

// A press of Z switches to view 0 and its release back to view 1. True means the key is used up.
// Keys for widgets outside this page are left alone.
bool CTabFilterPage::PreTranslateKey(QWidget* target, QKeyEvent* key) {
  if (!host || key->key() != Qt::Key_Z) return false;
  if (target != this && !isAncestorOf(target)) return false;
  if (key->type() == QEvent::KeyPress) {
    // Ctrl+Z and Shift+Z pass through for other uses.
    if (key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) return false;
    // Held down, the key repeats: the unedited image is shown already.
    if (!key->isAutoRepeat()) host->SelectViewOrEditTab(0);
    compareKeyDown = true;
    return true;
  }
  // A release counts only after a press taken here, so letting go of Ctrl+Z does not switch the
  // view.
  if (!compareKeyDown) return false;
  // Some platforms send releases while a key repeats; they are swallowed, so the view does not
  // flicker back before the key is really up.
  if (key->isAutoRepeat()) return true;
  compareKeyDown = false;
  host->SelectViewOrEditTab(1);
  return true;
}

bool CTabFilterPage::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // The event type and widget tests come first because they make the two casts below valid; key
  // events can also reach objects that are not widgets.
  if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && watched->isWidgetType() &&
      PreTranslateKey(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event)))
    return true;
  return ui::Dialog::eventFilter(watched, event);
}

}  // namespace editor
