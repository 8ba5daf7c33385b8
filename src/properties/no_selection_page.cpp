#include "properties/no_selection_page.h"

#include <QGridLayout>

#include "foundation/util/format_helpers.h"

CPropsNoSel::CPropsNoSel(CPropertyPageHost& host, QWidget* parent)
    : CPropertyDialog(kTemplate, host, parent) {
  QGridLayout* grid = MakeLayout("檔案清單屬性");
  folders_ = AddField(grid, 0, "資料夾:", kFoldersId);
  files_ = AddField(grid, 1, "檔案:", kFilesId);
  firstDate_ = AddField(grid, 2, "首次DB日期:", kFirstDateId);
  lastDate_ = AddField(grid, 3, "上次DB日期:", kLastDateId);
  // The page's own worker: the catalog page's worker reads the selection, this one the list.
  worker_ = std::make_unique<CPropsDatabaseRequestManager>(nullptr);
  worker_->Start(GetSafeHwnd());
}

CPropsNoSel::~CPropsNoSel() {
  if (worker_) worker_->Stop();
}

const ui::MessageMap& CPropsNoSel::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CPropsNoSel>(ui::Wnd::BaseMap())
                              .Message(WM_PROPS_SUMMARY_DATES, &CPropsNoSel::OnSummaryDates);
  return map;
}

namespace {

bool SameList(const CDirRefTable& a, const CDirRefTable& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace

int CPropsNoSel::RefreshFromSelection() {
  if (Host().GetItemCount() != 0) {
    for (QLineEdit* edit : {folders_, files_, firstDate_, lastDate_}) edit->clear();
    // Nothing is waited for while items are selected.
    asked_.clear();
    shownTag_ = ++wantedTag_;
    worker_->Cancel();
    return 0;
  }
  CDirRefTable scope;
  Host().GetScopeItems(scope);
  int folders = 0, files = 0;
  for (const DirEntryRefCountPtr& item : scope)
    if (item) (item->IsFolder() ? folders : files)++;
  folders_->setText(QString::number(folders));
  files_->setText(QString::number(files));
  // The dates are asked for again (the catalog may have dated more items since), and the
  // same list keeps the dates it shows until the answer comes.
  if (!SameList(scope, asked_)) {
    firstDate_->clear();
    lastDate_->clear();
    asked_ = scope;
  }
  ++wantedTag_;
  if (scope.empty() ||
      !worker_->SubmitSummary(std::make_unique<CDirRefTable>(std::move(scope)), wantedTag_))
    shownTag_ = wantedTag_;
  return 1;
}

LRESULT CPropsNoSel::OnSummaryDates(WPARAM wParam, LPARAM) {
  std::unique_ptr<PropsSummaryDatesResult> result =
      worker_->TakeAs<PropsSummaryDatesResult>(wParam);
  // An answer for a list shown before is dropped.
  if (!result || result->tag != wantedTag_) return 0;
  shownTag_ = result->tag;
  ShowDates(result->first, result->last);
  return 0;
}

void CPropsNoSel::ShowDates(const catalog::DBDateTime& first, const catalog::DBDateTime& last) {
  auto text = [](const catalog::DBDateTime& date) {
    return date.IsEmpty() ? QString()
                          : QString::fromStdString(
                                foundation::FormatFileTimeLocal(date.ToFileTime(), true, true));
  };
  firstDate_->setText(text(first));
  lastDate_->setText(text(last));
}
