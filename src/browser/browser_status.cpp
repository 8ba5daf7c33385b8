/*
 * Builds the window's title and the texts of the status bar, and puts them on the window.
 * UpdateStatusBar gathers the listed, selected and focused items, has CollectStatusFacts read the
 * focused one, and passes plain values to ComposeStatusTexts. The result is a fixed set of five
 * texts, of which ShowStatusTexts displays those that are not empty. UpdateTitle works in the same
 * way, with BrowserTitleText making the text from the scope's description. Lengths are counted in
 * UTF-8 characters, not bytes, so a cut does not split a character.
 */
#include "browser/browser_status.h"

#include <QFontMetrics>
#include <QIcon>

#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "catalog/storage/records.h"
#include "foundation/util/format_helpers.h"
#include "panes/status_bar.h"
#include "resources/strings.h"

namespace {

constexpr UINT kStringOneObject = 995;
constexpr UINT kStringObjects = 996;
constexpr UINT kStringSelectedFiles = 998;
constexpr UINT kStringNotAvailable = 860;
constexpr UINT kStringProgramTitle = 1034;
// Indexed by the date type, so the order must match the cases in CollectStatusFacts and the range
// check in ComposeStatusTexts.
constexpr UINT kDateLabels[] = {1174, 1175, 1176, 1188, 861};
// The read mode that answers from what the item holds or the catalog has, never the file.
constexpr int kCatalogOnly = 1;

// The first pane's text is bounded as the status bar always bounded it.
constexpr std::size_t kPaneZeroLimit = 99;
// Either way a shown name has at most 39 characters: 39 kept, or 36 and three dots.
constexpr std::size_t kNameKept = 39;
constexpr std::size_t kNameCut = 36;

// In UTF-8 the bytes after the first of a character have the form 10xxxxxx. For "é" (C3 A9), A9 &
// C0 is 80, a continuation, while C3 & C0 is C0, the start of a character.
bool IsContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

std::string Formatted(UINT id, int number) {
  return foundation::FormatResString(id, number);
}

}  // namespace

std::size_t CharCount(const std::string& text) {
  std::size_t count = 0;
  for (unsigned char c : text)
    if (!IsContinuation(c)) ++count;
  return count;
}

// The cut falls where the character after the last wanted one starts. For "aéb" and 2, "b" at byte
// 3 is reached with two seen, and the first three bytes are returned. A text with no more than
// `count` characters comes back whole.
std::string LeftChars(const std::string& text, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsContinuation(static_cast<unsigned char>(text[i]))) continue;
    if (seen == count) return text.substr(0, i);
    ++seen;
  }
  return text;
}

std::string BrowserTitleText(const std::string& description, int scopeMode, int folderCount,
                             bool showFullPath) {
  std::string title = description;
  if (scopeMode == kScopeModeFolders && folderCount == 1 && !showFullPath) {
    // "/data/pictures" gives "pictures", while "/data/" stays whole because nothing follows its
    // last slash.
    const std::size_t slash = description.rfind('/');
    if (slash != std::string::npos && slash + 1 < description.size())
      title = description.substr(slash + 1);
  }
  return title + " - " + resources::LoadString(kStringProgramTitle);
}

std::string StatusNameText(const std::string& name) {
  const std::size_t length = CharCount(name);
  if (length < 41) return LeftChars(name, kNameKept);
  return LeftChars(name, kNameCut) + "...";
}

