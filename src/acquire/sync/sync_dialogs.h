#pragma once
// The folder-synchronisation wizard (welcome, options, name and how to run it) on the batch
// wizards' sheet, the dialog that edits a saved synchronisation's options, the rename
// dialog, the schedule dialog of a synchronisation's timer, and the list of saved
// synchronisations, which also serves the memory-card synchronisations of the acquire
// wizard (reset forgets the files taken from a card).
#include <cstdint>
#include <string>
#include <string_view>

#include "acquire/sync/sync_tasks.h"
#include "batch/wizard_pages.h"
#include "batch/wizard_sheet.h"
#include "frames/device_sync.h"
#include "ui/dialog.h"
#include "ui/property_sheet.h"

class CDatabaseSession;
namespace catalog {
class CDBSyncDeviceRec;
}
class DataManager;

namespace acquire {

// A new synchronisation's rules: stop on errors, replace old files and the detailed log on,
// everything else empty or 0.
using SyncProfileRules = SyncSettings;
SyncProfileRules NewSyncProfileRules();

// The name without \ / : * ? " < > | (over its first 259 bytes); true when one was dropped.
bool StripInvalidNameChars(std::string& name);
// Empty or only white space.
bool IsBlankText(std::string_view text);
// Whether a synchronisation record (of any kind) has the name, compared without case.
bool IsSyncNameTaken(CDatabaseSession* session, const std::string& name);
// Lets the user pick a folder for `editId` of `dialog`, starting at the nearest existing
// folder of its text (the pictures folder when it is empty); true when one was chosen.
bool BrowseSyncFolder(ui::Dialog& dialog, UINT editId, UINT titleId);

// Our schedule dialog (daily, or weekly on chosen days, at a time), titled with the name.
bool EditScheduleDialog(synctask::Schedule& schedule, const std::string& name, QWidget* parent);

class CSyncScheduleDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 10086;
  static constexpr UINT kDailyId = 3740, kWeeklyId = 3741, kFirstDayId = 3742;  // 7 days
  static constexpr UINT kHourId = 3750, kMinuteId = 3751;

  CSyncScheduleDlg(synctask::Schedule& schedule, const std::string& name, QWidget* parent);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void OnOK() override;
  static CSyncScheduleDlg* Showing();

 private:
  void OnKindClicked();
  synctask::Schedule& schedule_;
};

// The controls of the options page and of the edit dialog, on a rules record.
class SyncOptionsForm {
 public:
  static constexpr UINT kSourceId = 3722, kSourceBrowseId = 3723;
  static constexpr UINT kDestinationId = 3542, kDestinationBrowseId = 3724;
  static constexpr UINT kStopOnErrorsId = 3725, kReportId = 3495, kReplaceOldId = 3487;
  static constexpr UINT kDetailedLogId = 3491, kLogLocationId = 3729;
  static constexpr UINT kAskId = 3531, kReplaceId = 3568, kSkipId = 3634;

  explicit SyncOptionsForm(ui::Dialog& dialog) : dialog_(dialog) {}
  void Show(SyncProfileRules rules);  // a copy: setting the texts reads the controls back
  // Reads the controls into `rules` (paths cut to 259 bytes); true when both paths are set.
  bool Read(SyncProfileRules& rules) const;
  void OnBrowse(UINT editId, UINT titleId);
  void OnLogLocation(SyncProfileRules& rules);

 private:
  ui::Dialog& dialog_;
};

class CSyncWizard;

class CSyncWelcome : public batch::CWizardPage {
 public:
  static constexpr UINT kTemplateId = 209, kTitleId = 3721;
  explicit CSyncWelcome(CSyncWizard& wizard);
  bool OnInitDialog() override;
  bool OnSetActive() override;

 private:
  CSyncWizard& wizard_;
};

class CSyncSettings : public batch::CWizardPage {
 public:
  static constexpr UINT kTemplateId = 210;
  explicit CSyncSettings(CSyncWizard& wizard);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;

 private:
  void ReadControls();
  void OnBrowseSource();
  void OnBrowseDestination();
  void OnLogLocation();
  CSyncWizard& wizard_;
  SyncProfileRules rules_;
  SyncOptionsForm form_;
};

class SyncFinish : public batch::CWizardPage {
 public:
  static constexpr UINT kTemplateId = 211;
  static constexpr UINT kNameId = 3543, kRunNowId = 3492, kScheduleId = 3728;
  explicit SyncFinish(CSyncWizard& wizard);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnWizardFinish() override;
  // String 1504 with the lowest number from 1 that no synchronisation record's name has.
  static std::string MakeDefaultName(CDatabaseSession* session);

 private:
  void OnNameChanged();
  CSyncWizard& wizard_;
};

class CSyncWizard : public batch::CWizardSheet {
 public:
  static constexpr UINT kCaptionId = 878, kHeaderBitmap = 511, kWatermarkBitmap = 510;
  CSyncWizard(QWidget* parent, CDatabaseSession* session, const std::string& initialFolder);
  ~CSyncWizard() override;
  // ID_WIZFINISH (12325) when the user finished.
  int DoModal();
  static CSyncWizard* Running();

  CDatabaseSession* Session() const { return session_; }
  SyncProfileRules rules;
  std::string name;
  bool runNow = true;
  bool schedule = false;

 private:
  CDatabaseSession* session_;
  CSyncWelcome welcome_;
  CSyncSettings settings_;
  SyncFinish finish_;
};

// A saved synchronisation's options, for good: the caller stores them on kOkId.
class CSyncSettingsDiag : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 10083;
  static constexpr UINT kOkId = 10088, kCancelId = 10089, kHelpId = 10090;
  CSyncSettingsDiag(SyncProfileRules& rules, QWidget* parent);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  static CSyncSettingsDiag* Showing();

 private:
  void ReadControls();
  void OnOkButton() { OnOK(); }
  void OnCancelButton() { OnCancel(); }
  void OnBrowseSource();
  void OnBrowseDestination();
  void OnLogLocation();
  void OnHelp();
  SyncProfileRules& rules_;
  SyncProfileRules edited_;
  SyncOptionsForm form_;
};

class CSyncRename : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 10084, kNameId = 3441;
  CSyncRename(const std::string& name, QWidget* parent);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void OnOK() override;
  static CSyncRename* Showing();
  std::string name;

 private:
  void OnNameChanged();
};

// The saved synchronisations (dialog 212) or the memory-card synchronisations (10343).
class CSyncMainSettings : public ui::Dialog {
 public:
  static constexpr UINT kFolderTemplateId = 212, kCardTemplateId = 10343;
  static constexpr UINT kListId = 3576, kScheduleId = 3734, kResetId = 3734;
  static constexpr UINT kEditId = 3730, kRenameId = 3731, kRemoveId = 3733, kHelpId = 3735;

  CSyncMainSettings(DataManager* hub, const std::string& optionsKey, UINT dialogId,
                    QWidget* parent);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  static CSyncMainSettings* Showing();
  bool IsFolderList() const { return dialogId_ == kFolderTemplateId; }

  void FillList();
  // The settings file of a name, its folder made first.
  static std::string MakeSyncProfilePath(const std::string& name);

 private:
  void OnSelectionChanged();
  void OnFirstButton();
  void OnEdit();
  void OnRename();
  void OnRemove();
  void OnHelp();
  void OnClose() { EndDialog(ui::IDCANCEL); }
  // The record of the selected row; false when none is selected.
  bool Selected(catalog::CDBSyncDeviceRec& out);
  CDatabaseSession* Session() const;
  DataManager* hub_;
  std::string optionsKey_;
  UINT dialogId_;
};

}  // namespace acquire
