#pragma once
// Where acquired pictures go and what they are called: the output page of the acquire wizard
// (keep the device's names or name them by a template, a location and a subfolder in it,
// turning and removal choices) and the same choices as a dialog for a memory card's own
// destination, with the template editor both open.
#include <string>
#include <vector>

#include "acquire/wizard/acquire_wizard.h"
#include "model/dir_entry.h"
#include "ui/dialog.h"

class DataManager;

namespace acquire {

// Control ids the page and the dialog share.
struct AcquireNameIds {
  static constexpr UINT kKeepNamesId = 3400;
  static constexpr UINT kRenameId = 3401;
  static constexpr UINT kTemplateId = 3099;
  static constexpr UINT kSampleId = 3404;
  static constexpr UINT kEditTemplateId = 3135;
  static constexpr UINT kSubfolderId = 3402;
  static constexpr UINT kLocationId = 3403;
  static constexpr UINT kBrowseId = 3093;
  static constexpr UINT kRotateId = 3427;
  static constexpr UINT kDeleteId = 3094;
  static constexpr UINT kKeywordsId = 3436;
  static constexpr UINT kHelpId = 3735;
};

// The template editor: the template typed or built from fields picked in the field picker
// and sequence runs, with the name it gives the sample item.
class CAcquireEditTemplateDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 165;
  static constexpr UINT kSampleId = 3408;
  static constexpr UINT kEditId = 3409;
  static constexpr UINT kInsertItemId = 3136;
  static constexpr UINT kInsertSequenceId = 3407;

  CAcquireEditTemplateDlg(DataManager* hub, const std::string& tmpl, DirEntryRefCountPtr sample,
                          QWidget* parent);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void OnOK() override;

  const std::string& GetNameTemplate() const { return template_; }
  void OnInsertItem();
  void OnInsertSequence();
  void UpdateSample();

  static CAcquireEditTemplateDlg* Showing();

 private:
  DataManager* hub_;
  std::string template_;
  DirEntryRefCountPtr sample_;
};

// What the page and the dialog edit.
struct AcquireNameChoices {
  int rename = 0;
  std::string nameTemplate;
  int rotate = 1;
  int deleteAfterCopy = 0;
  int keywordsPrompt = 0;
};

// The part both share: their lists, the sample and the template editor.
class AcquireNameForm {
 public:
  AcquireNameForm(ui::Dialog& dialog, bool syncVariant);
  void Init(const AcquireNameChoices& choices, DataManager* hub, DirEntryRefCountPtr sample,
            const std::string& optionsKey, const std::string& initialLocation);
  AcquireNameChoices Read() const;
  void EditTemplate();
  void UpdateSample();
  std::string SelectedLocation() const;
  void Browse();
  // Saves the recent lists (the subfolder list on the wizard page only).
  void SaveLists();

 private:
  ui::Dialog& dialog_;
  bool sync_;
  DataManager* hub_ = nullptr;
  DirEntryRefCountPtr sample_;
  std::string optionsKey_;
  std::vector<std::string> locations_;
  std::vector<std::string> subfolders_;
};

// The wizard's output page.
class CAcquireName : public CAcquirePage {
 public:
  explicit CAcquireName(CAcquireWizard& wizard);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;

  // The folder the run writes into, valid after Next.
  const std::string& GetTargetFolder() const { return target_; }
  void SetHideDelete(bool hide) { hideDelete_ = hide; }
  AcquireNameForm& Form() { return form_; }

 private:
  void OnEditTemplate() { form_.EditTemplate(); }
  void OnBrowse() { form_.Browse(); }
  void OnTemplateChanged() { form_.UpdateSample(); }
  void OnDestroyPage();

  AcquireNameForm form_;
  bool hideDelete_ = false;
  std::string target_;
};

// A memory card's destination and naming, modal.
class CAcquireNameDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 247;

  CAcquireNameDlg(DataManager* hub, const std::string& optionsKey, QWidget* parent);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  // Given before DoModal, read after OK.
  AcquireNameChoices choices;
  std::string location;  // the starting location; the chosen one after OK
  int subfolderChoice = 0;

  static CAcquireNameDlg* Showing();
  AcquireNameForm& Form() { return form_; }

 private:
  void OnEditTemplate() { form_.EditTemplate(); }
  void OnBrowse() { form_.Browse(); }
  void OnTemplateChanged() { form_.UpdateSample(); }
  void OnHelp();

  AcquireNameForm form_;
  DataManager* hub_;
  std::string optionsKey_;
};

}  // namespace acquire
