// The placeholders of the pop-ups shown on the window's behalf: the image editors' item
// becomes one item per configured editor. The sort orders and the categories keep their
// placeholders until the file list's sort keys and the properties pane's categories offer
// commands of their own.
#include <QMenu>

#include "app/settings/photo_editors.h"
#include "browser/browser_frame.h"
#include "ui/menu.h"

namespace {
constexpr UINT EDITORS_DUMMY = 2215;
}  // namespace

void CBrowser::OnShowPopupMenu(QMenu* popup) {
  if (!popup || !photoEditors_) return;
  const QList<QAction*> actions = popup->actions();
  for (int i = 0; i < actions.size(); ++i) {
    if (ui::CommandOf(actions[i]) != EDITORS_DUMMY) continue;
    QMenu editors;
    photoEditors_->BuildMenu(&editors, this);
    // The editors' items take the placeholder's place, in the list's order.
    for (QAction* editor : editors.actions()) {
      editors.removeAction(editor);
      editor->setParent(popup);
      popup->insertAction(actions[i], editor);
    }
    popup->removeAction(actions[i]);
    delete actions[i];
    return;
  }
}