StatusItemFacts CollectStatusFacts(const DirEntryRefCountPtr& item, int dateType) {
  StatusItemFacts facts;
  facts.dateType = dateType;
  // Without an item only the date type is set; the other facts keep their defaults.
  if (!item) return facts;
  facts.name = item->GetDisplayName();
  if (item->IsShortcut())
    if (DirEntryRefCountPtr target = item->GetShortcutTarget())
      facts.name += " -> " + target->GetPath();
  const bool folder = item->IsFolder();
  facts.isImage = !folder && item->IsImage();
  facts.showSize = !item->IsRoot() && (item->IsFile() || facts.isImage) && !folder;
  // The catalog date and the EXIF date come only from the catalog; the file's own dates
  // are read from the file when the item has not been catalogued.
  const bool catalogued = dateType >= 3 ? item->IsCatalogued() : false;
  // Must come before ReadRecord below, which takes the file's dates from the item's record.
  if (dateType < 3) item->ReadFileData();
  // Never from the file: a read of it could ask for a disc that is not in a drive.
  if (facts.isImage) item->GetDimensionsText(facts.dimensions, kCatalogOnly);
  // The callback fills `facts` by reference. `date` points into the record, so it is converted
  // here, while the record is still at hand.
  item->ReadRecord([&](const catalog::CDBAssetRec& rec) {
    facts.size = static_cast<std::int64_t>(rec.size);
    facts.caption = rec.caption;
    const catalog::DBDateTime* date = nullptr;
    switch (dateType) {
      case 0:
        date = &rec.ftModified;
        break;
      case 1:
        date = &rec.ftCreated;
        break;
      case 2:
        date = &rec.ftAccessed;
        break;
      case 3:
        date = catalogued ? &rec.zavDate : nullptr;
        break;
      case 4:
        date = catalogued ? &rec.exifDate : nullptr;
        break;
      default:
        break;
    }
    // An empty date leaves facts.date unset, which ComposeStatusTexts shows as not available. The
    // same happens for a date type outside 0 to 4.
    if (date && !date->IsEmpty()) facts.date = date->ToFileTime();
  });
  return facts;
}

StatusTexts ComposeStatusTexts(int listCount, const std::string& totalSizeText, int selectedCount,
                               int selectedFolders, std::int64_t selectedSize,
                               const StatusItemFacts* focused) {
  StatusTexts out;
  std::string& count = out.panes[0];
  count = listCount == 1 ? resources::LoadString(kStringOneObject)
                         : Formatted(kStringObjects, listCount);
  // The limit applies only when a total size is added to the count.
  if (!totalSizeText.empty()) count = LeftChars(count + " (" + totalSizeText + ")", kPaneZeroLimit);

  // With several items selected the focused one is ignored and panes 2 to 4 stay empty. Folders
  // are not counted as files: five selected with two folders among them show as three.
  if (selectedCount > 1) {
    out.panes[1] =
        foundation::FormatResString(kStringSelectedFiles, selectedCount - selectedFolders,
                                    foundation::FormatFileSize(selectedSize).c_str());
    return out;
  }
  if (!focused) return out;
  out.panes[1] = StatusNameText(focused->name);
  std::string& details = out.panes[2];
  if (focused->showSize) details = foundation::FormatFileSize(focused->size) + ", ";
  // An unknown date type falls back to the label of type 0, so the table is not read out of range.
  const int type = focused->dateType >= 0 && focused->dateType <= 4 ? focused->dateType : 0;
  details += resources::LoadString(kDateLabels[type]) + ": ";
  details += focused->date ? foundation::FormatFileTimeLocal(*focused->date, true, true)
                           : resources::LoadString(kStringNotAvailable);
  if (focused->isImage) out.panes[3] = focused->dimensions;
  out.panes[4] = focused->caption;
  return out;
}

// ---------------------------------------------------------------- the window's title and bar

void CBrowser::UpdateTitle() {
  std::string description;
  int mode = 0;
  int folders = 0;
  GetScopeDescription(description, mode, folders);
  int showFullPath = 0;
  {
    // The inner block ends the access to the options before the window's text is touched.
    auto browserOptions = options_->GetBrowserOptions();
    showFullPath = browserOptions.Access()->showFullPathInTitle;
  }
  const std::string title = BrowserTitleText(description, mode, folders, showFullPath != 0);
  // Setting an equal text would still repaint the caption on every timer tick.
  if (GetWindowText() != title) SetWindowText(title);
}

