// The edit manager over a real edit view, two real preview-bar views and ImageMagick pictures:
// groups opened and closed, previews rendered from timer 1, applies committed to the host.
#include <gtest/gtest.h>

#include "edit_mgr_fixture.h"
#include "editor/catalogue/filter_catalogue.h"

namespace editor::test {
namespace {

// Matches a whole entry, not a part of one, so the text must include the number or name that the
// fakes append.
bool Contains(const Log& log, const std::string& entry) {
  return std::find(log.begin(), log.end(), entry) != log.end();
}

// The position of the first `entry` in the log, or the log's size.
std::size_t IndexOf(const Log& log, const std::string& entry) {
  // A missing entry counts as coming last. A check that A comes before B thus fails when A is
  // missing but passes when B is, so B's presence has to be checked separately where it matters.
  return std::size_t(std::find(log.begin(), log.end(), entry) - log.begin());
}

// The fixture's constructor has already attached the manager, with host kind 0; this test only
// reads what that left in the fakes, whose own starting values are -1 and null.
TEST_F(EditMgrTest, AttachBindsThePanelTheViewsAndTheCatalogue) {
  EXPECT_EQ(panel.mode, IEditPanel::kModeSelection);
  EXPECT_EQ(panel.filterHost.manager, manager.get());
  EXPECT_EQ(panel.selection.manager, manager.get());
  EXPECT_EQ(panel.altSelection.manager, manager.get());
  EXPECT_EQ(panel.filterHost.hostKind, 0);
  EXPECT_EQ(panel.altSelection.hostKind, 0);
  EXPECT_NE(window.view->GetManager(), nullptr);
  EXPECT_NE(bar.after->GetManager(), nullptr);
  EXPECT_NE(bar.before->GetManager(), nullptr);
  // Stops the test on null, because the next line reads through the catalogue.
  ASSERT_NE(manager->GetFilterCatalogue(), nullptr);
  EXPECT_FALSE(manager->GetFilterCatalogue()->GetGroup(kFilterGroupLight)->pages.empty());
  // The unnamed slots keep their answers.
  EXPECT_EQ(manager->Reserved1(5), 1);
  EXPECT_EQ(manager->Reserved13(), 0);
  EXPECT_EQ(manager->Reserved26(), 0);
  EXPECT_EQ(manager->GetExtendedEffects(), 0);
}

TEST_F(EditMgrTest, SetImageTellsTheViewsAndTheSelectionPage) {
  imaging::Dib* photo = LoadImage(120, 90);
  EXPECT_EQ(window.view->GetImage(), photo);
  EXPECT_EQ(bar.before->GetImage(), photo);
  EXPECT_EQ(bar.after->GetImage(), photo);
  // BrightnessGroup accepts 40, so a picture from LoadImage can be opened with it in the other
  // tests.
  EXPECT_EQ(panel.selection.format, 40);
  // Exactly one refresh: Attach alone, without an image, must not have counted one.
  EXPECT_EQ(panel.selection.buttonUpdates, 1);
  EXPECT_EQ(manager->GetImage(1), photo);  // a 24-bit image needs no copy
}

TEST_F(EditMgrTest, UnknownOrMissingGroupsWarnOnlyWhenOpened) {
  // Only EXPOSURE has a factory in the group table here; the names used below fail for want of
  // one.
  Install<BrightnessGroup>("EXPOSURE");
  // Without an image nothing opens and nothing is said.
  EXPECT_EQ(manager->OpenFilter("EXPOSURE", 0), 0);
  EXPECT_TRUE(boxes.empty());
  LoadImage(120, 90);
  // The probe of the selection page is quiet.
  EXPECT_EQ(manager->IsFilterSupported("EXPOSURE", 40), 1);
  // The group itself refuses 72, so this 0 comes from a different cause than the two below, where
  // there is no group to ask.
  EXPECT_EQ(manager->IsFilterSupported("EXPOSURE", 72), 0);
  EXPECT_EQ(manager->IsFilterSupported("LIGHT", 40), 0);
  EXPECT_EQ(manager->IsFilterSupported("BOGUS", 40), 0);
  EXPECT_TRUE(boxes.empty());
  // Three ways to miss: a made-up name, a group that the catalogue lists but nobody installed, and
  // an installed name in the wrong case, which shows that names are matched exactly.
  for (const char* name : {"BOGUS", "LIGHT", "exposure"}) {
    // Cleared for each name, so the size of 1 below means one warning per failed opening.
    boxes.clear();
    EXPECT_EQ(manager->OpenFilter(name, 0), 0) << name;
    ASSERT_EQ(boxes.size(), 1u) << name;
    EXPECT_EQ(boxes[0].text, "Not implemented yet!");
    // The type also carries bits other than the icon; the mask leaves only the icon to compare.
    EXPECT_EQ(boxes[0].type & ui::MB_ICONMASK, ui::MB_ICONWARNING);
    EXPECT_EQ(manager->GetFilter(), nullptr);
  }
}

TEST_F(EditMgrTest, OpenFilterShowsTheGroupInTheFilterHost) {
  BrightnessGroup* group = nullptr;
  Install<BrightnessGroup>("EXPOSURE", &group);
  LoadImage(120, 90);
  ASSERT_EQ(manager->OpenFilter("EXPOSURE", 2), 1);
  ASSERT_NE(group, nullptr);
  // `group` was filled in by the factory during OpenFilter, so this compares the manager's group
  // with the very object that was made.
  EXPECT_EQ(manager->GetFilter(), group);
  EXPECT_EQ(panel.mode, IEditPanel::kModeFilterHost);
  EXPECT_EQ(panel.filterHost.attached, group);
  EXPECT_NE(panel.filterHost.filterWindow, nullptr);
  // Each button shown stores a 1, so all four together give 4.
  EXPECT_EQ(panel.filterHost.doneShown + panel.filterHost.cancelShown +
                panel.filterHost.applyShown + panel.filterHost.undoRedoShown,
            4);
  // Initialize's defaults: flags 6 (no preview bar), renderFlags 7.
  EXPECT_EQ(manager->GetInfo().flags, 6u);
  EXPECT_EQ(manager->GetInfo().renderFlags, 7u);
  EXPECT_STREQ(manager->GetInfo().name, "EXPOSURE");
  EXPECT_EQ(manager->IsPreviewBarOffered(), 0);
  EXPECT_LT(IndexOf(log, "opened EXPOSURE"), IndexOf(log, "show edit bar 0"));
  EXPECT_LT(IndexOf(log, "show edit bar 0"), IndexOf(log, "edit tab 亮度"));
  // A missing entry ranks last, so the two order checks above would also pass without this one.
  // With it, they prove that all three entries are there.
  EXPECT_TRUE(Contains(log, "edit tab 亮度"));
  // A page stating the preview bar and the Apply button, with its presets.
  FilterInfo state;
  // Compared with the default 6, this adds the bits 0x01 and 0x40. The later 0x07 differs from it
  // only in 0x40, and with that bit gone the Apply button goes too.
  state.flags = 0x47;
  state.renderFlags = 0x47;
  // The second argument of 1 is what brings in the presets; the calls with 0 elsewhere only
  // replace the state. The key in the log entry is the group's GetPresetKeyName.
  manager->SetFilterState(state, 1);
  EXPECT_EQ(panel.filterHost.applyShown, 1);
  EXPECT_TRUE(Contains(log, "load presets Brightness"));
  EXPECT_TRUE(Contains(log, "default presets"));
  // `state` was never given a name, so a plain copy of the whole struct would have lost this one.
  EXPECT_STREQ(manager->GetInfo().name, "EXPOSURE");  // the name stays
  state.flags = 0x07;
  manager->SetFilterState(state, 0);
  EXPECT_EQ(panel.filterHost.applyShown, 0);
}

TEST_F(EditMgrTest, APreviewBarGroupOffersTheBarUnlessSinglePageModeDropsIt) {
  struct Case {
    int single, keepBar;
    int offered;
    bool keptOnePage;
  };
  // The bar is lost only in the last case, single-page mode without keepBar. The page is trimmed
  // in both single-page cases, whether or not the bar stays.
  const Case cases[] = {{0, 1, 1, false}, {1, 1, 1, true}, {1, 0, 0, true}};
  LoadImage(60, 40);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.single) + " " + std::to_string(c.keepBar));
    // The counts below are per case, and the group of the case before is still open when the next
    // one replaces it.
    log.clear();
    FilterGroupTable::Current().Install("NOISE",
                                        [&](int, IFilterCB*) -> std::unique_ptr<IFilterBase> {
                                          auto g = std::make_unique<BrightnessGroup>("NOISE", &log);
                                          // Has to be set inside the factory: Initialize reads it
                                          // while OpenFilter is running, so a value set afterwards
                                          // would come too late.
                                          g->initFlags = 0x47;
                                          return g;
                                        });
    manager->SetSinglePageMode(c.single, c.keepBar);
    ASSERT_EQ(manager->OpenFilter("NOISE", 0), 1);
    EXPECT_EQ(manager->IsPreviewBarOffered(), c.offered);
    EXPECT_EQ(panel.filterHost.barCheckShown, c.offered);
    EXPECT_EQ(Count("restore bar state"), 1);
    EXPECT_EQ(Count("keep only current page"), c.keptOnePage ? 1 : 0);
    // The bar is told to hide just when it isn't offered; an offered bar gets no such call on
    // opening.
    EXPECT_EQ(Count("show edit bar 0"), c.offered ? 0 : 1);
  }
}

