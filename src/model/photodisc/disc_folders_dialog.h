#pragma once
// Dialog 218, "指定資料夾": the folders of an other CD that hold pictures, as a tree whose
// state icons tick the folders to scan. After OK the index's folder table carries the
// user's choice in its selected flags.
#include <memory>
#include <string>

#include "foundation/containers/table.h"
#include "ui/dialog.h"
#include "ui/views/image_list.h"
#include "ui/views/tree_ctrl.h"

namespace model {

class PhotoDiscIndex;

inline constexpr UINT IDD_SPECIFY_FOLDERS = 218;
inline constexpr UINT IDC_SELECT_ALL_FOLDERS = 3819;
inline constexpr UINT IDC_DESELECT_ALL_FOLDERS = 3820;
inline constexpr UINT IDC_FOLDER_TREE = 3825;
inline constexpr UINT IDB_FOLDER_IMAGES = 512;
inline constexpr UINT IDB_FOLDER_STATES = 513;
inline constexpr UINT IDC_LEGEND_FIRST = 3599;  // .. 3602, one per state

ui::DialogTemplate SpecifyFoldersTemplate();

class CSpecifyFoldersDlg : public ui::Dialog {
 public:
  // Tick states (state image numbers), in the order of the legend.
  enum State { kHasPictures = 1, kSelected = 2, kChildSelected = 3, kNoPictures = 4 };
  enum TickMode { kTick = 0, kUntick = 1, kToggle = 2 };

  explicit CSpecifyFoldersDlg(QWidget* parent = nullptr);
  ~CSpecifyFoldersDlg() override;

  void SetIndex(PhotoDiscIndex* index) { index_ = index; }
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void OnOK() override;

  ui::TreeCtrl* GetTree() const { return GetDlgItem<ui::TreeCtrl>(IDC_FOLDER_TREE); }
  int GetState(ui::HTREEITEM item) const;
  void Tick(ui::HTREEITEM item, int mode);
  // A left-button press in the tree (the tree tells its parent): a press on a state icon
  // toggles that folder.
  void OnTreeButtonDown(const QPoint& point);

 private:
  void FillTree();
  void SetState(ui::HTREEITEM item, int state);
  // Whether the item's folder holds pictures itself (not only below it).
  bool HoldsPictures(ui::HTREEITEM item) const;
  void OnSelectAll();
  void OnDeselectAll();
  void OnHelp();

  PhotoDiscIndex* index_ = nullptr;
  foundation::Table<int> selected_;
  std::unique_ptr<ui::ImageList> normal_;
  std::unique_ptr<ui::ImageList> states_;
  std::string helpFile_;
};

}  // namespace model
