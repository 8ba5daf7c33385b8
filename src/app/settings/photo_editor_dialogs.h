#pragma once
// The dialogs of the external photo editors: CConfigPhotoEditors (template 242) lists the
// editors of a window's list, marks the default one in bold and lets the user add, edit and
// remove entries, choose the default and say which editors take several files at once;
// the add/edit dialog (template 235) edits one entry's name and program.
#include <memory>

#include "ui/dialog.h"

namespace ui {
class ImageList;
class ListCtrl;
}  // namespace ui

namespace app {

class PhotoEditor;
class PhotoEditorList;

inline constexpr UINT IDD_CONFIG_PHOTO_EDITORS = 242;
inline constexpr UINT IDD_EDIT_PHOTO_EDITOR = 235;
inline constexpr UINT IDC_EDITOR_LIST = 3863;
inline constexpr UINT IDC_EDITOR_EDIT = 3830;
inline constexpr UINT IDC_EDITOR_ADD = 3888;
inline constexpr UINT IDC_EDITOR_REMOVE = 3831;
inline constexpr UINT IDC_EDITOR_SET_DEFAULT = 3889;
inline constexpr UINT IDC_EDITOR_NAME = 3805;
inline constexpr UINT IDC_EDITOR_LOCATION = 3866;
inline constexpr UINT IDC_EDITOR_ICON = 3864;
inline constexpr UINT IDC_EDITOR_BROWSE = 3865;
inline constexpr UINT kPhotoEditorsHelpTopic = 40;

void RegisterPhotoEditorTemplates();

class CConfigPhotoEditors : public ui::Dialog {
 public:
  explicit CConfigPhotoEditors(QWidget* parent = nullptr);
  ~CConfigPhotoEditors() override;
  const ui::MessageMap& GetMessageMap() const override;

  // Set by the caller before the dialog runs.
  PhotoEditorList* list = nullptr;

  bool OnInitDialog() override;
  void OnOK() override;

  ui::ListCtrl* GetList() const;
  // The row's entry (null outside the list).
  PhotoEditor* EditorAt(int row) const;
  int GetSelectedRow() const;
  // Selects one row (and only it).
  void SelectRow(int row);
  // A click at `x` (list client coordinates) on the row: toggles its multiple support when
  // it hits the box of column 1.
  void OnListClick(int row, int x);
  void OnAdd();
  void OnEdit();
  void OnRemove();
  void OnSetDefault();
  void OnHelp();
  // F1 and the context menu outside the list: the pop-up help of the control.
  LRESULT OnHelpRequest(WPARAM, LPARAM info);
  LRESULT OnContextHelp(WPARAM window, LPARAM);

 private:
  void FillList();
  void UpdateButtons();
  int AddRow(PhotoEditor* editor);
  std::unique_ptr<ui::ImageList> images_;
};

// The add/edit dialog run on one entry: IDOK when the entry took the new name and path.
int EditPhotoEditor(QWidget* parent, PhotoEditor& editor);

}  // namespace app