TEST_F(EditMgrTest, DescriptionsAreCutOnACharacterBoundary) {
  LoadImage(60, 40);
  // 100 three-byte characters: 300 bytes, one more than the 299 a 300-byte buffer holds.
  std::string text;
  for (int i = 0; i < 100; ++i) text += "亮";
  FilterGroupTable::Current().Install("COLOR",
                                      [&](int, IFilterCB*) -> std::unique_ptr<IFilterBase> {
                                        auto g = std::make_unique<BrightnessGroup>("COLOR", &log);
                                        // Set in the factory because the tab text is asked for
                                        // during OpenFilter.
                                        g->description = text;
                                        return g;
                                      });
  ASSERT_EQ(manager->OpenFilter("COLOR", 0), 1);
  // 299 bytes hold 99 whole characters, 99 x 3 = 297, and two bytes of the hundredth. Those two
  // are dropped, since keeping them would leave broken UTF-8 at the end.
  const std::string expected = "edit tab " + text.substr(0, 297);
  EXPECT_TRUE(Contains(log, expected));
}

TEST_F(EditMgrTest, ASettingsChangeRendersOnceFromTheTimer) {
  BrightnessGroup* group = nullptr;
  Install<BrightnessGroup>("EXPOSURE", &group);
  imaging::Dib* photo = LoadImage(200, 150);
  ASSERT_EQ(manager->OpenFilter("EXPOSURE", 0), 1);
  // No events are processed between these three calls, so the preview timer can't fire until the
  // wait below and sees only the last value.
  group->Change(30);
  group->Change(40);
  group->Change(50);
  ASSERT_TRUE(WaitFor([&] { return window.view->HasResult() != 0; }));
  // Gives a surplus second render the time to show itself before the calls are counted.
  Settle();
  // Three changes within the timer's period: one render, with the last settings.
  ASSERT_EQ(group->calls.size(), 1u);
  EXPECT_EQ(group->calls[0].brightness, 50);
  // The group got a flag pointer holding 1; a missing pointer would be recorded as -1.
  EXPECT_EQ(group->calls[0].previewFlag, 1);
  EXPECT_EQ(panel.filterHost.applyEnabled, 1);
  // Choosing the edit tab isn't put off to the timer: each of the three changes does it at once.
  EXPECT_EQ(host.editTabSelections, 3);
  // The result is the levels operation's over the image.
  imaging::LevelsParams params;
  params.brightness = 50;
  // Worked out apart from the manager, with the same operation on the whole image, so that one
  // pixel can be compared with the preview. The unique_ptr takes over the picture LevelsDib
  // returns.
  std::unique_ptr<imaging::Dib> expected(imaging::LevelsDib(photo, params));
  const imaging::Dib* result = window.view->GetResult();
  ASSERT_NE(result, nullptr);
  ASSERT_EQ(result->GetWidth(), 200);
  EXPECT_EQ(DibPixel(*result, 17, 33), DibPixel(*expected, 17, 33));
  EXPECT_EQ(manager->GetLastEditRender().complete, 1);
  // A fast preview never asks the host's progress.
  EXPECT_EQ(host.progressCalls, 0);
  // A preview begins its progress with 0, an apply with 1; the apply test checks the other value.
  EXPECT_LT(IndexOf(log, "begin progress 0"), IndexOf(log, "apply 50"));
  // Nothing new to show: no render.
  manager->UpdatePreview(1, 1, 0, 0);
  Settle();
  EXPECT_EQ(group->calls.size(), 1u);
}

