#pragma once
// CPathBox: the editable box in the strip above the file list. It shows the path of the
// folder being browsed, keeps the folders browsed before as its drop-down list (most recent
// first, stored as "HistPaths" when the window goes), completes typed folder paths and
// browses to a typed or chosen path. Paths stay as the file system writes them: nothing
// typed is rewritten or expanded ("~" and relative names are not folders here).
#include <functional>
#include <string>

#include "ui/controls/combo_box.h"
#include "ui/window.h"

class CViewFilter;
class IBrowser;
namespace app {
class COptions;
}  // namespace app

// The path box's combo: an editable combo whose entries show their folders' icons. An entry
// inserted without an icon asks for it when the list is about to show, and keeps the answer.
class CMyComboBoxEx : public ui::ComboBox {
 public:
  // (text, open form) -> icon index of the item list (ItemIconList); -1 for none.
  using IconSource = std::function<int(const std::string& text, bool open)>;

  explicit CMyComboBoxEx(QWidget* parent);
  void SetIconSource(IconSource source) { iconSource_ = std::move(source); }
  // Inserts `text` before `index` (-1 appends) with icon `icon`; -1 leaves it to the icon
  // source.
  int InsertPath(int index, const std::string& text, int icon);
  // The icon index an entry shows; -1 when none was given or asked for yet.
  int GetPathIcon(int index) const;
  // The entry whose text is `text` exactly (paths compare with case); -1 when none.
  int FindPathExact(const std::string& text) const;
  void SetEditText(const std::string& text) { setEditText(QString::fromStdString(text)); }
  bool IsDroppedDown() const;
  // Drops the list (asking the icons its entries still lack first), and closes it.
  void showPopup() override;
  void hidePopup() override { ui::ComboBox::hidePopup(); }

 private:
  void AskIcons();
  IconSource iconSource_;
};

class CPathBox : public ui::Wnd {
 public:
  static constexpr UINT kComboId = 100;
  // "HistPaths" under the application's key: the texts of the list, each ended by a zero
  // byte, and one more zero at the end.
  static constexpr const char* kHistoryValue = "HistPaths";
  static constexpr int kHistoryLimit = 20;
  // The browser's one-shot timer that gives the file list the focus after a browse.
  static constexpr UINT kFocusListTimer = 10;
  static constexpr UINT kFocusListDelay = 50;  // ms
  static constexpr UINT kStringCannotBrowse = 1252;

  CPathBox(IBrowser* browser, CViewFilter* filter);
  // Writes the history (emptied first with "ClearHistoryOnExit").
  ~CPathBox() override;
  CPathBox(const CPathBox&) = delete;
  CPathBox& operator=(const CPathBox&) = delete;

  // Makes the combo with completion of folder paths and fills its list from "HistPaths"
  // (entries that can no longer be browsed are left out). False when the combo cannot be
  // made.
  bool Create(QWidget* parent, UINT id);

  // The scope's text: `currentPath` = path. One folder browsed plainly (mode 1) moves the
  // path to the head of the history; anything else only shows the text.
  void SetPath(const std::string& path, unsigned mode, int icon);
  // Shows `currentPath` and puts it first in the list, once, selected.
  void PutPathFirst(int icon);
  // The icon of a history entry: -1 unless one folder is browsed plainly.
  int GetPathIconIndex(const std::string& path, bool open) const;
  // Browses the folder `text` names; anything else gets string 1252 and the box shows the
  // current path again.
  void Navigate(const std::string& text);
  // Back to the current path; a dropped list closes.
  void CancelEdit();
  // Focuses the combo and drops its list (the browser's DROPDOWN_PATHBOX, and F4).
  void DropDown();

  CMyComboBoxEx* GetCombo() const { return combo_; }
  const std::string& GetCurrentPath() const { return currentPath_; }
  // The keyboard focus is in the box or a window inside it.
  bool HasFocusWithin() const;

 protected:
  const ui::MessageMap& GetMessageMap() const override;
  // The box's key pre-translation: Tab, Enter, F4 and Escape.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  bool OnKey(int key, Qt::KeyboardModifiers modifiers);
  void OnDropDown();
  void OnSelEndOk();
  void OnSelEndCancel();
  void ReportCannotBrowse(const std::string& text);
  bool IsBrowsableFolder(const std::string& text) const;
  void StartFocusListTimer();
  // The completion list closes: the typed text is what Enter browses.
  void HideCompletions();
  void SaveHistory();

  CMyComboBoxEx* combo_ = nullptr;
  std::string currentPath_;
  IBrowser* browser_;
  CViewFilter* viewFilter_;
  // Read when the box goes, which may be while its window is being taken apart.
  app::COptions* options_ = nullptr;
  int cancelled_ = 0;
  int chosen_ = 0;
};
