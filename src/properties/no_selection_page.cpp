#include "properties/no_selection_page.h"

#include <QGridLayout>
#include <optional>

#include "foundation/util/format_helpers.h"

CPropsNoSel::CPropsNoSel(CPropertyPageHost& host, QWidget* parent)
    : CPropertyDialog(kTemplate, host, parent) {
  QGridLayout* grid = MakeLayout("檔案清單屬性");
  folders_ = AddField(grid, 0, "資料夾:", kFoldersId);
  files_ = AddField(grid, 1, "檔案:", kFilesId);
  firstDate_ = AddField(grid, 2, "首次DB日期:", kFirstDateId);
  lastDate_ = AddField(grid, 3, "上次DB日期:", kLastDateId);
}

int CPropsNoSel::RefreshFromSelection() {
  for (QLineEdit* edit : {folders_, files_, firstDate_, lastDate_}) edit->clear();
  if (Host().GetItemCount() != 0) return 0;
  CDirRefTable scope;
  Host().GetScopeItems(scope);
  int folders = 0, files = 0;
  std::optional<catalog::DBDateTime> first, last;
  for (const DirEntryRefCountPtr& item : scope) {
    if (!item) continue;
    (item->IsFolder() ? folders : files)++;
    catalog::DBDateTime date;
    if (!item->GetDatabaseTime(date, 0) || date.IsEmpty()) continue;
    // Only a strictly earlier (later) date replaces the one found first.
    if (!first || date.Value() < first->Value()) first = date;
    if (!last || date.Value() > last->Value()) last = date;
  }
  auto text = [](const std::optional<catalog::DBDateTime>& date) {
    return date ? QString::fromStdString(
                      foundation::FormatFileTimeLocal(date->ToFileTime(), true, true))
                : QString();
  };
  folders_->setText(QString::number(folders));
  files_->setText(QString::number(files));
  firstDate_->setText(text(first));
  lastDate_->setText(text(last));
  return 1;
}