TEST_F(EditMgrTest, ASettingsChangeDuringARenderAbandonsIt) {
  SleepingGroup* group = nullptr;
  Install<SleepingGroup>("EXPOSURE", &group);
  LoadImage(200, 150);
  ASSERT_EQ(manager->OpenFilter("EXPOSURE", 0), 1);
  // Without this guard the second render would reach step 2 as well, change the settings again and
  // abandon itself, and no preview would ever finish.
  bool changed = false;
  group->onStep = [&](int step) {
    if (step == 2 && !changed) {
      changed = true;
      // Called from inside the running Apply. The manager can't start a new render here; the next
      // progress call has to answer 0 so that this one ends.
      group->Change(70);  // as the pump delivers a slider move
    }
  };
  group->Change(20);
  ASSERT_TRUE(WaitFor([&] { return window.view->HasResult() != 0; }));
  Settle();
  ASSERT_EQ(group->calls.size(), 2u);
  // The entry was made on entry to Apply, so it still says 20 although the brightness was already
  // 70 when that run stopped.
  EXPECT_EQ(group->calls[0].brightness, 20);
  EXPECT_EQ(group->calls[1].brightness, 70);
  EXPECT_EQ(Count("render stopped"), 1);
  // The stop belongs to the abandoned render only; left set, it would end the next one as well.
  EXPECT_EQ(manager->IsCancelled(), 0);
}

