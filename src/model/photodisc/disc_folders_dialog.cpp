/*
 * Shows the folders that hold pictures as a tree whose state icons the dialog manages itself.
 * OnInitDialog loads the image lists, then FillTree walks the index's folder table once and links
 * tree items and folders both ways. Tick changes a folder's state and keeps its ancestors in step.
 * The table's selected flags change only in OnOK, so cancelling leaves the earlier choice.
 */
#include "model/photodisc/disc_folders_dialog.h"

#include <QMouseEvent>
#include <QPixmap>
#include <functional>

#include "model/photodisc/folder_selection.h"
#include "model/photodisc/photo_disc_index.h"
#include "resources/bitmaps.h"
#include "ui/controls/static.h"
#include "ui/help.h"

namespace model {
namespace {

constexpr int kImageWidth = 15;
constexpr int kImageHeight = 13;
constexpr UINT kHelpTopic = 2399;

// Missing or undecodable PNG data gives a null pixmap; AddStrip then adds nothing and FillTree's
// image count test leaves the tree unfilled.
QPixmap BitmapResource(UINT id) {
  const std::string png = resources::LoadBitmapPng(id);
  QPixmap pixmap;
  pixmap.loadFromData(reinterpret_cast<const uchar*>(png.data()), uint(png.size()), "PNG");
  return pixmap;
}

// A strip of images side by side, each kImageWidth wide, into the list.
void AddStrip(ui::ImageList& list, const QPixmap& strip) {
  for (int x = 0; x + kImageWidth <= strip.width(); x += kImageWidth)
    list.Add(strip.copy(x, 0, kImageWidth, kImageHeight));
}

// The tree tells the dialog of every left-button press, as a child window tells its parent.
class FolderTree : public ui::TreeCtrl {
 public:
  FolderTree(CSpecifyFoldersDlg* dialog, QWidget* parent) : ui::TreeCtrl(parent), dialog_(dialog) {}

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) dialog_->OnTreeButtonDown(e->position().toPoint());
    ui::TreeCtrl::mousePressEvent(e);
  }

 private:
  CSpecifyFoldersDlg* dialog_;
};

// The item data is the raw pointer FillTree stored, borrowed from the index's table, so that table
// must not be rebuilt while the tree is shown.
ImageFolder* FolderOf(ui::TreeCtrl* tree, ui::HTREEITEM item) {
  return reinterpret_cast<ImageFolder*>(tree->GetItemData(item));
}

}  // namespace

ui::DialogTemplate SpecifyFoldersTemplate() {
  using namespace ui::tpl;
  const DWORD treeStyle = ui::TVS_HASBUTTONS | ui::TVS_HASLINES | ui::TVS_LINESATROOT |
                          ui::TVS_SHOWSELALWAYS | ui::TVS_DISABLEDRAGDROP;
  auto legend = Group("Legend")
                    .Row(Image(IDC_LEGEND_FIRST), Label("資料夾有圖像").Stretch())
                    .Row(Image(IDC_LEGEND_FIRST + 1), Label("資料夾已選取").Stretch())
                    .Row(Image(IDC_LEGEND_FIRST + 2), Label("子資料夾已選取").Stretch())
                    .Row(Image(IDC_LEGEND_FIRST + 3), Label("資料夾沒有圖像").Stretch());
  auto side = Column()
                  .Row(Push(IDC_SELECT_ALL_FOLDERS, "選取所有圖像資料夾"))
                  .Row(Push(IDC_DESELECT_ALL_FOLDERS, "不選取所有圖像資料夾"))
                  .Row(legend)
                  .Row(Make(ui::ControlKind::Stretch, ui::IDC_STATIC));
  return Template(IDD_SPECIFY_FOLDERS, "指定資料夾")
      .MinWidth(80)
      .Row(Tree(IDC_FOLDER_TREE, treeStyle).Lines(14).Stretch(), side)
      .Buttons({ui::IDOK, ui::IDCANCEL, ui::IDHELP});
}

CSpecifyFoldersDlg::CSpecifyFoldersDlg(QWidget* parent)
    : ui::Dialog(SpecifyFoldersTemplate(), parent) {
  selected_.ownsItems = 1;
  SetControlClass(IDC_FOLDER_TREE, [this](QWidget* p, const ui::ControlTemplate&) -> QWidget* {
    return new FolderTree(this, p);
  });
}

CSpecifyFoldersDlg::~CSpecifyFoldersDlg() {
  // The tree is a child widget that outlives normal_ and states_, since members are destroyed
  // before the base class, so it must let go of both lists here.
  if (ui::TreeCtrl* tree = GetTree()) {
    tree->SetImageList(nullptr, ui::TVSIL_NORMAL);
    tree->SetImageList(nullptr, ui::TVSIL_STATE);
  }
}

