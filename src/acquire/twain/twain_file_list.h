#pragma once
// CTwainFileList: the thumbnails of the scanned documents on the scanner's last page, in the
// user's order (the page's move buttons change it). Numbered, it names its items "page 1",
// "page 2", ... as they will stand in the multi-page file. Its page hears of every selection
// change through WM_FILELIST_SELCHANGED.
#include "filelist/thumbnails_only_controller.h"
#include "foundation/threads/observer.h"
#include "ui/dialog_template.h"

class CFileListCtrl;
class IBrowser;
class QWidget;

namespace acquire {

class CTwainFileList : public CThumbnailsOnlyController, public foundation::Observer {
 public:
  static constexpr UINT kStringPageNumber = 47;

  // The control class of the place the list is made in: a host that lays it out, at least
  // 360 by 220.
  static QWidget* MakeHost(QWidget* parent, const ui::ControlTemplate& control);

  // The list is made in `host` (which lays it out) with the control id.
  CTwainFileList(IBrowser* browser, QWidget* host, QWidget* page, UINT listId, int listKind = 0);
  ~CTwainFileList() override;
  CTwainFileList(const CTwainFileList&) = delete;
  CTwainFileList& operator=(const CTwainFileList&) = delete;

  CFileListCtrl* GetList() const { return list_; }
  void SetNumbered(bool numbered) { numbered_ = numbered; }
  bool IsNumbered() const { return numbered_; }
  // Appends one file's item and shows it.
  void AddImage(const DirEntryRefCountPtr& item);

  bool GetItemDisplayName(int item, std::string& text) override;
  void OnSelectionChangedDelayed() override;
  // The small cell of the window's thumbnail options: the pages stand side by side.
  SIZE GetThumbSize() override { return OptionsThumbSize(true); }
  // A page just scanned may not be in the thumbnail cache yet: it is asked for once more.
  imaging::SharedDib* QueryItemThumbnail(int item, bool flag) override;

  void OnBeginDrag(int) override {}

  void OnDragLeave(QWidget*) override {}
  DWORD OnDragOver(QWidget*, const QMimeData*, DWORD, POINT) override { return 0; }
  int OnDrop(QWidget*, const QMimeData*, DWORD, POINT) override { return 0; }

 protected:
  void OnItemsChanged() override;

 private:
  void TellPage();

  CFileListCtrl* list_ = nullptr;
  QWidget* page_;
  bool numbered_ = false;
};

}  // namespace acquire