TEST_F(EditMgrTest, ARequestForTheBarDuringAnEditRenderKeepsTheEditPending) {
  SleepingGroup* group = nullptr;
  Install<SleepingGroup>("EXPOSURE", &group);
  LoadImage(200, 150);
  ASSERT_EQ(manager->OpenFilter("EXPOSURE", 0), 1);
  FilterInfo state;
  state.flags = 0x47;
  state.renderFlags = 0x47;
  manager->SetFilterState(state, 0);
  // The fake bar doesn't follow the manager, so the test has to make it visible for its "after"
  // view to be rendered.
  bar.visible = true;
  bool asked = false;
  // A valid last bar render means the first of the two runs is over, so step 2 now belongs to the
  // edit view's run. `asked` limits the request to one.
  group->onStep = [&](int step) {
    // The "after" view is rendered first; then the edit view's render is running.
    if (asked || step != 2 || !manager->GetLastBarRender().IsValid()) return;
    asked = true;
    // The "after" view lost its preview (as when it is resized) and asks for one.
    bar.after->SetResultImage(nullptr, 0, 0, 0, 0);
    manager->UpdatePreview(0, 1, 0, 0);
  };
  group->Change(20);
  // The stopped edit render leaves no valid record, so this waits for the one that replaces it. If
  // the bar's request had taken its place, the wait would run out.
  ASSERT_TRUE(WaitFor([&] { return manager->GetLastEditRender().IsValid() != 0; }));
  EXPECT_TRUE(asked);
  // Just the edit view's run was given up; the bar's first run had already finished.
  EXPECT_EQ(Count("render stopped"), 1);
  EXPECT_EQ(window.view->HasResult(), 1);
  EXPECT_TRUE(WaitFor([&] { return bar.after->HasResult() != 0; }));
}

TEST_F(EditMgrTest, ZoomingInOnACompletePreviewRendersNothing) {
  BrightnessGroup* group = nullptr;
  Install<BrightnessGroup>("EXPOSURE", &group);
  LoadImage(200, 150);
  ASSERT_EQ(manager->OpenFilter("EXPOSURE", 0), 1);
  group->Change(25);
  ASSERT_TRUE(WaitFor([&] { return window.view->HasResult() != 0; }));
  // The rest depends on this: only a preview that covers the whole image can serve a closer zoom
  // without a new render.
  ASSERT_EQ(manager->GetLastEditRender().complete, 1);
  // At 3:1 the view shows a smaller part of the 200 x 150 picture, all of it already in the
  // result.
  window.view->SetZoom(3, 1, true);
  manager->RefreshPreview(1, 0);
  Settle();
  EXPECT_EQ(group->calls.size(), 1u);
  EXPECT_EQ(window.view->HasResult(), 1);
}

TEST_F(EditMgrTest, PreviewsRunAtImageScaleZoomedInAndOnAScaledCopyZoomedOut) {
  BrightnessGroup* group = nullptr;
  Install<BrightnessGroup>("EXPOSURE", &group);
  LoadImage(900, 600);
  ASSERT_EQ(manager->OpenFilter("EXPOSURE", 0), 1);
  struct Case {
    int num, den;
    int expectNum, expectDen;
    int sourceWidthAtMost;  // the visible part or the scaled copy
  };
  // The view is 400 wide, so at 3:1 it shows 400 / 3 = 133 image pixels, and the 2 allows for
  // partly visible ones at the edges. At 1:3 the 900 x 600 picture becomes 300 x 200.
  const Case cases[] = {
      {3, 1, 1, 1, 400 / 3 + 2},  // zoomed in: 1 : 1 over the visible part
      {1, 3, 1, 3, 300},          // zoomed out: the copy at a third
  };
  int brightness = 10;
  for (const Case& c : cases) {
    window.view->SetZoom(c.num, c.den, true);
    const std::size_t before = group->calls.size();
    // Each case gets a new value, 20 and then 30, so that there is always something to render. The
    // count is taken before the change so that the wait can't be met by an older call.
    group->Change(brightness += 10);
    ASSERT_TRUE(WaitFor([&] { return group->calls.size() > before; }));
    // This refers into the vector, so it holds only until another render adds a call; no events
    // are processed while it is in use.
    const ApplyCall& call = group->calls.back();
    EXPECT_EQ(call.num, c.expectNum) << c.num << ":" << c.den;
    EXPECT_EQ(call.den, c.expectDen) << c.num << ":" << c.den;
    EXPECT_LE(call.width, c.sourceWidthAtMost) << c.num << ":" << c.den;
    EXPECT_GT(call.width, 0);
  }
  // The zoomed-out render came from the scaler's cached copy.
  EXPECT_GE(manager->GetScaler()->GetCount(), 1);
  // The last call belongs to the 1:3 case: 900 / 3 by 600 / 3.
  EXPECT_EQ(group->calls.back().width, 300);
  EXPECT_EQ(group->calls.back().height, 200);
}