const ui::MessageMap& CSpecifyFoldersDlg::GetMessageMap() const {
  static const auto map =
      ui::MessageMap::For<CSpecifyFoldersDlg>(ui::Dialog::BaseMap())
          .Notify(IDC_SELECT_ALL_FOLDERS, ui::BN_CLICKED, &CSpecifyFoldersDlg::OnSelectAll)
          .Notify(IDC_DESELECT_ALL_FOLDERS, ui::BN_CLICKED, &CSpecifyFoldersDlg::OnDeselectAll)
          .Notify(ui::IDHELP, ui::BN_CLICKED, &CSpecifyFoldersDlg::OnHelp);
  return map;
}

bool CSpecifyFoldersDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  ShowDlgItem(ui::IDHELP, false);
  for (UINT i = 0; i < 4; ++i)
    if (auto* legend = GetDlgItem<ui::Static>(IDC_LEGEND_FIRST + i))
      legend->SetBitmap(BitmapResource(IDC_LEGEND_FIRST + i));
  normal_ = std::make_unique<ui::ImageList>(kImageWidth, kImageHeight);
  AddStrip(*normal_, BitmapResource(IDB_FOLDER_IMAGES));
  states_ = std::make_unique<ui::ImageList>(kImageWidth, kImageHeight);
  AddStrip(*states_, BitmapResource(IDB_FOLDER_STATES));
  if (index_) MarkSelectedPaths(selected_, *index_);
  FillTree();
  return true;
}

void CSpecifyFoldersDlg::FillTree() {
  ui::TreeCtrl* tree = GetTree();
  if (!tree || !index_ || normal_->GetImageCount() < 1 || states_->GetImageCount() < 4) return;
  tree->SetImageList(normal_.get(), ui::TVSIL_NORMAL);
  tree->SetImageList(states_.get(), ui::TVSIL_STATE);
  tree->DeleteAllItems();
  foundation::Table<ImageFolder>& folders = index_->Folders();
  // One walk in table order: a deeper folder opens a level under the last item inserted,
  // a shallower one closes levels until its own.
  std::vector<ui::HTREEITEM> parents{ui::TVI_ROOT};
  ui::HTREEITEM last = nullptr;
  int depth = 0;
  for (int i = 0; i < folders.GetCount(); ++i) {
    ImageFolder* folder = folders.GetAt(i);
    // Skipping leaves no gap in the levels: picturesBelow is set on every folder above one with
    // pictures, so a skipped folder has no descendant to show.
    if (!folder->picturesBelow) continue;
    // With depths 0, 1, 2, 1 for the root, A, A/B and C, A/B pushes A as parent and C pops it,
    // landing under the root again.
    while (folder->depth > depth && last) {
      parents.push_back(last);
      last = nullptr;
      ++depth;
    }
    while (folder->depth < depth && parents.size() > 1) {
      parents.pop_back();
      --depth;
    }
    const ui::HTREEITEM item = tree->InsertItem(folder->name, 0, 0, parents.back(), ui::TVI_LAST);
    tree->SetItemData(item, reinterpret_cast<std::uintptr_t>(folder));
    folder->treeItem = item;
    last = item;
    // The mark must precede Tick, which leaves kNoPictures alone; such a folder turns
    // kChildSelected once a child inserted later is ticked.
    if (!FolderHasPictures(folder->FullPath())) SetState(item, kNoPictures);
    Tick(item, folder->selected == 1 ? kTick : kUntick);
  }
  if (ui::HTREEITEM root = tree->GetRootItem()) tree->Expand(root, ui::TVE_EXPAND);
}

int CSpecifyFoldersDlg::GetState(ui::HTREEITEM item) const {
  // The state image number sits in bits 12 to 15, so kSelected (2) is stored as 0x2000 and shifted
  // back to 2.
  return int(GetTree()->GetItemState(item, ui::TVIS_STATEIMAGEMASK) >> 12);
}

void CSpecifyFoldersDlg::SetState(ui::HTREEITEM item, int state) {
  GetTree()->SetItemState(item, ui::INDEXTOSTATEIMAGEMASK(UINT(state)), ui::TVIS_STATEIMAGEMASK);
}

// picturesBelow also covers deeper folders and cannot answer this, so the disc is read on each
// call; a folder that cannot be listed counts as having no pictures.
bool CSpecifyFoldersDlg::HoldsPictures(ui::HTREEITEM item) const {
  const ImageFolder* folder = FolderOf(GetTree(), item);
  return folder && FolderHasPictures(folder->FullPath());
}

