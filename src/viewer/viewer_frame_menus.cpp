// The viewer's dynamic menus, context menus, dropped files and the colour-profile request.
#include <QApplication>
#include <QContextMenuEvent>
#include <QLocale>
#include <QMenu>
#include <QMimeDatabase>
#include <memory>
#include <unordered_map>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "app/settings/viewer_options.h"
#include "filelist/file_list_controller_base.h"
#include "foundation/util/applications.h"
#include "frames/product_name.h"
#include "model/category_tree.h"
#include "model/dir_entry.h"
#include "panes/tool_bar.h"
#include "plugins/image/image.h"
#include "plugins/plugin.h"
#include "plugins/plugin_help_lists.h"
#include "plugins/plugin_manager.h"
#include "plugins/view/image_view.h"
#include "resources/strings.h"
#include "trees/category_tree_ctrl.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "ui/wait_cursor.h"
#include "viewer/image_view_wnd.h"
#include "viewer/viewer_frame.h"
#include "viewer/viewer_frame_tables.h"

namespace {

constexpr UINT kStringEffects = 598;
constexpr UINT kStringClearCategories = 1480;
constexpr UINT kStringDropUnreadable = 656;

// Whether the pop-up itself (not one of its submenus) holds the command.
bool Contains(const QMenu* menu, UINT id) {
  for (const QAction* action : menu->actions())
    if (!action->menu() && ui::CommandOf(action) == id) return true;
  return false;
}

// The kind whose help submenu this pop-up is, told by the placeholder it carries until it
// opens; null for any other pop-up.
const plugins::PlugInHelpKind* HelpKindOfPlaceholder(const QMenu* popup) {
  for (const plugins::PlugInHelpKind& kind : plugins::PlugInHelpKinds())
    if (Contains(popup, kind.placeholder)) return &kind;
  return nullptr;
}

}  // namespace

std::vector<std::string> Viewer::PlugInNames(int kind) const {
  return plugInNames_ ? plugInNames_(kind) : plugins::LoadedPlugInNames(kind);
}

// ---------------------------------------------------------------- dynamic menus

void Viewer::OnShowPopupMenu(QMenu* popup) {
  if (!popup || customizing_) return;
  if (Contains(popup, viewer::CATEGORY_DUMMY1)) FillCategoryMenu(popup);
  if (Contains(popup, viewer::VIEWER_EFFECTS)) FillEffectsMenu(popup);
  if (Contains(popup, viewer::EDITORS_DUMMY)) FillEditorsMenu(popup);
  if (Contains(popup, viewer::PI_HELP)) FillHelpSubmenus(popup);
  if (HelpKindOfPlaceholder(popup)) FillPlugInHelpPlaceholder(popup);
  MarkUnavailableTools(popup);
}

void Viewer::FillCategoryMenu(QMenu* popup) {
  // The categories of the Properties pane's category tree (its contents made first when they
  // are not yet), numbered from 6200, then the command that clears the item's categories.
  categoryMenuMap_.clear();
  CCategoryTreeCtrl* tree = PropertiesCategoryTree();
  CCategoryTree* model = tree ? tree->GetModel() : nullptr;
  if (!model) return;  // the placeholder stays
  // The marks below are those of the item shown now.
  tree->SendMessage(WM_CATEGORY_STATUS_REFRESH, 1, 0);
  std::unordered_map<UINT, CCategoryTreeNode*> ids;
  UINT next = viewer::kCategoryFirst;
  std::unique_ptr<QMenu> made(tree->BuildCategoryMenu(model->GetRootNode(), ids, next, this));
  if (!made) return;
  for (const auto& [id, node] : ids) categoryMenuMap_[id] = node;
  popup->clear();
  for (QAction* action : made->actions()) {
    made->removeAction(action);
    if (action->parent() == made.get()) action->setParent(popup);
    if (QMenu* sub = action->menu(); sub && sub->parent() == made.get())
      sub->setParent(popup, sub->windowFlags());
    popup->addAction(action);
  }
  popup->addSeparator();
  ui::AppendMenuItem(popup, viewer::kCategoryClear, resources::LoadString(kStringClearCategories),
                     this);
  // A hidden placeholder has the pop-up filled afresh the next time it opens.
  if (QAction* keep = ui::InsertMenuItem(popup, 0, viewer::CATEGORY_DUMMY1, " ", this))
    keep->setVisible(false);
  // The categories the item carries are checked: fully, or partly for a parent.
  const std::vector<QPixmap>& images = CPicoraToolBar::SharedImages();
  const auto image = [&](int index) {
    return index >= 0 && index < int(images.size()) ? QIcon(images[std::size_t(index)]) : QIcon();
  };
  tree->MarkCategoryMenu(popup, categoryMenuMap_, image(partialCheckImage_),
                         image(fullCheckImage_));
}