TEST_F(EditMgrTest, ComputeRenderRectFollowsZoomClipAndScaleDown) {
  Install<BrightnessGroup>("EXPOSURE");
  // Chosen for the 400 x 300 view: at 1:3 the picture is 360 x 270 and fits, at 1:2 it is 540 x
  // 405 and doesn't.
  LoadImage(1080, 810);
  ASSERT_EQ(manager->OpenFilter("EXPOSURE", 0), 1);
  struct Case {
    int num, den;
    unsigned renderFlags;
    const char* what;
  };
  // At 1:3 the whole picture shows (360 x 270 in the view); at 1:2 and above a part of it.
  const Case cases[] = {
      {1, 3, 0x06, "clip, scaled, all visible"},
      {1, 3, 0x04, "whole, scaled"},
      {1, 3, 0x02, "clip, image scale"},
      {1, 3, 0x00, "whole, image scale"},
      {1, 2, 0x06, "clip, scaled, part visible"},
      {1, 1, 0x06, "clip at 1:1"},
      {1, 1, 0x00, "whole at 1:1"},
      {3, 1, 0x06, "clip zoomed in"},
      {3, 1, 0x04, "whole zoomed in"},
  };
  for (const Case& c : cases) {
    FilterInfo state;
    state.renderFlags = c.renderFlags;
    manager->SetFilterState(state, 0);
    window.view->SetZoom(c.num, c.den, true);
    const RECT r = manager->ComputeRenderRect(window.view, 1);
    const RECT v = window.view->GetVisibleImageRect();
    // Bit 0x02 limits the render to the visible part, and bit 0x04 lets it run on a reduced copy.
    // The table goes through them alone, together and both off.
    const bool clip = c.renderFlags & 0x02;
    // The scaling bit counts only when zoomed out. At 3:1 with 0x04 the expected rectangle is the
    // whole image at its own scale, 1080 x 810.
    const bool scaled = (c.renderFlags & 0x04) && c.num < c.den;
    // GetVisibleImageRect names the last visible pixel, while the render rectangle ends one past
    // it, hence the + 1. At 1:2 it is added before halving: a right edge of 799 gives (799 + 1) /
    // 2 = 400, where 799 / 2 would give 399.
    RECT expected{};
    if (scaled && c.den == 3)
      expected = RECT{0, 0, 360, 270};
    else if (scaled && clip)  // 1:2; the last visible pixel stays inside
      expected = RECT{v.left / 2, v.top / 2, (v.right + 1) / 2, (v.bottom + 1) / 2};
    else if (clip)
      expected = RECT{v.left, v.top, v.right + 1, v.bottom + 1};
    else
      expected = RECT{0, 0, 1080, 810};
    EXPECT_EQ(r.left, expected.left) << c.what;
    EXPECT_EQ(r.top, expected.top) << c.what;
    EXPECT_EQ(r.right, expected.right) << c.what;
    EXPECT_EQ(r.bottom, expected.bottom) << c.what;
    // Where only a part shows, the clip is that part.
    if (clip && (c.den == 2 || c.num == 3)) {
      // 540 is half the picture's width. At 1:2 that is the whole reduced copy, so a smaller width
      // proves that the rectangle was really clipped.
      EXPECT_LT(r.right - r.left, 540) << c.what;
    }
  }
  // A scaled-down render warms the cache.
  EXPECT_GE(manager->GetScaler()->GetCount(), 1);
}

