#pragma once
// The two pages the slide-show and PDF wizards share over their chosen pictures: the pictures
// in their order (Add, Remove and the move buttons under the thumbnails), and the list of the
// pictures with links under each (transition, caption, sound) that open the dialogs setting
// them. Each wizard's page derives and says only what differs: the first pictures, when Next
// is allowed, the record of a new picture, which links are on and what a click does.
#include <memory>
#include <string>

#include "create/slideshow/glimmerbox_file.h"
#include "create/slideshow/glimmerbox_wizard.h"
#include "model/item_fwd.h"

class DataManager;
class IBrowser;
class CScanParam;
struct SelectItemsRequest;

namespace create {

class CKespaFileList;
class CGlimmerboxListBox;
class CGlimmerboxTransitionDlg;

class CPictureFilesPage : public CGlimmerboxPropertyPage {
 public:
  static constexpr UINT kPlaceholder = 3386;
  static constexpr UINT kAdd = 3319, kRemove = 3321, kMoveUp = 3503, kMoveDown = 3505;

  // `files` are the wizard's records; `browser` the window the wizard was opened from.
  CPictureFilesPage(ui::DialogTemplate t, CGlimmerboxFileTable& files, QWidget* browser,
                    DataManager* hub);
  ~CPictureFilesPage() override;
  const ui::MessageMap& GetMessageMap() const override;

  int OnIdle() override;
  // The wizard's records in the list's order: the record of a picture still listed is kept
  // (with what was set for it), a new picture gets NewRecord's.
  void CommitFiles();
  // The index in the wizard's records of the record of `item`; -1 when none.
  int FindFile(const DirEntryRefCountPtr& item) const;

  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

  CKespaFileList* GetFileList() const { return list_.get(); }
  void OnAdd();
  void OnRemove();
  void OnMoveUp();
  void OnMoveDown();

 protected:
  // The pictures the list starts with when the wizard has none yet.
  virtual CDirRefTable InitialItems() = 0;
  // Whether the list holds enough for Next: one picture at the least.
  virtual bool HasEnoughPictures();
  // What the select-items dialog of Add is asked.
  virtual void PrepareAddRequest(SelectItemsRequest& /*request*/) {}
  // The record of a picture new to the wizard.
  virtual CGlimmerboxFile* NewRecord(const DirEntryRefCountPtr& item);

  IBrowser* Browser() const;
  DataManager* Hub() const { return hub_; }

 private:
  LRESULT OnSelChanged(WPARAM, LPARAM);
  void UpdateButtons();
  void SetWizardButtons();

  CGlimmerboxFileTable& files_;
  QWidget* browser_;
  DataManager* hub_;
  std::unique_ptr<CKespaFileList> list_;
  bool firstTime_ = true;
};

class CPictureSettingsPage : public CGlimmerboxPropertyPage {
 public:
  static constexpr UINT kPlaceholder = 3386;

  CPictureSettingsPage(ui::DialogTemplate t, CGlimmerboxFileTable& files, QWidget* browser,
                       DataManager* hub);
  // No scan keeps posting to the list once it is gone.
  ~CPictureSettingsPage() override;
  const ui::MessageMap& GetMessageMap() const override;

  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnKillActive() override;

  CGlimmerboxListBox* GetListBox() const { return listBox_; }
  // A link under an entry was clicked (WM_APP+1): the entry's index and the link.
  virtual LRESULT OnLinkClicked(WPARAM index, LPARAM link) = 0;

 protected:
  // The list, made in `parent` over `rect` when the page is first shown.
  virtual CGlimmerboxListBox* MakeListBox(QWidget* parent, const QRect& rect);
  // Which links are on, each time the page shows.
  virtual void EnableLinks() {}
  // How the thumbnails of the list are read, beside what the list needs of them.
  virtual void PrepareScan(CScanParam& /*scan*/) {}
  // The transition `dialog` chose, named `name`, for `record` or, when the dialog says so,
  // for every picture; then the list shows it.
  void ApplyTransition(CGlimmerboxFile* record, const CGlimmerboxTransitionDlg& dialog,
                       const std::string& name);

  IBrowser* Browser() const;
  DataManager* Hub() const { return hub_; }
  CGlimmerboxFileTable& Files() const { return files_; }

 private:
  CGlimmerboxFileTable& files_;
  QWidget* browser_;
  DataManager* hub_;
  CGlimmerboxListBox* listBox_ = nullptr;
};

}  // namespace create
