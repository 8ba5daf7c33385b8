#pragma once
// The pages and dialogs of a memory card's synchronisation: the welcome page that names a
// card seen for the first time, the settings page with its choices (which files are copied,
// where they go and what is named how, what is removed from the card), the same choices as
// a dialog on a known card's rules, and the removal settings dialog both open.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "acquire/sync/sync_rules.h"
#include "acquire/wizard/acquire_wizard.h"
#include "ui/dialog.h"

class CDatabaseSession;
class DataManager;

namespace acquire {

// The radio groups here keep ids that are not one range: a group is its list of ids.
using RadioGroup = std::initializer_list<UINT>;
void CheckOneRadio(ui::Dialog& dialog, RadioGroup group, UINT checked);
// The index in `group` of the checked button; 0 when none is.
std::int32_t CheckedRadioIndex(const ui::Dialog& dialog, RadioGroup group);

class CAcquireWelcomeSync : public CAcquirePage {
 public:
  static constexpr UINT kTitleId = 3581;
  static constexpr UINT kNameId = 3441;

  explicit CAcquireWelcomeSync(CAcquireWizard& wizard);
  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;

  // String 799 and the lowest number from 1 no sync record's name has taken.
  static std::string MakeDefaultDeviceName(CDatabaseSession* session);
  static bool IsNameFree(CDatabaseSession* session, const std::string& name);

 protected:
  UINT HelpContext() const override { return 14500; }
};

// The removal choices of a card's rules.
class CAcquireSyncDeleteSettings : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 190;
  static constexpr UINT kDoNotRemoveId = 3559, kAskId = 3642, kRemoveAllId = 3530,
                        kAutomaticId = 3567;
  static constexpr UINT kFreeModeId = 3632, kRoomModeId = 3635, kAgeModeId = 3637;
  static constexpr UINT kPercentId = 3641, kImagesId = 3538, kAgeId = 3640, kUnitId = 3434;
  static constexpr UINT kImagesLabelId = 10339, kPercentLabelId = 10340;
  static constexpr UINT kHelpId = 3735;

  CAcquireSyncDeleteSettings(SyncRules& rules, QWidget* parent);
  ~CAcquireSyncDeleteSettings() override;
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void OnOK() override;
  void EnableAutomaticOptions();

  static CAcquireSyncDeleteSettings* Showing();

 private:
  void OnHelp();
  SyncRules& rules_;
};

// The choices of the settings page and dialog, on a rules record.
class SyncChoicesForm {
 public:
  static constexpr UINT kCopyNewId = 3558, kAskCopyId = 3621;
  static constexpr UINT kAskNamingId = 3529, kKeepNamesId = 3566, kCustomNamingId = 3622;
  static constexpr UINT kDestinationSettingsId = 3628;
  static constexpr UINT kAskStorageId = 3623, kRemoveAfterId = 3624, kCustomStorageId = 3626;
  static constexpr UINT kStorageSettingsId = 3629;

  SyncChoicesForm(ui::Dialog& dialog) : dialog_(dialog) {}
  void Show(const SyncRules& rules);
  void Save(SyncRules& rules) const;
  void EnableButtons();
  // The destination dialog, then the naming choice custom on OK.
  void OnDestinationSettings(SyncRules& rules, DataManager* hub, const std::string& optionsKey);
  void OnStorageSettings(SyncRules& rules);

 private:
  ui::Dialog& dialog_;
};

class CACQUIRE_SYNC_SETTINGS : public CAcquirePage {
 public:
  explicit CACQUIRE_SYNC_SETTINGS(CAcquireWizard& wizard);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;

 private:
  void OnDestinationSettings();
  void OnStorageSettings();
  void OnChoiceClicked() { form_.EnableButtons(); }
  UINT HelpContext() const override { return 14540; }
  SyncChoicesForm form_;
};

// A known card's rules, for good: the caller writes the record back when this ends with
// kOkId.
class CACQUIRE_SYNC_SETTINGSDIAG : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 10329;
  static constexpr UINT kOkId = 10088, kCancelId = 10089;

  CACQUIRE_SYNC_SETTINGSDIAG(SyncRules& rules, DataManager* hub, const std::string& optionsKey,
                             QWidget* parent);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  static CACQUIRE_SYNC_SETTINGSDIAG* Showing();

 private:
  void OnOkButton() { OnOK(); }
  void OnCancelButton() { OnCancel(); }
  void OnDestinationSettings();
  void OnStorageSettings();
  void OnChoiceClicked() { form_.EnableButtons(); }
  SyncRules& rules_;
  SyncRules edited_;
  DataManager* hub_;
  std::string optionsKey_;
  SyncChoicesForm form_;
};

// Edits the rules of the card record `id` in `hub`'s catalog and writes them back on OK;
// false when the record is no card's or the dialog was cancelled.
bool EditCardSyncRules(DataManager* hub, std::int64_t id, const std::string& optionsKey,
                       QWidget* parent);

}  // namespace acquire