TEST_F(EditMgrTest, GetHistogramAnswersTheFullOneForTheImagesWidthOrHeight) {
  const imaging::Dib* photo = LoadImage(200, 150);
  // The first two share one side with the 200 x 150 image, the width or the height; the last two
  // share neither and differ from each other.
  imaging::Dib sameWidth, sameHeight, other, another;
  sameWidth.Create(200, 50, 24);
  sameHeight.Create(80, 150, 24);
  other.Create(100, 50, 24);
  another.Create(70, 30, 24);
  for (imaging::Dib* d : {&sameWidth, &sameHeight, &other, &another})
    std::memset(d->bits, 0x40, std::size_t(d->GetImageSize()));
  // Null asks for the histogram of the image being edited.
  imaging::DibHistogram* full = manager->GetHistogram(nullptr);
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->width, photo->GetWidth());
  EXPECT_EQ(full->height, photo->GetHeight());
  EXPECT_EQ(manager->GetHistogram(&sameWidth), full);
  EXPECT_EQ(manager->GetHistogram(&sameHeight), full);
  imaging::DibHistogram* a = manager->GetHistogram(&other);
  imaging::DibHistogram* b = manager->GetHistogram(&another);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Two sizes have to be held at once: asking for the second must neither overwrite nor hand back
  // the first.
  EXPECT_NE(a, b);
  EXPECT_NE(a, full);
  EXPECT_EQ(a->width, 100);
  EXPECT_EQ(manager->GetHistogram(&other), a);  // kept for its size
  // Every byte of the picture is 0x40, so all 100 x 50 = 5000 pixels fall into this one slot;
  // padding bytes at the row ends must not be counted.
  EXPECT_EQ(a->blue[0x40], 100 * 50);
}

TEST_F(EditMgrTest, ApplyWithoutAModificationClosesWithoutAStep) {
  // This group denies being modified at any brightness, so Apply has nothing to commit and takes
  // the closing path.
  Install<UnmodifiedGroup>("EXPOSURE");
  imaging::Dib* photo = LoadImage(120, 90);
  ASSERT_EQ(manager->OpenFilter("EXPOSURE", 0), 1);
  EXPECT_EQ(manager->Apply(0), 1);  // the host's answer to leaving edit mode
  EXPECT_TRUE(host.history.empty());
  EXPECT_TRUE(Contains(log, "exit edit mode"));
  EXPECT_EQ(manager->GetFilter(), nullptr);
  // With no commit the manager must still be on the loaded picture, by address and not just by
  // content.
  EXPECT_EQ(manager->GetCurrentImage(), photo);
  EXPECT_EQ(panel.mode, IEditPanel::kModeSelection);
}

TEST_F(EditMgrTest, ApplyCommitsAnUndoStepAndCloses) {
  BrightnessGroup* group = nullptr;
  Install<BrightnessGroup>("EXPOSURE", &group);
  imaging::Dib* photo = LoadImage(120, 90);
  ASSERT_EQ(manager->OpenFilter("EXPOSURE", 0), 1);
  // Set directly instead of through Change, so no preview is requested and the "apply 40" entry
  // can only come from the full-size run.
  group->brightness = 40;
  ASSERT_EQ(manager->Apply(0), 1);
  ASSERT_EQ(host.history.size(), 1u);
  // The host's history owns this picture; the manager and the view are expected to hold the same
  // one, not a copy.
  imaging::Dib* committed = host.history[0].get();
  EXPECT_EQ(committed->GetWidth(), 120);
  EXPECT_NE(DibPixel(*committed, 5, 5), DibPixel(*photo, 5, 5));
  EXPECT_TRUE(Contains(log, "commit 亮度 0"));
  EXPECT_EQ(manager->GetFilter(), nullptr);
  EXPECT_EQ(panel.mode, IEditPanel::kModeSelection);
  EXPECT_EQ(manager->GetCurrentImage(), committed);
  EXPECT_EQ(window.view->GetImage(), committed);
  // The 1 marks an apply's progress; it has to be open before the group starts and closed again
  // before the commit.
  EXPECT_LT(IndexOf(log, "begin progress 1"), IndexOf(log, "apply 40"));
  EXPECT_LT(IndexOf(log, "end progress"), IndexOf(log, "commit 亮度 0"));
  // An apply asks the host's progress from the first call.
  EXPECT_GT(host.progressCalls, 0);
}

