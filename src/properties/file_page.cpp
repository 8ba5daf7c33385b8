#include "properties/file_page.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <memory>

#include "foundation/threads/thread_lib.h"
#include "foundation/util/format_helpers.h"
#include "platform/files.h"
#include "platform/mounts.h"
#include "properties/folder_size_walk.h"
#include "resources/strings.h"

namespace {

constexpr UINT kLinkTip = 2064;
constexpr int kBelowNormal = 1;  // ThreadLib levels: 0 lowest, 2 normal

CPropsFileDlg::DiscTest& DiscTestHook() {
  static CPropsFileDlg::DiscTest test;
  return test;
}

bool IsOnDisc(const std::string& folder) {
  if (const auto& test = DiscTestHook()) return test(folder);
  return platform::GetDriveType(folder) == platform::DRIVE_CDROM;
}

std::string FolderPathOf(const DirEntryRefCountPtr& item) {
  return item ? item->GetFolderPath() : std::string();
}

std::int64_t StoredSize(const DirEntryRefCountPtr& item) {
  if (!item || item->IsFolder()) return 0;
  double size = 0;
  item->GetFileSize(size, 1);
  return size > 0 ? std::int64_t(size) : 0;
}

// One walk: the page to post to, its own copy of the items and its quit token.
struct WalkContext {
  HWND page = nullptr;
  CDirRefTable items;
  foundation::CThreadStore::Token quit;
};

struct SizeText {
  std::string text;
};

}  // namespace

// ---------------------------------------------------------------- CHyperlinkLabel

CHyperlinkLabel::CHyperlinkLabel(QWidget* parent) : QLabel(parent) {
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, QColor(0, 0, 0xFF));
  setPalette(colours);
  QFont underlined = font();
  underlined.setUnderline(true);
  setFont(underlined);
  setCursor(Qt::PointingHandCursor);
  setTextFormat(Qt::PlainText);
  const std::string tip = resources::LoadString(kLinkTip);
  setToolTip(QString::fromStdString(tip.substr(0, tip.find('\n'))));
}

void CHyperlinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && clicked_)
    clicked_();
  QLabel::mouseReleaseEvent(event);
}

// ---------------------------------------------------------------- CPropsFileDlg

CPropsFileDlg::CPropsFileDlg(CPropertyPageHost& host, QWidget* parent)
    : CPropertyDialog(kTemplate, host, parent) {
  QGridLayout* grid = MakeLayout("檔案資訊");
  nameEdit_ = AddField(grid, 0, "檔案:", kNameId);
  grid->addWidget(new QLabel("放置於:", this), 1, 0);
  locationLink_ = new CHyperlinkLabel(this);
  ui::SetControlId(locationLink_, kLocationId);
  locationLink_->SetClickHandler([this] { OnLocationClicked(); });
  grid->addWidget(locationLink_, 1, 1);
  typeEdit_ = AddField(grid, 2, "類型:", kTypeId);
  sizeEdit_ = AddField(grid, 3, "大小:", kSizeId);
  struct DateRow {
    const char* label;
    UINT id;
    CDBDateEdit** edit;
  };
  int row = 4;
  for (const DateRow& date : {DateRow{"建立於:", kCreatedId, &createdDate_},
                              DateRow{"修改於:", kModifiedId, &modifiedDate_},
                              DateRow{"存取於:", kAccessedId, &accessedDate_}}) {
    *date.edit = new CDBDateEdit(this);
    ui::SetControlId(*date.edit, date.id);
    grid->addWidget(new QLabel(date.label, this), row, 0);
    grid->addWidget(*date.edit, row++, 1);
  }
  readOnlyBox_ = new QCheckBox("唯讀", this);
  ui::SetControlId(readOnlyBox_, kReadOnlyId);
  hiddenBox_ = new QCheckBox("隱藏", this);
  ui::SetControlId(hiddenBox_, kHiddenId);
  auto* boxes = new QHBoxLayout;
  boxes->addWidget(readOnlyBox_);
  boxes->addWidget(hiddenBox_);
  boxes->addStretch(1);
  grid->addLayout(boxes, row, 0, 1, 2);
  QObject::connect(readOnlyBox_, &QCheckBox::clicked, this, [this] { OnReadOnlyClicked(); });
  // A leading dot is what hides a file here; changing it would rename a catalogued file, so
  // the box only shows the state.
  hiddenBox_->setEnabled(false);
}

CPropsFileDlg::~CPropsFileDlg() {
  KillTimer(kWalkTimer);
  JoinWalks();
}

const ui::MessageMap& CPropsFileDlg::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CPropsFileDlg>(ui::Wnd::BaseMap())
                              .Message(WM_FOLDER_SIZE_TEXT, &CPropsFileDlg::OnFolderSizeText)
                              .Timer(&CPropsFileDlg::OnTimer);
  return map;
}

void CPropsFileDlg::SetDiscTestForTests(DiscTest test) {
  DiscTestHook() = std::move(test);
}

