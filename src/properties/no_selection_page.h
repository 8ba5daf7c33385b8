#pragma once
// CPropsNoSel: the one page of the tab "未選取", shown when nothing is selected. It describes
// the whole list the window shows: how many folders and files, and the earliest and latest
// catalog dates among them. The counts come at once; the dates, which may have to be read
// from the catalog for thousands of items, come from a worker of the page's own when they
// are ready, and an answer for a list the window no longer shows is dropped.
#include <cstdint>
#include <memory>

#include "properties/catalog_page_worker.h"
#include "properties/property_page.h"

class CPropsNoSel : public CPropertyDialog {
 public:
  static constexpr UINT kTemplate = 155;
  enum : UINT { kFoldersId = 3377, kFilesId = 3378, kFirstDateId = 3381, kLastDateId = 3384 };

  CPropsNoSel(CPropertyPageHost& host, QWidget* parent);
  ~CPropsNoSel() override;

  bool TestItems(const CDirRefTable& items) override { return items.empty(); }
  int RefreshFromSelection() override;

  // The dates of the list shown last have come (or there was nothing to wait for).
  bool DatesReady() const { return shownTag_ == wantedTag_; }
  CPropsDatabaseRequestManager* GetWorker() const { return worker_.get(); }

 protected:
  const ui::MessageMap& GetMessageMap() const override;

 private:
  LRESULT OnSummaryDates(WPARAM wParam, LPARAM lParam);
  void ShowDates(const catalog::DBDateTime& first, const catalog::DBDateTime& last);

  QLineEdit* folders_;
  QLineEdit* files_;
  QLineEdit* firstDate_;
  QLineEdit* lastDate_;
  std::unique_ptr<CPropsDatabaseRequestManager> worker_;
  // The list the dates were asked for, and the tags of the request asked last and of the
  // answer shown.
  CDirRefTable asked_;
  std::uint64_t wantedTag_ = 0;
  std::uint64_t shownTag_ = 0;
};