void Viewer::FillEffectsMenu(QMenu* popup) {
  ui::RemoveMenuItem(popup, viewer::VIEWER_EFFECTS);
  const UINT menuId =
      photoEditorInstalled_ ? viewer::kViewerEffectsEditorMenu : viewer::kViewerEffectsMenu;
  QMenu* effects = ui::LoadPopupMenu(menuId, 0, this, popup);
  if (!effects) return;
  effects->setTitle(QString::fromStdString(resources::LoadString(kStringEffects)));
  popup->addMenu(effects);
}

void Viewer::FillEditorsMenu(QMenu* popup) {
  popup->clear();
  std::unique_ptr<QMenu> source(ui::LoadPopupMenu(viewer::kViewerEditorsMenu, 0, this));
  editors_.BuildMenu(popup, this);
  if (!source) return;
  for (QAction* action : source->actions()) {
    if (action->isSeparator())
      popup->addSeparator();
    else
      ui::AppendMenuItem(popup, ui::CommandOf(action), action->text().toStdString(), this);
  }
}

void Viewer::FillHelpSubmenus(QMenu* popup) {
  // One submenu per kind that has plug-ins, where the placeholder stood; kinds without any
  // leave no gap.
  const QList<QAction*> actions = popup->actions();
  int position = -1;
  for (int i = 0; i < actions.size(); ++i)
    if (ui::CommandOf(actions[i]) == viewer::PI_HELP) position = i;
  if (position < 0) return;
  ui::RemoveMenuItem(popup, viewer::PI_HELP);
  for (const plugins::PlugInHelpKind& kind : plugins::PlugInHelpKinds()) {
    if (PlugInNames(kind.kind).empty()) continue;
    auto* submenu = new QMenu(QString::fromStdString(resources::LoadString(kind.title)), popup);
    ui::AppendMenuItem(submenu, kind.placeholder, " ", this);
    const QList<QAction*> now = popup->actions();
    QAction* before = position < now.size() ? now[position] : nullptr;
    popup->insertMenu(before, submenu);
    ++position;
  }
}

void Viewer::FillPlugInHelpPlaceholder(QMenu* popup) {
  const plugins::PlugInHelpKind* kind = HelpKindOfPlaceholder(popup);
  if (!kind) return;
  popup->clear();
  const std::vector<std::string> names = plugins::CapToRange(*kind, PlugInNames(kind->kind));
  for (std::size_t i = 0; i < names.size(); ++i)
    ui::AppendMenuItem(popup, kind->firstId + UINT(i), names[i], this);
}

// ---------------------------------------------------------------- context menus

