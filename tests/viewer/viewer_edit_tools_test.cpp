// The editing tools in the viewer's edit mode, with the program's own editor in a viewer
// opened by a double click in a real browser over a real catalog: the rectangle selected in
// the image window before editing starts the crop tool and the red-eye ellipse, and the tools
// answer real mouse events in the edit view.
#include <gtest/gtest.h>

#include <QMenu>
#include <QMouseEvent>
#include <vector>

#include "editor/layers/layers.h"
#include "editor/tools/crop_tool.h"
#include "editor/tools/redeye_tool.h"
#include "editor/tools/subject.h"
#include "editor/views/edit_dib_view.h"
#include "panes/menu_bar.h"
#include "ui/menu.h"
#include "viewer/edit_commands.h"
#include "viewer/viewer_editor.h"
#include "viewer/viewer_frame_tables.h"
#include "viewer_window_fixture.h"

namespace {

using namespace viewer_test;
using namespace viewer;

// The crop page's side: every rectangle reported.
struct CropPage : editor::IObserver {
  void OnNotify(int code, void* data) override {
    codes.push_back(code);
    if (code == 0 && data) rects.push_back(*static_cast<const RECT*>(data));
  }
  std::vector<int> codes;
  std::vector<RECT> rects;
};

void Mouse(QWidget* view, QEvent::Type type, Qt::MouseButtons buttons, POINT p) {
  const QPointF at(p.x, p.y);
  QMouseEvent event(type, at, view->mapToGlobal(at),
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                    Qt::NoModifier);
  QApplication::sendEvent(view, &event);
}

class ViewerEditToolsTest : public ViewerWindowFixture {
 protected:
  // The photo in a viewer opened from a browser of its folder, the image window's selection
  // set, then edit mode from the Edit menu.
  ViewerEditor* EditWithSelection(const RECT& selection) {
    if (!Convert("-size 600x400 gradient:orange-navy '" + (folder_ / "p.png").string() + "'"))
      return nullptr;
    OpenBrowser(folder_);
    viewer_ = DoubleClick("p.png");
    if (!viewer_ || !Decoded(viewer_) || !viewer_->GetView()) return nullptr;
    viewer_->GetView()->SetSelectionRect(selection);
    for (QMenu* menu : viewer_->GetMenuBar()->findChildren<QMenu*>())
      if (QAction* item = ui::FindMenuItem(menu, VIEWER_EDITMODE)) {
        ui::UpdateMenu(menu, viewer_);
        if (item->isEnabled()) item->trigger();
        break;
      }
    return viewer_->IsEditMode() ? dynamic_cast<ViewerEditor*>(viewer_->GetEditor()) : nullptr;
  }

  fs::path folder_ = picora::test::MakeTempDir("viewer-edit-tools");
  Viewer* viewer_ = nullptr;
};

TEST_F(ViewerEditToolsTest, TheSelectionBeforeEditingIsTheCropRectangle) {
  ViewerEditor* editor = EditWithSelection(RECT{100, 80, 300, 240});
  ASSERT_NE(editor, nullptr);
  editor::CEditMgr* manager = editor->GetManager();
  editor::CEditDIBView* view = manager->GetEditView();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->HasSelection());
  ASSERT_NE(manager->SelectTool(editor::kCropToolGuid), 0);
  auto* crop = dynamic_cast<editor::CCropTool*>(manager->GetTool());
  ASSERT_NE(crop, nullptr);
  CropPage page;
  crop->editor::CEditViewTool::Attach(static_cast<editor::IObserver*>(&page));
  RECT r;
  crop->GetRect(&r);
  EXPECT_EQ(r, (RECT{100, 80, 300, 240}));
  EXPECT_FALSE(view->HasSelection());
  // A new rectangle drawn in the edit view is reported at once and as it grows.
  const POINT from = view->ImageToView(20, 20), to = view->ImageToView(60, 50);
  Mouse(view, QEvent::MouseButtonPress, Qt::LeftButton, from);
  ASSERT_EQ(page.rects.size(), 1u);
  EXPECT_EQ(page.rects[0], (RECT{20, 20, 20, 20}));
  Mouse(view, QEvent::MouseMove, Qt::LeftButton, to);
  Mouse(view, QEvent::MouseButtonRelease, Qt::NoButton, to);
  crop->GetRect(&r);
  EXPECT_NEAR(r.right - r.left, 40, 2);
  EXPECT_NEAR(r.bottom - r.top, 30, 2);
  EXPECT_EQ(page.rects.back(), r);
  manager->ReleaseTool();
}

TEST_F(ViewerEditToolsTest, TheSelectionBeforeEditingIsTheFirstRedEyeEllipse) {
  ViewerEditor* editor = EditWithSelection(RECT{200, 150, 260, 190});
  ASSERT_NE(editor, nullptr);
  editor::CEditMgr* manager = editor->GetManager();
  ASSERT_NE(manager->SelectTool(editor::kRedeyeToolGuid), 0);
  auto* redeye = dynamic_cast<editor::CRedeyeTool*>(manager->GetTool());
  ASSERT_NE(redeye, nullptr);
  RECT r;
  redeye->GetEllipseRect(&r);
  EXPECT_EQ(r, (RECT{200, 150, 260, 190}));
  ASSERT_NE(manager->GetToolLayers(), nullptr);
  EXPECT_EQ(manager->GetEditView()->GetImage(), manager->GetToolLayers()->GetCanvas());
  // Released, the tool gives the edit view its image back.
  manager->ReleaseTool();
  EXPECT_EQ(manager->GetToolLayers(), nullptr);
  EXPECT_EQ(manager->GetEditView()->GetImage(), manager->GetImage(0));
}

}  // namespace