// The mode is first turned into a state for the branches below to flip: kTick treats the folder as
// unselected, kUntick as selected, and kToggle uses its real state. kNoPictures matches neither
// branch and stays.
void CSpecifyFoldersDlg::Tick(ui::HTREEITEM item, int mode) {
  ui::TreeCtrl* tree = GetTree();
  int state = GetState(item);
  if (mode == kTick && state != kNoPictures) state = kHasPictures;
  if (mode == kUntick && state != kNoPictures) state = kSelected;
  // A folder with chosen children toggles to selected if it has pictures of its own; otherwise the
  // clearing branch finds the chosen child and puts kChildSelected back.
  if (state == kChildSelected) state = HoldsPictures(item) ? kHasPictures : kSelected;
  if (state == kHasPictures) {
    SetState(item, kSelected);
    // Ancestors that are kSelected keep that state, which says their own pictures are chosen too.
    for (ui::HTREEITEM up = tree->GetParentItem(item); up; up = tree->GetParentItem(up)) {
      const int s = GetState(up);
      if (s == kHasPictures || s == kNoPictures) SetState(up, kChildSelected);
    }
  } else if (state == kSelected) {
    for (ui::HTREEITEM child = tree->GetChildItem(item); child;
         child = tree->GetNextSiblingItem(child)) {
      const int s = GetState(child);
      if (s == kSelected || s == kChildSelected) {
        SetState(item, kChildSelected);
        return;
      }
    }
    SetState(item, kHasPictures);
    // Going upwards matters, as each ancestor is judged by its children's new states. If only C in
    // A/B/C was selected, clearing C resets B, and A then sees no chosen child and resets as well.
    for (ui::HTREEITEM up = tree->GetParentItem(item); up; up = tree->GetParentItem(up)) {
      if (GetState(up) != kChildSelected) continue;
      bool anyChosen = false;
      for (ui::HTREEITEM c = tree->GetChildItem(up); c; c = tree->GetNextSiblingItem(c)) {
        const int s = GetState(c);
        anyChosen = anyChosen || (s != kHasPictures && s != kNoPictures);
      }
      if (!anyChosen) SetState(up, HoldsPictures(up) ? kHasPictures : kNoPictures);
    }
  }
}

void CSpecifyFoldersDlg::OnTreeButtonDown(const QPoint& point) {
  UINT flags = 0;
  const ui::HTREEITEM item = GetTree()->HitTest(point, &flags);
  if (item && (flags & ui::TVHT_ONITEMSTATEICON)) Tick(item, kToggle);
}

void CSpecifyFoldersDlg::OnSelectAll() {
  ui::TreeCtrl* tree = GetTree();
  const ui::HTREEITEM root = tree->GetRootItem();
  if (!root) return;
  const auto skipped = [&](ui::HTREEITEM item) {
    const int s = GetState(item);
    return s == kNoPictures || (s == kChildSelected && !HoldsPictures(item));
  };
  if (!skipped(root)) SetState(root, kSelected);
  std::function<void(ui::HTREEITEM)> below = [&](ui::HTREEITEM parent) {
    for (ui::HTREEITEM c = tree->GetChildItem(parent); c; c = tree->GetNextSiblingItem(c)) {
      // A skipped folder's children are still visited, and the first one ticked turns a
      // kNoPictures parent into kChildSelected.
      if (!skipped(c)) Tick(c, kTick);
      below(c);
    }
  };
  below(root);
}

void CSpecifyFoldersDlg::OnDeselectAll() {
  ui::TreeCtrl* tree = GetTree();
  const ui::HTREEITEM root = tree->GetRootItem();
  if (!root) return;
  const auto clear = [&](ui::HTREEITEM item, bool tick) {
    const int s = GetState(item);
    if (s == kNoPictures) return;
    if (s == kChildSelected && !HoldsPictures(item)) {
      // Set directly, since Tick would only restore kChildSelected while a child is still chosen.
      SetState(item, kNoPictures);
    } else if (tick) {
      Tick(item, kUntick);
    } else {
      SetState(item, kHasPictures);
    }
  };
  clear(root, false);
  std::function<void(ui::HTREEITEM)> below = [&](ui::HTREEITEM parent) {
    for (ui::HTREEITEM c = tree->GetChildItem(parent); c; c = tree->GetNextSiblingItem(c)) {
      // Parents come before children: a selected folder with a selected child first drops to
      // kChildSelected, and clearing its last chosen child returns it to kHasPictures through
      // Tick's upward pass.
      clear(c, true);
      below(c);
    }
  };
  below(root);
}

void CSpecifyFoldersDlg::OnOK() {
  if (index_) {
    foundation::Table<ImageFolder>& folders = index_->Folders();
    for (int i = 0; i < folders.GetCount(); ++i) {
      ImageFolder* folder = folders.GetAt(i);
      if (!folder->picturesBelow || !folder->treeItem) continue;
      // kChildSelected stores 0, because the folder's own pictures are not chosen and the chosen
      // folders below carry their own flags.
      folder->selected = GetState(static_cast<ui::HTREEITEM>(folder->treeItem)) == kSelected;
    }
  }
  ui::Dialog::OnOK();
}

void CSpecifyFoldersDlg::OnHelp() {
  ui::HtmlHelp(this, helpFile_, ui::HH_HELP_CONTEXT, kHelpTopic);
}

}  // namespace model
