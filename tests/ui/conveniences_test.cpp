// The small conveniences window classes use everywhere: the parent window, messages to a
// child by id, centring, the wait cursor, derived classes for template controls, command
// images shared by tool bars and menus, and the page-host area for child dialogs.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QScreen>

#include "resources/icons.h"
#include "resources/menus.h"
#include "ui/command_images.h"
#include "ui/controls/edit.h"
#include "ui/dialog.h"
#include "ui/frame/tool_bar.h"
#include "ui/menu.h"
#include "ui/page_host.h"
#include "ui/wait_cursor.h"
#include "ui/window.h"
#include "ui_test_util.h"

namespace {

using namespace ui::tpl;

constexpr UINT WM_PING = ui::WM_APP + 7;

class Pinged : public ui::Wnd {
 public:
  using ui::Wnd::Wnd;
  const ui::MessageMap& GetMessageMap() const override {
    static const auto map =
        ui::MessageMap::For<Pinged>(ui::Wnd::BaseMap()).Message(WM_PING, &Pinged::OnPing);
    return map;
  }
  LRESULT OnPing(WPARAM w, LPARAM l) { return LRESULT(w + l); }
};

TEST(WindowConveniences, TheParentIsTheNearestWindowOfOursAbove) {
  ui::Wnd frame;
  auto* plain = new QWidget(&frame);  // a Qt widget between them is passed over
  auto* pane = new Pinged(plain);
  ui::Dialog dialog(Template(9800), &frame);  // a dialog's parent is its owner
  ui::Wnd lone;
  EXPECT_EQ(pane->GetParent(), &frame);
  EXPECT_EQ(dialog.GetParent(), &frame);
  EXPECT_EQ(lone.GetParent(), nullptr);

  ui::SetControlId(pane, 4100);
  auto* edit = new ui::Edit(0, &frame);
  ui::SetControlId(edit, 4101);
  EXPECT_EQ(frame.SendDlgItemMessage(4100, WM_PING, 2, 3), 5);
  EXPECT_EQ(frame.SendDlgItemMessage(4101, WM_PING, 2, 3), 0);  // not a window of ours
  EXPECT_EQ(frame.SendDlgItemMessage(4199, WM_PING, 2, 3), 0);  // no such control
}

TEST(WindowConveniences, CentresOverTheOwnerInsideTheWorkArea) {
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  ui::Wnd owner;
  owner.setGeometry(work.left() + 100, work.top() + 100, 400, 300);
  owner.show();
  ui::test::PumpEvents();
  struct Case {
    const char* what;
    QWidget* alternate;
    bool ownerShown;
    QSize size;
    QPoint expect;
  };
  const QRect o = owner.frameGeometry();
  const QPoint overOwner(o.x() + (o.width() - 200) / 2, o.y() + (o.height() - 100) / 2);
  const QPoint overWork(work.x() + (work.width() - 200) / 2, work.y() + (work.height() - 100) / 2);
  const Case cases[] = {
      {"over the owner", nullptr, true, {200, 100}, overOwner},
      {"owner hidden: the work area", nullptr, false, {200, 100}, overWork},
      {"wider than the screen: left edge",
       nullptr,
       true,
       {work.width() + 50, 100},
       {work.left(), overOwner.y()}},
  };
  for (const auto& c : cases) {
    owner.setVisible(c.ownerShown);
    ui::Dialog dialog(Template(9801), &owner);
    dialog.resize(c.size);
    dialog.CenterWindow(c.alternate);
    EXPECT_EQ(dialog.frameGeometry().topLeft(), c.expect) << c.what;
  }
  // A child is centred in its parent.
  owner.show();
  auto* child = new ui::Wnd(&owner);
  child->resize(100, 50);
  child->CenterWindow();
  EXPECT_EQ(child->geometry().topLeft(), QPoint(150, 125));
}

TEST(WaitCursor, NestsAndRestores) {
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  {
    ui::WaitCursor outer;
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    {
      ui::WaitCursor inner;
      QGuiApplication::changeOverrideCursor(Qt::ArrowCursor);  // something changed it
      inner.Restore();
      EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A derived edit, as a numeric or a rename edit is.
class UpperEdit : public ui::Edit {
 public:
  UpperEdit(DWORD style, QWidget* parent) : ui::Edit(style, parent) {}
};

class DerivedControlDlg : public ui::Dialog {
 public:
  DerivedControlDlg()
      : ui::Dialog(Template(9802)
                       .Row(Edit(310, ui::ES_NUMBER).Disabled(), Spin(311).Buddy(310))
                       .Row(Group("群組").Row(Edit(312))),
                   nullptr) {
    for (UINT id : {310u, 312u})
      SetControlClass(id, [this](QWidget* parent, const ui::ControlTemplate& t) -> QWidget* {
        seen.push_back(t);
        return new UpperEdit(t.style, parent);
      });
  }
  std::vector<ui::ControlTemplate> seen;
};

TEST(DialogControlClass, TemplateControlsBecomeTheDerivedClassInPlace) {
  DerivedControlDlg dlg;
  dlg.Create();
  auto* first = dlg.GetDlgItem<UpperEdit>(310);
  auto* nested = dlg.GetDlgItem<UpperEdit>(312);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(nested, nullptr);  // inside a group box too
  ASSERT_EQ(dlg.seen.size(), 2u);
  EXPECT_EQ(dlg.seen[0].kind, ui::ControlKind::Edit);  // the factory sees what was written
  EXPECT_EQ(dlg.seen[0].style, ui::ES_NUMBER);
  EXPECT_FALSE(first->isEnabled());  // template states kept
  // The spin still drives its buddy.
  first->setEnabled(true);
  dlg.SetDlgItemInt(310, 4);
  EXPECT_EQ(dlg.GetDlgItemInt(310), 4);
  EXPECT_FALSE(dlg.SetControlClass(310, [](QWidget*, const ui::ControlTemplate&) {
    return static_cast<QWidget*>(nullptr);
  }));  // too late once built
}

TEST(CommandImages, AToolBarsImagesAppearInMenusOfTheSameCommands) {
  constexpr UINT kBar = 9810, kStrip = 9811, kIcon = 9812, ID_ROTATE = 2290, ID_PLAIN = 2291;
  resources::RegisterIcon(kIcon, {"", "旋", 0x00336699});
  resources::RegisterToolBarImages(kStrip, {kIcon});
  resources::RegisterToolBar({kBar, kStrip, 16, 16, {{ID_ROTATE, 0, resources::TBBS_BUTTON}}});
  ui::Wnd frame;
  // A menu made before the tool bar loads gets the image when it next opens.
  QMenu menu;
  QAction* early = ui::AppendMenuItem(&menu, ID_ROTATE, "旋轉", &frame);
  QAction* plain = ui::AppendMenuItem(&menu, ID_PLAIN, "無圖", &frame);
  EXPECT_TRUE(early->icon().isNull());
  ui::ToolBar bar(59392, "工具列", &frame, &frame);
  ASSERT_TRUE(bar.LoadToolBar(kBar));
  ui::UpdateMenu(&menu, &frame);
  EXPECT_FALSE(early->icon().isNull());
  EXPECT_TRUE(plain->icon().isNull());
  QMenu later;
  EXPECT_FALSE(ui::AppendMenuItem(&later, ID_ROTATE, "旋轉", &frame)->icon().isNull());
  // A button added to another bar without an image takes the command's.
  ui::ToolBar other(59393, "其他", &frame, &frame);
  EXPECT_FALSE(other.InsertButton(-1, ID_ROTATE)->icon().isNull());
  ui::RemoveCommandImage(ID_ROTATE);
}

class Page : public ui::Dialog {
 public:
  Page(UINT id, const char* label)
      : ui::Dialog(Template(id).Child().Row(Label(label), Edit(id + 1)), nullptr) {}
  bool OnInitDialog() override {
    ++inits;
    return ui::Dialog::OnInitDialog();
  }
  int inits = 0;
};

TEST(PageHost, EmbedsChildDialogsAndShowsTheActiveOne) {
  ui::Dialog frame(Template(9820).Row(List(9821), Custom(9822, ui::kPageHostClass)), nullptr);
  Page general(9830, "一般"), display(9840, "顯示");
  frame.Create();
  auto* host = frame.GetDlgItem<ui::PageHost>(9822);
  ASSERT_NE(host, nullptr);  // templates name it by its class
  EXPECT_EQ(host->AddPage(&general), 0);
  EXPECT_EQ(host->AddPage(&display), 1);
  EXPECT_EQ(host->AddPage(&general), 0);  // once only
  EXPECT_EQ(general.inits, 1);            // built when added
  EXPECT_FALSE(general.isWindow());       // a child area, not a window
  EXPECT_TRUE(host->SetActivePage(1));
  EXPECT_EQ(host->GetActivePage(), &display);
  EXPECT_TRUE(display.isVisibleTo(&frame));
  EXPECT_FALSE(general.isVisibleTo(&frame));
  EXPECT_FALSE(host->SetActivePage(2));
  EXPECT_EQ(host->GetActiveIndex(), 1);
  // The frame finds a page's controls through the page.
  EXPECT_NE(general.GetDlgItem(9831), nullptr);
  EXPECT_TRUE(host->RemovePage(&display));
  EXPECT_EQ(host->GetPageCount(), 1);
  EXPECT_EQ(display.parentWidget(), nullptr);
}

}  // namespace