TEST_F(EditMgrTest, ApplyKeepingTheGroupResetsItOverTheNewImage) {
  BrightnessGroup* group = nullptr;
  Install<BrightnessGroup>("EXPOSURE", &group);
  LoadImage(120, 90);
  ASSERT_EQ(manager->OpenFilter("EXPOSURE", 0), 1);
  group->Change(40);
  // The preview has to exist first, or the check below that it is gone would prove nothing.
  ASSERT_TRUE(WaitFor([&] { return window.view->HasResult() != 0; }));
  ASSERT_EQ(manager->Apply(1), 1);
  ASSERT_EQ(host.history.size(), 1u);
  EXPECT_TRUE(Contains(log, "commit 亮度 1"));
  // The group is told that it stays open when it is asked for the description of the undo step;
  // the fake keeps the flag it was last given.
  EXPECT_EQ(group->lastDescriptionFlag, 1);
  EXPECT_EQ(manager->GetFilter(), group);
  EXPECT_EQ(group->brightness, 0);
  EXPECT_EQ(manager->GetCurrentImage(), host.history[0].get());
  EXPECT_EQ(window.view->GetImage(), host.history[0].get());
  // The description and the picture must be taken while the settings still hold; a reset before
  // the commit would record the defaults.
  EXPECT_LT(IndexOf(log, "commit 亮度 1"), IndexOf(log, "reset to defaults"));
  EXPECT_EQ(panel.mode, IEditPanel::kModeFilterHost);
  // The preview of the old image went before the full-size run.
  EXPECT_EQ(window.view->HasResult(), 0);
  EXPECT_GE(panel.filterHost.undoRedoUpdates, 2);
}

TEST_F(EditMgrTest, AFailedOrCancelledApplyLeavesImageAndHistory) {
  struct Case {
    const char* what;
    int progressAnswer;
    bool nullOutput;
    int ignoreStop;
  };
  // The second case matters most: the group ignores the stop and returns a finished picture with
  // success, and still nothing may be committed because the host said no.
  const Case cases[] = {
      {"host cancels", 0, false, 0},
      {"host cancels, group goes on", 0, false, 1},
      {"null output", 1, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared anew in each round, because the factory writes to their addresses; just one of the
    // two is filled, depending on the group installed.
    NullOutputGroup* nullGroup = nullptr;
    SleepingGroup* sleeping = nullptr;
    if (c.nullOutput)
      Install<NullOutputGroup>("EXPOSURE", &nullGroup);
    else
      Install<SleepingGroup>("EXPOSURE", &sleeping);
    imaging::Dib* photo = LoadImage(60, 40);
    ASSERT_EQ(manager->OpenFilter("EXPOSURE", 0), 1);
    BrightnessGroup* group = nullGroup;
    if (sleeping) {
      group = sleeping;
      sleeping->steps = 3;
      // With no sleep and three steps the run is instant, yet it still asks for progress, which is
      // where the host's 0 gets in.
      sleeping->stepMs = 0;
      sleeping->ignoreStop = c.ignoreStop;
    }
    host.progressAnswer = c.progressAnswer;
    // Makes IsModified answer 1; otherwise Apply would close the group without running it.
    group->brightness = 30;
    EXPECT_EQ(manager->Apply(0), 0);
    EXPECT_TRUE(host.history.empty());
    EXPECT_FALSE(Contains(log, "commit 亮度 0"));
    EXPECT_EQ(manager->GetCurrentImage(), photo);
    // After a failed apply the group stays open with its settings, so that the user can try again.
    EXPECT_EQ(manager->GetFilter(), group);
    EXPECT_EQ(manager->IsCancelled(), 0);
    host.progressAnswer = 1;
    // The failed apply left the group open, so it is closed here, with the host answering 1 again,
    // before the next round installs its own.
    manager->CloseFilter();
  }
}

TEST_F(EditMgrTest, DeepImagesReachOnlyTheGroupsThatTakeThem) {
  BrightnessGroup* group = nullptr;
  Install<BrightnessGroup>("EXPOSURE", &group);
  const QImage picture = MakePicture("-size 160x120 -depth 16 gradient:red-blue", "deep.png");
  struct Case {
    const char* what;
    std::unique_ptr<imaging::Dib> image;
    int deepBits;
  };
  Case cases[] = {{"64-bit colour", Dib64(picture), 64}, {"16-bit grey", DibGrey16(picture), 16}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    manager->SetImage(c.image.get());
    ASSERT_EQ(manager->OpenFilter("EXPOSURE", 0), 1);
    // The two values differ only in 0x40, the bit by which a group asks for the deep image itself.
    // Without it the group gets the 24-bit form.
    for (unsigned renderFlags : {0x07u, 0x47u}) {
      FilterInfo state;
      state.renderFlags = renderFlags;
      manager->SetFilterState(state, 0);
      const std::size_t before = group->calls.size();
      // A new value each time, 10 for the first run of a group and 11 after one call, so that the
      // change always calls for a render.
      group->Change(int(before) + 10);
      ASSERT_TRUE(WaitFor([&] { return group->calls.size() > before; }));
      EXPECT_EQ(group->calls.back().bitCount, renderFlags & 0x40 ? c.deepBits : 24);
    }
    // The 24-bit form is made once and kept.
    imaging::Dib* form = manager->GetImage(1);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->GetBitCount(), 24);
    EXPECT_EQ(manager->GetImage(1), form);
    // The argument picks the form: 0 gives the image as it was set, 1 the 24-bit one.
    EXPECT_EQ(manager->GetImage(0), c.image.get());
    // The pictures belong to `cases`, which goes before the manager does, so each round ends with
    // Reset while its picture still exists.
    manager->Reset();
  }
}

