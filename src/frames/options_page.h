#pragma once
// COptionsPage: a page of the Options dialog as the dialog drives it. A page is a child
// dialog with its template's id as page id and a title; the dialog calls Load when it first
// shows the page, Validate and Save on OK (after the controls' data exchange), SetDefaults on
// Reset, and collects the change bits of every page whose Save wrote something. F1 and the
// context menu show the pop-up help of the page's controls.
//
// The application's pages stand on COptionsDlgTemplate, which binds settings of its option
// groups; a subsystem above the application offers a page of its own through the slot below,
// at start-up, before any Options dialog opens.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "resources/strings.h"
#include "ui/dialog.h"
#include "ui/help.h"
#include "ui/messages.h"

class DataManager;

// The help file of the Options dialog and its pages.
inline constexpr const char* kOptionsHelpFile = "Picora7.chm";

class COptionsPage : public ui::Dialog {
 public:
  // `titleId` 0: no title.
  COptionsPage(ui::DialogTemplate t, UINT titleId, QWidget* parent = nullptr)
      : ui::Dialog(std::move(t), parent) {
    if (titleId != 0) title_ = resources::LoadString(titleId);
  }

  static const ui::MessageMap& BaseMap() {
    static const auto map = ui::MessageMap::For<COptionsPage>(ui::Dialog::BaseMap())
                                .Message(ui::WM_HELP, &COptionsPage::OnHelp)
                                .Message(ui::WM_CONTEXTMENU, &COptionsPage::OnContextMenu);
    return map;
  }
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }

  UINT GetPageId() const { return GetTemplate().id; }
  const std::string& GetTitle() const { return title_; }
  // Set by a Save that wrote something.
  bool IsChanged() const { return changed_ != 0; }

  // The page protocol, in the order the dialog calls it.
  virtual void Load() {}
  virtual void Save() {}
  virtual void SetDefaults() {}
  // Checks the entries; on failure shows the page's message, focuses the offending control
  // and answers false.
  virtual bool Validate() { return true; }
  // ORs the page's change bits into `mask` and answers it.
  virtual DWORD GetChangeFlags(DWORD& mask) { return mask |= changeBits_; }

  // The controls, Load, then the page's values into the controls.
  bool OnInitDialog() override {
    Load();
    UpdateData(false);
    return true;
  }

  // The (control id, help topic) pairs of the page's pop-up help, zero-terminated: every
  // control of the template with topic page id x 10000 + control id.
  const std::vector<DWORD>& GetHelpIds() const {
    if (helpIds_.empty()) helpIds_ = ui::ControlHelpIds(GetTemplate());
    return helpIds_;
  }

 protected:
  // The bits GetChangeFlags reports after a Save that wrote something.
  void SetChangeBits(DWORD bits) { changeBits_ = bits; }
  void MarkChanged() { changed_ = 1; }

 private:
  LRESULT OnHelp(WPARAM, LPARAM info) {
    return ui::ShowHelpRequest(this, kOptionsHelpFile, info, GetHelpIds());
  }
  // The dialog hands over the control under the point; the page's own background has none.
  LRESULT OnContextMenu(WPARAM window, LPARAM) {
    return ui::ShowContextHelp(this, kOptionsHelpFile, window, GetHelpIds());
  }

  std::string title_;
  DWORD changeBits_ = 0;
  int changed_ = 0;
  mutable std::vector<DWORD> helpIds_;
};

// A page a subsystem above the application adds to the Options dialog: after the built-in
// pages, under `parentPageId` (0: at the root), while `offered` says so (null: always).
struct ExtraOptionsPage {
  UINT pageId;
  UINT parentPageId;
  bool (*offered)();
  std::unique_ptr<COptionsPage> (*make)(DataManager* dataManager);
};

inline std::vector<ExtraOptionsPage>& ExtraOptionsPages() {
  static std::vector<ExtraOptionsPage> pages;
  return pages;
}

// Adds the page once per page id.
inline void AddExtraOptionsPage(const ExtraOptionsPage& page) {
  for (const ExtraOptionsPage& present : ExtraOptionsPages())
    if (present.pageId == page.pageId) return;
  ExtraOptionsPages().push_back(page);
}