CDBDateEdit* CPropsFileDlg::GetDateEdit(UINT id) const {
  return id == kCreatedId    ? createdDate_
         : id == kModifiedId ? modifiedDate_
         : id == kAccessedId ? accessedDate_
                             : nullptr;
}

int CPropsFileDlg::RefreshFromSelection() {
  nameEdit_->clear();
  for (CDBDateEdit* date : {createdDate_, modifiedDate_, accessedDate_})
    date->SetDate(std::nullopt);
  sizeEdit_->clear();
  locationLink_->clear();
  typeEdit_->clear();
  CDirRefTable items;
  Host().CopyItems(items);
  if (items.empty()) {
    SetFlagBox(readOnlyBox_, false, true, false);
    SetFlagBox(hiddenBox_, false, true, false);
    return 0;
  }
  FillNameAndAttributes(items);
  FillLocation(items);
  FillType(items);
  FillSize(items);
  FillDates(items);
  KillTimer(kWalkTimer);
  SetTimer(kWalkTimer, kWalkDelayMs);
  return 1;
}

void CPropsFileDlg::SetFlagBox(QCheckBox* box, bool set, bool clear, bool enable) {
  const bool mixed = set && clear;
  box->setTristate(mixed);
  box->setCheckState(mixed ? Qt::PartiallyChecked : set ? Qt::Checked : Qt::Unchecked);
  // The hidden box never changes anything (see the constructor).
  box->setEnabled(enable && box == readOnlyBox_);
  if (box == readOnlyBox_) readOnlyMixed_ = mixed;
}

void CPropsFileDlg::FillNameAndAttributes(const CDirRefTable& items) {
  bool readOnlySet = false, readOnlyClear = false, hiddenSet = false, hiddenClear = false;
  bool enable = true, missing = false;
  if (items.size() == 1) {
    const DirEntryRefCountPtr& item = items.front();
    nameEdit_->setText(QString::fromStdString(item->GetDisplayName()));
    if (item->Exists()) {
      const DWORD attributes = platform::GetFileAttributes(item->GetPath());
      const bool read = attributes != platform::INVALID_FILE_ATTRIBUTES;
      const bool readOnly =
          read ? attributes & platform::FILE_ATTRIBUTE_READONLY : item->IsReadOnly();
      const bool hidden = read ? attributes & platform::FILE_ATTRIBUTE_HIDDEN : item->IsHidden();
      (readOnly ? readOnlySet : readOnlyClear) = true;
      (hidden ? hiddenSet : hiddenClear) = true;
      enable = !IsOnDisc(FolderPathOf(item));
    } else {
      missing = true;
    }
  } else {
    int files = 0, folders = 0;
    for (const DirEntryRefCountPtr& item : items) (item->IsFolder() ? folders : files)++;
    nameEdit_->setText(QString::fromStdString(foundation::FormatResString(740, files, folders)));
    for (const DirEntryRefCountPtr& item : items) {
      if (!item->Exists()) {
        missing = true;
        break;
      }
      (item->IsReadOnly() ? readOnlySet : readOnlyClear) = true;
      (item->IsHidden() ? hiddenSet : hiddenClear) = true;
      if (enable && IsOnDisc(FolderPathOf(item))) enable = false;
    }
  }
  if (missing) {
    SetFlagBox(readOnlyBox_, true, false, false);
    SetFlagBox(hiddenBox_, false, true, false);
    return;
  }
  SetFlagBox(readOnlyBox_, readOnlySet, readOnlyClear, enable);
  SetFlagBox(hiddenBox_, hiddenSet, hiddenClear, enable);
}

void CPropsFileDlg::FillLocation(const CDirRefTable& items) {
  const std::string first = FolderPathOf(items.front());
  if (items.size() == 1) {
    locationLink_->setText(QString::fromStdString(first));
    return;
  }
  const std::int64_t firstId = items.front()->GetFolderId();
  bool onePlace = true;
  for (std::size_t i = 1; i < items.size() && onePlace; ++i) {
    const std::int64_t id = items[i]->GetFolderId();
    onePlace = id != 0 ? id == firstId : FolderPathOf(items[i]) == first;
  }
  locationLink_->setText(QString::fromStdString(onePlace ? resources::LoadString(741) + first
                                                         : resources::LoadString(742)));
}

void CPropsFileDlg::FillType(const CDirRefTable& items) {
  const std::string first = items.front()->GetTypeName();
  if (items.size() == 1) {
    typeEdit_->setText(QString::fromStdString(first));
    return;
  }
  bool same = true;
  for (std::size_t i = 1; i < items.size() && same; ++i) same = items[i]->GetTypeName() == first;
  typeEdit_->setText(QString::fromStdString(same ? resources::LoadString(743) + first
                                                 : resources::LoadString(744)));
}

void CPropsFileDlg::FillSize(const CDirRefTable& items) {
  std::int64_t total = 0;
  for (const DirEntryRefCountPtr& item : items) total += StoredSize(item);
  sizeEdit_->setText(QString::fromStdString(foundation::FormatFileSize(total)));
}

