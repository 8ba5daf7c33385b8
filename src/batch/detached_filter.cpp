/*
 * Runs one page of a filter group over an image without its dialog. Settings travel as a page
 * index plus the bytes of a settings blob: Take or FromBlob makes that snapshot, and Apply turns
 * it back into a blob for the page to read before Process. A group keeps the current image and its
 * histogram as members during one Apply, because its host callbacks answer from them, so a group
 * can serve one thread at a time. The pool keeps to that by lending a group to one holder between
 * Acquire and Release.
 */
#include "batch/detached_filter.h"

#include <strings.h>

#include "editor/document/settings_blob.h"
#include "editor/filters/filter_groups.h"
#include "editor/manager/filter_group_table.h"
#include "editor/manager/filter_info.h"

namespace batch {

namespace {

constexpr int kTrueColour = 40;

}  // namespace

FilterSnapshot FilterSnapshot::Take(editor::IFilterBase& group) {
  const int page = CurrentPageIndex(group);
  if (page < 0) return {};
  editor::SettingsBlob blob;
  group.WriteSettings(&blob);
  return FromBlob(page, blob);
}

FilterSnapshot FilterSnapshot::FromBlob(int page, const editor::SettingsBlob& blob) {
  int size = 0;
  const char* data = blob.GetData(&size);
  // A blob without bytes gives up the page index as well, so the result counts as empty. The index
  // itself is not checked here; Apply compares it with the sheet's page count.
  if (!data || size <= 0) return {};
  // The length is passed along so that NUL bytes in the document are kept.
  return FilterSnapshot{page, std::string(data, std::size_t(size))};
}

void FilterSnapshot::ToBlob(editor::SettingsBlob& blob) const {
  blob.SetData(int(data.size()), data.data());
}

std::unique_ptr<editor::IFilterBase> MakeFilterGroup(const std::string& name) {
  editor::FilterGroupTable& table = editor::FilterGroupTable::Current();
  const int slot = editor::FilterGroupTable::Find(name);
  if (slot >= 0 && table.IsInstalled(slot) && !editor::FilterGroupTable::PassesManager(slot))
    if (auto group = table.Create(name, kTrueColour, nullptr)) return group;
  // A program without the editor's table still hosts the exposure group it was made for.
  if (::strcasecmp(name.c_str(), "EXPOSURE") == 0)
    return std::make_unique<editor::CExposureDlg>(kTrueColour);
  return nullptr;
}

int CurrentPageIndex(editor::IFilterBase& group) {
  auto* sheet = dynamic_cast<editor::CTabFilterSheet*>(&group);
  editor::CTabFilterPage* page = group.GetCurrentPage();
  // A group that is not a tab sheet has no page index, even when it has a current page.
  if (!sheet || !page) return -1;
  for (int i = 0; i < sheet->GetPageCount(); ++i)
    if (sheet->GetPage(i) == page) return i;
  return -1;
}

// ---------------------------------------------------------------- detached group

DetachedFilterGroup::DetachedFilterGroup(const std::string& name) : group_(MakeFilterGroup(name)) {
  sheet_ = dynamic_cast<editor::CTabFilterSheet*>(group_.get());
  // With sheet_ left null, IsValid answers false and Apply returns null.
  if (!sheet_) return;
  editor::FilterInfo info;
  for (int i = 0; i < sheet_->GetPageCount(); ++i) sheet_->GetPage(i)->Initialize(&info, this);
}

// Destroying the unique_ptr needs the complete IFilterBase, which the header only declares.
DetachedFilterGroup::~DetachedFilterGroup() = default;

imaging::DibHistogram* DetachedFilterGroup::GetHistogram(const imaging::Dib* dib) {
  if (!dib) dib = image_;
  if (!dib) return nullptr;
  // The cache is matched by address and size; another image, or a null argument after image_
  // changed, computes it again. histogramOf_ is cleared before Compute, so a failure leaves no
  // half-made match.
  if (histogramOf_ != dib || !histogram_.IsValidFor(dib->GetWidth(), dib->GetHeight(), 0)) {
    histogram_.Clear();
    histogramOf_ = nullptr;
    if (!histogram_.Compute(dib)) return nullptr;
    histogramOf_ = dib;
  }
  return &histogram_;
}

std::unique_ptr<imaging::Dib> DetachedFilterGroup::Apply(const FilterSnapshot& settings,
                                                         const imaging::Dib& source,
                                                         imaging::DibProgressProc progress,
                                                         imaging::DibProgressContext context,
                                                         bool preview) {
  if (!sheet_ || settings.page < 0 || settings.page >= sheet_->GetPageCount()) return nullptr;
  editor::CTabFilterPage* page = sheet_->GetPage(settings.page);
  editor::SettingsBlob blob;
  settings.ToBlob(blob);
  // Settings are read before the image members are set, so this exit has nothing to undo.
  if (!page->ReadSettings(&blob)) return nullptr;
  // A new image: the histogram of an earlier one at the same address must not be reused.
  histogram_.Clear();
  histogramOf_ = nullptr;
  image_ = &source;
  page->SetSourceImage(&source);
  imaging::Dib* result = nullptr;
  int previewFlag = preview ? 1 : 0;
  RECT area{0, 0, source.GetWidth(), source.GetHeight()};
  const int ok = page->Process(&source, &result, &area, 1, 1, progress, context, &previewFlag);
  // The source belongs to the caller and may go away after the return, so the page and the host
  // both let go of it, on failure too.
  page->SetSourceImage(nullptr);
  image_ = nullptr;
  histogram_.Clear();
  histogramOf_ = nullptr;
  // Ownership is taken before the result code is looked at, so an image left by a failed Process
  // is freed.
  std::unique_ptr<imaging::Dib> owned(result);
  if (!ok) return nullptr;
  return owned;
}

// ---------------------------------------------------------------- pool

DetachedFilterPool::DetachedFilterPool(const std::string& name, int count) {
  // A count of 0 or less still makes one group; with none, Acquire would wait for ever.
  for (int i = 0; i < std::max(count, 1); ++i) {
    groups_.push_back(std::make_unique<DetachedFilterGroup>(name));
    free_.push_back(groups_.back().get());
  }
}

DetachedFilterGroup* DetachedFilterPool::Acquire() {
  std::unique_lock lock(lock_);
  returned_.wait(lock, [this] { return !free_.empty(); });
  DetachedFilterGroup* group = free_.back();
  free_.pop_back();
  return group;
}

void DetachedFilterPool::Release(DetachedFilterGroup* group) {
  if (!group) return;
  {
    std::lock_guard lock(lock_);
    free_.push_back(group);
  }
  // One group came back, so one waiter is woken, after the lock is free for it to take.
  returned_.notify_one();
}

}  // namespace batch