TEST_F(EditMgrTest, ToolsAndToolLayersLiveInTheEditView) {
  imaging::Dib* photo = LoadImage(120, 90);
  manager->SelectTool(kColorSelectToolGuid);
  ASSERT_NE(manager->GetTool(), nullptr);
  // The manager and the view must name the same tool, since the view is where it lives.
  EXPECT_EQ(window.view->GetTool(), manager->GetTool());
  manager->SelectTool(ToolGuid{});  // outside the table: no tool
  EXPECT_EQ(manager->GetTool(), nullptr);
  // A tool has to be selected again first: after the unknown id there is none left for ReleaseTool
  // to take away.
  manager->SelectTool(kPointSelectToolGuid);
  manager->ReleaseTool();
  EXPECT_EQ(window.view->GetTool(), nullptr);

  manager->AddToolLayer();
  ASSERT_NE(manager->GetToolLayers(), nullptr);
  const imaging::Dib* canvas = manager->GetToolLayers()->GetCanvas();
  ASSERT_NE(canvas, nullptr);
  // While the tool layers exist the view shows their canvas in place of the photo; RemoveToolLayer
  // has to put the photo back, as checked at the end.
  EXPECT_EQ(window.view->GetImage(), canvas);
  // The canvas starts out with the photo's content, so adding the layers doesn't change what the
  // user sees.
  EXPECT_EQ(DibPixel(*canvas, 30, 20), DibPixel(*photo, 30, 20));
  manager->RemoveToolLayer();
  EXPECT_EQ(manager->GetToolLayers(), nullptr);
  EXPECT_EQ(window.view->GetImage(), photo);
}

TEST_F(EditMgrTest, UndoRedoAndTheForwardedQuestionsGoToTheHost) {
  BrightnessGroup* group = nullptr;
  Install<BrightnessGroup>("EXPOSURE", &group);
  LoadImage(120, 90);
  ASSERT_EQ(manager->OpenFilter("EXPOSURE", 0), 1);
  manager->Undo();
  manager->Redo();
  EXPECT_LT(IndexOf(log, "undo"), IndexOf(log, "redo"));
  // Undo and Redo each tell the open group once that the picture under it may have changed.
  EXPECT_EQ(Count("image changed"), 2);
  EXPECT_EQ(manager->SetPreviewBarZoom(17), 1);
  EXPECT_EQ(manager->GetPreviewBarZoom(), 17);
  manager->SetHelpFilePath("/usr/share/help/picora.html");
  EXPECT_EQ(manager->GetHelpFilePath(), "/usr/share/help/picora.html");
  manager->SelectViewOrEditTab(1);
  // No setting was changed in this test, so the single selection comes from the call above.
  EXPECT_EQ(host.editTabSelections, 1);
}

TEST_F(EditMgrTest, ThePreviewBarRendersItsAfterView) {
  BrightnessGroup* group = nullptr;
  Install<BrightnessGroup>("EXPOSURE", &group);
  LoadImage(120, 90);
  ASSERT_EQ(manager->OpenFilter("EXPOSURE", 0), 1);
  FilterInfo state;
  state.flags = 0x47;
  state.renderFlags = 0x47;
  manager->SetFilterState(state, 0);
  // IsBarVisible answers from this field, which SetPreviewBarVisible below doesn't touch, so both
  // are needed.
  bar.visible = true;
  manager->SetPreviewBarVisible(1);
  EXPECT_TRUE(Contains(log, "show edit bar 1"));
  group->Change(35);
  // One change has to reach both views, each with a render of its own.
  ASSERT_TRUE(WaitFor([&] { return bar.after->HasResult() && window.view->HasResult(); }));
  EXPECT_EQ(manager->GetLastBarRender().IsValid(), 1);
  // The "before" view shows the unchanged picture for comparison, so it must never be given a
  // result.
  EXPECT_EQ(bar.before->HasResult(), 0);
  manager->OnPreviewBarShown(1);
  EXPECT_EQ(panel.filterHost.barChecked, 1);
}

}  // namespace
}  // namespace editor::test
