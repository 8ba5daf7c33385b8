#pragma once
// CPropsNoSel: the one page of the tab "未選取", shown when nothing is selected. It describes
// the whole list the window shows: how many folders and files, and the earliest and latest
// catalog dates among them.
#include "properties/property_page.h"

class CPropsNoSel : public CPropertyDialog {
 public:
  static constexpr UINT kTemplate = 155;
  enum : UINT { kFoldersId = 3377, kFilesId = 3378, kFirstDateId = 3381, kLastDateId = 3384 };

  CPropsNoSel(CPropertyPageHost& host, QWidget* parent);

  bool TestItems(const CDirRefTable& items) override { return items.empty(); }
  int RefreshFromSelection() override;

 private:
  QLineEdit* folders_;
  QLineEdit* files_;
  QLineEdit* firstDate_;
  QLineEdit* lastDate_;
};