void CBrowser::UpdateStatusBar(const CDirRefTable& selection) {
  if (!statusBar_) return;
  CDirRefTable listed;
  GetListedItems(listed);
  CDirRefTable selected;
  // The number of selected items comes from here, but the folders and the size from the
  // `selection` argument. Both must describe the same items, because the file count is the
  // difference between the two.
  GetSelection(kSelectionFileList, selected, true);
  int folders = 0;
  std::int64_t size = 0;
  for (const DirEntryRefCountPtr& item : selection) {
    if (!item) continue;
    // Folders are only counted; their size does not enter the sum.
    if (item->IsFolder()) {
      ++folders;
      continue;
    }
    item->ReadRecord([&](const catalog::CDBAssetRec& rec) { size += std::int64_t(rec.size); });
  }
  int dateType = 0;
  {
    auto browserOptions = options_->GetBrowserOptions();
    dateType = browserOptions.Access()->statusbarDateType;
  }
  DirEntryRefCountPtr focused;
  // The focused item is fetched only when its details will be shown, which spares reading it
  // during a multiple selection.
  if (selected.size() <= 1) GetFocusedItem(focused, kSelectionActivePart);
  std::optional<StatusItemFacts> facts;
  if (focused) facts = CollectStatusFacts(focused, dateType);
  const StatusTexts texts =
      ComposeStatusTexts(int(listed.size()), totalSizeText_, int(selected.size()), folders, size,
                         facts ? &*facts : nullptr);
  ShowStatusTexts(texts, focused && selected.size() <= 1 ? focused->GetIcon(false) : QIcon());
}

void CBrowser::ShowStatusTexts(const StatusTexts& texts, const QIcon& itemIcon) {
  std::vector<UINT> ids;
  std::vector<const std::string*> shown;
  int iconPane = -1;
  for (std::size_t i = 0; i < texts.panes.size(); ++i) {
    // Empty texts get no pane, so the bar's indexes can differ from those in `texts`: with 0, 1
    // and 4 filled, the caption stands in pane 2. iconPane therefore records where the name ends
    // up, or -1 when there is none.
    if (texts.panes[i].empty()) continue;
    if (i == 1) iconPane = int(shown.size());
    ids.push_back(STATUSBAR_UPDATE);
    shown.push_back(&texts.panes[i]);
  }
  // The panes must exist before their texts, widths and icon are set by index.
  statusBar_->SetIndicators(ids);
  const QFontMetrics metrics(statusBar_->font());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    statusBar_->SetPaneText(int(i), *shown[i]);
    // The name's pane makes room for the item's icon before it.
    const int icon = int(i) == iconPane && !itemIcon.isNull() ? 20 : 0;
    statusBar_->SetPaneWidth(
        int(i), metrics.horizontalAdvance(QString::fromStdString(*shown[i])) + 10 + icon);
  }
  if (iconPane >= 0 && !itemIcon.isNull()) statusBar_->SetPaneIcon(iconPane, itemIcon);
}

void CBrowser::GetScopeDescription(std::string& description, int& mode, int& folderCount) {
  // Without a view filter the description is empty and the mode 0, so the title starts with " - ".
  description = viewFilter_ ? viewFilter_->GetScopeText() : std::string();
  mode = viewFilter_ ? int(viewFilter_->GetMode()) : 0;
  folderCount = viewFilter_ ? viewFilter_->GetFolderCount() : 0;
}

// ---------------------------------------------------------------- the status text a pane hands
// over

void CBrowser::SetStatusText(const std::string& text) {
  if (!statusBar_) return;
  // Pane 0 must exist before it gets a text. The other panes are left alone, and the next
  // UpdateStatusBar replaces this text with the item count.
  if (statusBar_->GetCount() == 0) statusBar_->SetIndicators({STATUSBAR_UPDATE});
  statusBar_->SetPaneText(0, text);
}
