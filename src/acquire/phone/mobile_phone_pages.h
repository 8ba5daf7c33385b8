#pragma once
// The phone-folder import wizard: the welcome page chooses the phone folder and the
// destination, the copy page shows the copies as thumbnails while the job's worker makes
// them (stop and resume), and the finish page counts them and offers to show the
// destination in the browser. The pages only drive the job.
#include <memory>

#include "acquire/acquire_wizard_page.h"
#include "acquire/phone/mobile_phone_job.h"
#include "acquire/twain/twain_file_list.h"
#include "batch/wizard_pages.h"
#include "batch/wizard_sheet.h"

namespace acquire {

inline constexpr UINT kMobilePhoneWelcomePageId = 248;
inline constexpr UINT kMobilePhoneFinishPageId = 249;
inline constexpr UINT kMobilePhoneCopyPageId = 250;
inline constexpr UINT kMobilePhoneHelpContext = 13300;
// Posted by the worker to the copy page: wParam the files copied so far; the pass's end.
inline constexpr UINT WM_MOBILE_ITEM_COPIED = 0x0400 + 200;
inline constexpr UINT WM_MOBILE_PASS_DONE = 0x0400 + 201;

class CMobilePhoneWizardSheet : public batch::CWizardSheet {
 public:
  static constexpr UINT kCaptionId = 864;
  static constexpr UINT kTitleId = 25;
  CMobilePhoneWizardSheet(MobilePhoneImportJob& job, QWidget* parent);
  MobilePhoneImportJob& Job() const { return job_; }
  // The sheet while it runs (tests drive it); null when none runs.
  static CMobilePhoneWizardSheet* Running();

 private:
  MobilePhoneImportJob& job_;
};

// What the three pages share: the job, the help topic, the title font.
class CMobilePhonePropertyPage : public CAcquireWizardPage {
 public:
  CMobilePhonePropertyPage(ui::DialogTemplate t, MobilePhoneImportJob& job);
  MobilePhoneImportJob& Job() const { return job_; }

 private:
  MobilePhoneImportJob& job_;
};

class CMobilePhoneWelcomePage : public CMobilePhonePropertyPage {
 public:
  static constexpr UINT kTitleId = 3705;
  static constexpr UINT kSourceId = 3715;
  static constexpr UINT kDestinationId = 3717;
  static constexpr UINT kRemoveId = 3704;
  static constexpr UINT kSubfolderId = 3711;
  static constexpr UINT kBrowseSourceId = 3699;
  static constexpr UINT kBrowseDestinationId = 3701;

  explicit CMobilePhoneWelcomePage(MobilePhoneImportJob& job);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;

  void OnBrowseSource();
  void OnBrowseDestination();
  void OnSubfolderClicked() { changed_ = true; }
  void UpdateButtons();

 private:
  void OnFolderEdited() { UpdateButtons(); }
  bool firstVisit_ = true;
  bool changed_ = false;
};

class CMobilePhoneFileList : public CTwainFileList {
 public:
  using CTwainFileList::CTwainFileList;
  // Empties the list.
  void Clear();
};

class CMobilePhoneCopyPhotosPage : public CMobilePhonePropertyPage, public MobilePhoneCopySink {
 public:
  static constexpr UINT kListPlaceId = 3710;
  static constexpr UINT kListId = 100;
  static constexpr UINT kProgressId = 3707;
  static constexpr UINT kStopId = 3712;
  static constexpr UINT kScanAllTimer = 100;
  static constexpr UINT kScanNewTimer = 101;

  explicit CMobilePhoneCopyPhotosPage(MobilePhoneImportJob& job);
  ~CMobilePhoneCopyPhotosPage() override;
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnQueryCancel() override;

  void OnTimer(UINT id);
  void OnItemCopied(int copied);
  void OnPassDone();
  void OnStopResume();
  bool IsPaused() const { return paused_; }
  CMobilePhoneFileList* GetFileList() const { return list_.get(); }

  // From the worker's thread: posted to this page's.
  void ItemCopied(int copied) override;
  void PassDone() override;

 private:
  LRESULT OnItemCopiedMessage(WPARAM copied, LPARAM);
  LRESULT OnPassDoneMessage(WPARAM, LPARAM);
  void StartCopy();
  std::unique_ptr<CMobilePhoneFileList> list_;
  bool paused_ = false;
};

class CMobilePhoneFinishPage : public CMobilePhonePropertyPage {
 public:
  static constexpr UINT kTitleId = 3708;
  static constexpr UINT kBrowseId = 3702;
  static constexpr UINT kCountId = 3718;

  explicit CMobilePhoneFinishPage(MobilePhoneImportJob& job);
  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardBack() override;
  bool OnWizardFinish() override;
};

}  // namespace acquire