void CPropsFileDlg::FillDates(const CDirRefTable& items) {
  if (items.size() != 1) return;
  const DirEntryRefCountPtr& item = items.front();
  using Getter = bool (CDirEntry::*)(catalog::DBDateTime&, int);
  const std::pair<CDBDateEdit*, Getter> dates[] = {{createdDate_, &CDirEntry::GetCreatedTime},
                                                   {modifiedDate_, &CDirEntry::GetModifiedTime},
                                                   {accessedDate_, &CDirEntry::GetAccessedTime}};
  for (const auto& [edit, get] : dates) {
    catalog::DBDateTime time;
    ((*item).*get)(time, 1);
    if (time.IsEmpty()) continue;
    edit->SetDate(time.ToSystemTime(),
                  foundation::FormatFileTimeLocal(time.ToFileTime(), true, true));
  }
}

// ---------------------------------------------------------------- clicks

void CPropsFileDlg::OnReadOnlyClicked() {
  // A click on the mixed state clears the flag everywhere.
  const bool value = readOnlyMixed_ ? false : readOnlyBox_->checkState() == Qt::Checked;
  readOnlyMixed_ = false;
  readOnlyBox_->setTristate(false);
  readOnlyBox_->setCheckState(value ? Qt::Checked : Qt::Unchecked);
  CDirRefTable items;
  Host().CopyItems(items);
  if (items.empty()) return;
  for (const DirEntryRefCountPtr& item : items)
    if (item->IsReadOnly() != value) item->SetReadOnly(value, 0);
  Host().NotifyAttributesChanged(1);
}

void CPropsFileDlg::OnLocationClicked() {
  CDirRefTable items;
  Host().CopyItems(items);
  if (items.empty()) return;
  DirEntryRefCountPtr parent;
  if (!items.front()->GetParentItem(parent) || !parent) return;
  Host().BrowseFolders(CDirRefTable{parent}, 0);
}

// ---------------------------------------------------------------- the folder-size walk

void CPropsFileDlg::OnTimer(UINT id) {
  if (id != kWalkTimer) return;
  KillTimer(kWalkTimer);
  StartWalk();
}

void CPropsFileDlg::StartWalk() {
  walkers_.QuitAll(false);
  auto context = std::make_unique<WalkContext>();
  context->page = GetSafeHwnd();
  Host().CopyItems(context->items);
  context->quit = foundation::CThreadStore::Token(new foundation::CThreadStore::CQuitThread);
  foundation::CThreadStore::Token token = context->quit;
  std::lock_guard lock(threadsLock_);
  std::erase_if(threads_, [](DWORD id) {
    return foundation::ThreadLib::GetThreadState(id) <= foundation::ThreadLib::kEnded;
  });
  const DWORD id = foundation::ThreadLib::CreateThread(&CPropsFileDlg::RunWalk, context.get(), 1);
  if (id == 0) return;
  foundation::ThreadLib::SetThreadName(id, "FolderSizeWalk");
  foundation::ThreadLib::SetPriority(id, kBelowNormal);
  walkers_.Add(token, id);
  threads_.push_back(id);
  context.release();  // the thread owns it from here
  foundation::ThreadLib::ResumeThread(id);
}

int CPropsFileDlg::RunWalk(void* param) {
  std::unique_ptr<WalkContext> context(static_cast<WalkContext*>(param));
  const HWND page = context->page;
  auto post = [page](std::int64_t total) {
    auto text = std::make_unique<SizeText>();
    text->text = foundation::FormatFileSize(total);
    ui::PostOwned(page, WM_FOLDER_SIZE_TEXT, 0, std::move(text));
  };
  const foundation::CThreadStore::Token quit = context->quit;
  FolderSizeWalk walk([&quit] { return quit->IsQuitRequested(); }, post);
  bool stopped = false;
  for (const DirEntryRefCountPtr& item : context->items) {
    if (!item) continue;
    if (item->IsFolder()) {
      if (!walk.AddFolder(item->GetPath())) {
        stopped = true;
        break;
      }
    } else {
      walk.AddFile(StoredSize(item));
    }
  }
  if (!stopped) post(walk.GetTotal());
  quit->Unregister();
  return stopped ? -1 : 0;
}

LRESULT CPropsFileDlg::OnFolderSizeText(WPARAM, LPARAM text) {
  std::unique_ptr<SizeText> owned(reinterpret_cast<SizeText*>(text));
  if (owned) sizeEdit_->setText(QString::fromStdString(owned->text));
  return 0;
}

void CPropsFileDlg::JoinWalks() {
  walkers_.QuitAll(false);
  std::vector<DWORD> threads;
  {
    std::lock_guard lock(threadsLock_);
    threads.swap(threads_);
  }
  for (DWORD id : threads) foundation::ThreadLib::WaitForThreadExit(id, -1);
}