void Viewer::contextMenuEvent(QContextMenuEvent* event) {
  const QPoint global =
      event->reason() == QContextMenuEvent::Keyboard ? QCursor::pos() : event->globalPos();
  // Shift+F10 asks for the menu from the keyboard: that Shift does not ask for the desktop's.
  const Qt::KeyboardModifiers keys = event->modifiers();
  const bool shift = (keys & Qt::ShiftModifier) && event->reason() != QContextMenuEvent::Keyboard;
  if ((shift || (keys & Qt::ControlModifier)) && GetCurrentItem()) {
    ShowOpenWithMenu(global);
    return;
  }
  if (view_) {
    const QPoint local = view_->mapFromGlobal(global);
    if (view_->rect().contains(local) && view_->IsPointInSelection(local.x(), local.y())) {
      std::unique_ptr<QMenu> menu(ui::LoadPopupMenu(viewer::kViewerSelectionMenu, 0, this));
      if (menu) ui::TrackPopupMenu(menu.get(), global, this);
      return;
    }
  }
  std::unique_ptr<QMenu> menu(ui::LoadPopupMenu(viewer::kViewerContextMenu, 0, this));
  if (!menu) return;
  if (!GetCurrentImage()) {
    for (UINT id : {2266u, 2265u, 2259u}) {
      ui::RemoveMenuItem(menu.get(), id);
      for (QAction* action : menu->actions())
        if (action->menu()) ui::RemoveMenuItem(action->menu(), id);
    }
  }
  ui::SetMenuDefaultItem(menu.get(), viewer::VIEWER_ZOOM_TO_SELECTION);
  ui::TrackPopupMenu(menu.get(), global, this);
}

void Viewer::ShowOpenWithMenu(const QPoint& global) {
  // The desktop's programs for the file's type, as the file list offers them; the chosen one
  // gets the file as one argument, never through a shell.
  const DirEntryRefCountPtr item = GetCurrentItem();
  const std::string file = item ? item->GetPath() : std::string();
  std::unique_ptr<QMenu> menu(
      file.empty() ? nullptr : CFileListControllerBase::BuildApplicationMenu({file}, this));
  if (!menu) {
    QApplication::beep();
    return;
  }
  const UINT chosen = ui::TrackPopupMenu(menu.get(), global, nullptr, ui::TPM_RETURNCMD);
  for (QAction* action : menu->actions())
    if (chosen != 0 && ui::CommandOf(action) == chosen &&
        !foundation::LaunchDesktopEntry(action->data().toString().toStdString(), {file}))
      QApplication::beep();
}

// ---------------------------------------------------------------- dropped files

void Viewer::OnDropFiles(const std::vector<std::string>& files) {
  if (files.empty()) return;
  std::unique_ptr<ui::WaitCursor> wait;
  if (files.size() > 100) wait = std::make_unique<ui::WaitCursor>();
  raise();
  activateWindow();
  ViewerOpenRequest request;
  request.files = files;
  const int dropMode =
      parts_.options ? parts_.options->GetViewerOptions().Access()->dropTargetMode : 2;
  request.addToList = dropMode == 1 ? 0 : 3;
  lastDropRequest_ = request;
  const bool opened = OpenFiles(request);
  wait.reset();
  if (!opened)
    ui::MessageBox(this, resources::LoadString(kStringDropUnreadable), app::kProductName,
                   ui::MB_OK);
}

// ---------------------------------------------------------------- colour profile

LRESULT Viewer::OnColorProfileChanged(WPARAM dialog, LPARAM record) {
  if (!parts_.colorManager) return 0;
  auto* owner = reinterpret_cast<QWidget*>(dialog);
  if (parts_.application && parts_.application->RunColorManagementDialog(
                                owner ? owner : this, parts_.options) == ui::IDOK)
    parts_.colorManager->SetOptions(parts_.options);
  // The picture on screen is drawn through a colour space of the new settings.
  if (parts_.colorManager->IsEnabled() && items_.currentImage)
    parts_.colorManager->CreateImageColorSpace(items_.currentImage.get());
  if (auto* out = reinterpret_cast<ColorProfileRecord*>(record)) {
    out->enabled = parts_.colorManager->IsEnabled();
    out->intent = parts_.options->GetColorMgtOptions().Access()->basicIntent;
    out->monitorProfile = parts_.colorManager->GetMonitorProfile();
    out->proofProfile = parts_.colorManager->GetProofProfile();
    out->printerProfile = parts_.colorManager->GetPrinterProfile();
    out->proofing = parts_.colorManager->IsProofing();
  }
  if (view_) view_->update();
  return 0;
}
