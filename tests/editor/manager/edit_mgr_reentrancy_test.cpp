// Requests that arrive through the event pump of a running render: each waits for the render
// to return, runs once after it, and nothing the render uses is freed below it (run under
// asan to see a use after free).
#include <gtest/gtest.h>

#include "edit_mgr_fixture.h"

namespace editor::test {
namespace {

std::size_t IndexOf(const Log& log, const std::string& entry) {
  return std::size_t(std::find(log.begin(), log.end(), entry) - log.begin());
}

class EditMgrReentrancyTest : public EditMgrTest {
 protected:
  // Opens the sleeping group and starts a preview; `request` is posted at the render's first
  // step, so the progress callback's pump delivers it once the grace period is over.
  void RenderAndDeliver(const std::function<void()>& request) {
    Install<SleepingGroup>("EXPOSURE", &group);
    Install<BrightnessGroup>("COLOR");
    photo = LoadImage(160, 120);
    ASSERT_EQ(manager->OpenFilter("EXPOSURE", 0), 1);
    group->onStep = [this, request](int) {
      if (posted) return;
      posted = true;
      QTimer::singleShot(0, [this, request] {
        deliveredWhileBusy = manager && manager->IsBusy();
        canCloseWhileBusy = manager && manager->CanClose();
        request();
      });
    };
    group->Change(20);
    ASSERT_TRUE(WaitFor([&] { return posted; }));
  }

  SleepingGroup* group = nullptr;
  imaging::Dib* photo = nullptr;
  bool posted = false;
  bool deliveredWhileBusy = false;
  bool canCloseWhileBusy = true;
};

struct RequestCase {
  const char* what;
  std::function<void(CEditMgr*)> request;
  const char* effect;  // the log entry the request makes once it ran
};

TEST_F(EditMgrReentrancyTest, RequestsDuringARenderRunAfterIt) {
  const RequestCase cases[] = {
      {"Done", [](CEditMgr* m) { m->Apply(0); }, "commit 亮度 0"},
      {"Cancel", [](CEditMgr* m) { m->CloseFilter(); }, "exit edit mode"},
      {"another group", [](CEditMgr* m) { m->OpenFilter("COLOR", 0); }, "opened COLOR"},
      {"Undo", [](CEditMgr* m) { m->Undo(); }, "undo"},
      {"Redo", [](CEditMgr* m) { m->Redo(); }, "redo"},
      {"Reset", [](CEditMgr* m) { m->Reset(); }, "group deleted"},
  };
  for (const RequestCase& c : cases) {
    SCOPED_TRACE(c.what);
    manager.reset(new CEditMgr);
    log.clear();
    posted = false;
    manager->Attach(window.view, &panel, &bar, &host, 0);
    RenderAndDeliver([this, &c] { c.request(manager.get()); });
    ASSERT_TRUE(WaitFor([&] { return IndexOf(log, c.effect) < log.size(); }));
    EXPECT_TRUE(deliveredWhileBusy);
    EXPECT_FALSE(canCloseWhileBusy);
    // The render stopped at its next progress call and the request ran after it returned.
    EXPECT_LT(IndexOf(log, "render stopped"), IndexOf(log, c.effect));
    EXPECT_LT(IndexOf(log, "end progress"), IndexOf(log, c.effect));
    Settle();
    EXPECT_FALSE(manager->IsBusy());
    EXPECT_TRUE(manager->CanClose());
    EXPECT_EQ(std::count(log.begin(), log.end(), std::string(c.effect)), 1);
  }
}

TEST_F(EditMgrReentrancyTest, TheLatestRequestOfEachKindRunsInOrder) {
  RenderAndDeliver([this] {
    manager->Undo();
    manager->OpenFilter("LIGHT", 0);  // replaced by the later request of its kind
    manager->Redo();
    manager->OpenFilter("COLOR", 0);
    manager->Undo();  // moves behind the others
  });
  ASSERT_TRUE(WaitFor([&] { return IndexOf(log, "undo") < log.size(); }));
  Settle();
  EXPECT_TRUE(boxes.empty());  // LIGHT never opened
  EXPECT_EQ(std::count(log.begin(), log.end(), std::string("undo")), 1);
  EXPECT_LT(IndexOf(log, "redo"), IndexOf(log, "opened COLOR"));
  EXPECT_LT(IndexOf(log, "opened COLOR"), IndexOf(log, "undo"));
}

TEST_F(EditMgrReentrancyTest, DoneDuringARenderAppliesTheSettingsOnce) {
  RenderAndDeliver([this] { manager->Apply(0); });
  ASSERT_TRUE(WaitFor([&] { return !host.history.empty(); }));
  Settle();
  ASSERT_EQ(host.history.size(), 1u);
  EXPECT_EQ(manager->GetFilter(), nullptr);
  EXPECT_EQ(manager->GetCurrentImage(), host.history[0].get());
  // The abandoned preview, then the full-size run.
  EXPECT_EQ(Count("apply 20"), 2);
  EXPECT_EQ(Count("render stopped"), 1);
}

TEST_F(EditMgrReentrancyTest, TheEditViewMayGoDuringARender) {
  RenderAndDeliver([this] { delete window.view; });
  ASSERT_TRUE(WaitFor([&] { return manager->GetEditView() == nullptr && !manager->IsBusy(); }));
  Settle();
  // Later requests skip the missing view.
  window.view = nullptr;
  group->onStep = nullptr;
  group->Change(40);
  Settle();
  EXPECT_EQ(manager->Apply(0), 1);
  EXPECT_EQ(host.history.size(), 1u);
}

TEST_F(EditMgrReentrancyTest, TheManagerLetGoDuringARenderGoesAfterIt) {
  RenderAndDeliver([this] { manager.reset(); });
  ASSERT_TRUE(WaitFor([&] { return IndexOf(log, "group deleted") < log.size(); }));
  EXPECT_LT(IndexOf(log, "render stopped"), IndexOf(log, "group deleted"));
  // Nothing the owner asked for before it left runs.
  EXPECT_TRUE(host.history.empty());
  EXPECT_EQ(window.view->GetManager(), nullptr);
}

}  // namespace
}  // namespace editor::test
