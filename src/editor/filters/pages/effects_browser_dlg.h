#pragma once
// The Effects group's only page: the editor's effect catalogue as a list of icons, one
// category at a time or all together. A double-click opens the group that holds the effect on
// the effect's own tab, or runs a settings-free effect at once through the editor's apply path,
// with this page's Process doing the work.
#include <string>

#include "editor/filters/pages/page_classes.h"

class QListWidget;

namespace editor {

class FilterCatalogue;

class CEffectsBrowserDlg : public CBuiltPage<CEffectsBrowserDlg> {
 public:
  static constexpr UINT kTemplateId = 26003;
  static constexpr UINT kCategoryCombo = 26346;
  static constexpr UINT kEffectList = 26347;
  static constexpr UINT kAllEffectsText = 26609;
  static constexpr int kGridWidth = 65;
  static constexpr int kGridHeight = 70;

  // `editor`: the edit manager whose Apply runs a settings-free effect (the host otherwise).
  explicit CEffectsBrowserDlg(IFilterCB* editor = nullptr);
  static const ui::MessageMap& BaseMap();

  imaging::Dib* Render(const PageRender& run) override;
  std::string GetDescription(int forHistory) override;
  int HasPresets() override { return 0; }
  int IsModified() override { return runFlag; }

  // Refills the list from the combo's choice.
  void FillList();
  // What a double-click on the item named `text` does; false when no catalogue entry has it.
  bool ChooseEffect(const std::string& text);
  QListWidget* GetList() const { return list; }
  int GetCategory() const { return category; }
  int GetEntry() const { return entry; }

 protected:
  bool OnInitDialog() override;

 private:
  void OnCategoryChanged();
  void FillCombo();
  FilterCatalogue* Catalogue() const;
  IFilterCB* Editor() const { return editor ? editor : host; }

  IFilterCB* editor = nullptr;
  QListWidget* list = nullptr;
  std::string allEffects;
  std::string ranEffect;
  int category = -1;
  int entry = -1;
  int runFlag = 0;
};

}  // namespace editor
