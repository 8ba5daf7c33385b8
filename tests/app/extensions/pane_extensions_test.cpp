// The pane host over real pane plug-ins: the command ids of the panes, a pane window made
// inside its parent and told of the current item while it is visible, and the callbacks a
// pane calls with its host: selected and focused paths, properties and thumbnails.
#include "app/extensions/pane_extensions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <cstring>
#include <string>

#include "app/extensions/host_callbacks.h"
#include "foundation/util/window_helpers.h"
#include "host_doubles.h"
#include "platform/messages.h"
#include "plugins/image/image.h"

namespace app::test {
namespace {

// Members are destroyed in reverse order: parent_ goes first with the pane windows it owns, then
// panes_, then browser_, and folder_ last. manager_ is only borrowed from folder_.Start, so
// folder_ has to stay the first member.
class PaneHost : public ::testing::Test {
 protected:
  void SetUp() override {
    // The file names decide the ids the tests expect: the two panes of PX_A.apl come before the
    // single pane of PX_B.apl.
    folder_.Add("px_host2", "PX_A.apl");
    folder_.Add("px_host1", "PX_B.apl");
    // This handle is used to call test exports that report what the plug-in saw while the manager
    // was driving it, so it must reach the same loaded library as the manager's own.
    libraryA_ = folder_.Open("PX_A.apl");
    ASSERT_TRUE(libraryA_);
    manager_ = &folder_.Start(plugins::kPane, true);
    // The manager is set for the whole process, not for one object. TearDown takes it out again,
    // because a later test would otherwise meet a pointer to this fixture's manager.
    plugins::Image::SetPlugInManager(manager_);
    panes_ = std::make_unique<CPaneExtensions>(manager_);
    panes_->Init(&browser_);
  }
  void TearDown() override {
    // An ASSERT that fails inside the thumbnail loop leaves the test with its screen depth still
    // set. Clearing it here keeps that depth out of the next test.
    foundation::SetScreenBitDepthOverride(0);
    plugins::Image::SetPlugInManager(nullptr);
  }

  // The start record the plug-in kept, with the callbacks and the host it was handed.
  const PXP_StartS& Start() { return *Export<const PXP_StartS*()>(libraryA_, "TestLastStart")(); }
  // The parent gets its size before the pane is made, so that the pane has a known rectangle to
  // fill. The answer is null both when creation is refused and when no window is found under the
  // id; tests check it before they use Start(), which dereferences the plug-in's record unchecked.
  QWidget* MakePane(UINT id = PANEEXT_START) {
    parent_.resize(320, 240);
    if (!panes_->CreatePane(id, &parent_)) return nullptr;
    return panes_->FindPaneWindow(id);
  }
  // Blocks the host hands out are given back through the plug-in's export, never with delete or
  // free. A test that gets a non-null block from a successful call owes one call of this.
  void Free(void* block) { Export<void(void*)>(libraryA_, "TestHostFree")(block); }

  PlugInFolder folder_;
  void* libraryA_ = nullptr;
  plugins::PlugInManager* manager_ = nullptr;
  FakeBrowser browser_;
  // Held by pointer because its constructor needs the manager, which exists only once SetUp has
  // started the folder.
  std::unique_ptr<CPaneExtensions> panes_;
  QWidget parent_;
};

TEST_F(PaneHost, PanesAreListedUnderTheirIds) {
  ASSERT_EQ(panes_->GetCount(), 3u);
  struct Expected {
    UINT id;
    const char* file;
    int pane;
    const char* name;
    int icon;
  };
  // Ids run on from 2601 across the plug-ins, while the pane index starts again at 0 in each file:
  // 2603 is the third pane overall but pane 0 of PX_B.apl.
  const Expected expected[] = {{2601, "PX_A.apl", 0, "Pane 0", 10},
                               {2602, "PX_A.apl", 1, "Pane 1", 11},
                               {2603, "PX_B.apl", 0, "Pane 0", 10}};
  for (size_t i = 0; i < 3; ++i) {
    const CPaneInfo& info = panes_->GetAt(i);
    EXPECT_EQ(info.id, expected[i].id);
    EXPECT_EQ(info.plugIn->FileName(), expected[i].file);
    EXPECT_EQ(info.pane, expected[i].pane);
    EXPECT_EQ(info.iconIndex, expected[i].icon);
    EXPECT_EQ(info.kind, 2);
    std::string name;
    info.GetName(name);
    EXPECT_EQ(name, expected[i].name);
  }
  // Registering the same text again must give the same number, which is how two sides agree on a
  // message without sharing a constant.
  EXPECT_EQ(panes_->GetNotifyMessage(),
            platform::RegisterWindowMessage("Zav Pane Extension Plug-in Notification Message"));
  // Listing makes no window, so a valid id has none until CreatePane. 2604 is one past the last id
  // and must be refused.
  EXPECT_EQ(panes_->FindPaneWindow(2601), nullptr);
  EXPECT_FALSE(panes_->CreatePane(2604, &parent_));
}

TEST_F(PaneHost, ThePaneFillsItsParentAndHearsOfTheCurrentItemWhileVisible) {
  // The second pane of PX_A.apl is used so that the index in its start record is 1: a host that
  // passed 0 or the id itself would show.
  QWidget* pane = MakePane(2602);
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->parentWidget(), &parent_);
  EXPECT_EQ(pane->geometry(), parent_.rect());
  const PXP_StartS& start = Start();
  EXPECT_EQ(start.magic, 4095u);
  EXPECT_EQ(start.pane, 1u);
  EXPECT_EQ(start.identifier, panes_->GetNotifyMessage());
  // The host travels as an untyped pointer, so it must be the address of the IBrowser part, which
  // need not equal the address of the whole FakeBrowser.
  EXPECT_EQ(start.host, static_cast<IBrowser*>(&browser_));
  EXPECT_EQ(start.callbacks.notSupported(), -4);

  auto notifications = Export<int()>(libraryA_, "TestNotifications");
  // Qt counts a child as visible only when its parents are shown too. Without this the pane would
  // be passed over as hidden and the count would stay 0.
  parent_.show();
  ASSERT_TRUE(pane->isVisible());
  browser_.TellCurrentItemChanged();
  // The plug-in's counter adds up and is not reset, so each later check for 1 means that the step
  // before it sent nothing.
  EXPECT_EQ(notifications(), 1);
  EXPECT_EQ(Export<uint32_t()>(libraryA_, "TestLastMessage")(), panes_->GetNotifyMessage());
  const PXP_NotifyS record = Export<PXP_NotifyS()>(libraryA_, "TestLastRecord")();
  EXPECT_EQ(record.code, 8);
  EXPECT_EQ(record.detail, 3);
  // Other events say nothing to the panes.
  foundation::ObserverEvent other{12};
  browser_.NotifyObservers(&other);
  EXPECT_EQ(notifications(), 1);
  // A hidden pane is not told.
  pane->hide();
  browser_.TellCurrentItemChanged();
  EXPECT_EQ(notifications(), 1);
  // Nor is one whose window has gone.
  delete pane;
  // The window was deleted without a word to the host. The lookup must have dropped it, or the
  // next event would go to a dangling pointer.
  EXPECT_EQ(panes_->FindPaneWindow(2602), nullptr);
  browser_.TellCurrentItemChanged();
  EXPECT_EQ(notifications(), 1);
}

TEST_F(PaneHost, SelectedAndFocusedPaths) {
  ASSERT_NE(MakePane(), nullptr);
  const PXP_HostCallbacksS& calls = Start().callbacks;
  void* host = Start().host;
  char* block = nullptr;
  ASSERT_EQ(calls.selectedPaths(host, &block), 0);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block[0], '\0');  // no selection: one zero byte
  Free(block);

  // This path is 612 bytes long, well over the 260 characters of a Windows MAX_PATH buffer, so a
  // fixed buffer of that size would cut it.
  const std::string longPath = "/photos/" + std::string(600, 'z') + ".jpg";
  browser_.selection = {browser_.hub.Add("/photos/a.jpg"), browser_.hub.Add(longPath)};
  ASSERT_EQ(calls.selectedPaths(host, &block), 0);
  // Each path ends in a zero byte and one more zero closes the list: 13 + 1 + 612 + 1 + 1 = 628
  // bytes. The comparison goes by length because a C string would stop after the first path.
  const std::string expected = "/photos/a.jpg" + std::string(1, '\0') + longPath + '\0' + '\0';
  EXPECT_EQ(std::string(block, expected.size()), expected);
  Free(block);

  // Starting from a non-null value proves that the callback itself writes null when nothing is
  // focused, while still returning 0.
  char* focused = reinterpret_cast<char*>(1);
  ASSERT_EQ(calls.focusedPath(host, &focused), 0);
  EXPECT_EQ(focused, nullptr);
  browser_.focused = browser_.selection[1];
  ASSERT_EQ(calls.focusedPath(host, &focused), 0);
  EXPECT_EQ(std::string(focused), longPath);
  Free(focused);

  // A host pointer that is no live pane host is refused.
  FakeBrowser stranger;
  // The stranger is a live browser of the right type, so only its being unknown to the pane host
  // can lead to -3.
  EXPECT_EQ(calls.selectedPaths(&stranger, &block), -3);
  EXPECT_EQ(calls.focusedPath(nullptr, &focused), -3);
}

TEST_F(PaneHost, PropertiesHaveNoRating) {
  ASSERT_NE(MakePane(), nullptr);
  const PXP_HostCallbacksS& calls = Start().callbacks;
  void* host = Start().host;
  auto item = browser_.hub.Add("/photos/a.jpg");
  item->caption = "Pier";
  item->rating = 5;
  struct Case {
    const char* path;
    const char* name;
    int32_t rc;
    int32_t type;
    std::string data;
  };
  // The size of a text counts its closing zero, so "Pier" comes back as 5 bytes. The item does
  // have a rating of 5, yet asking for it gives the same -14 as an unknown path.
  const Case cases[] = {
      {"/photos/a.jpg", "Description", 0, 1, std::string("Pier\0", 5)},
      {"/photos/a.jpg", "Date", 0, 3, std::string(8, '\0')},  // as stored, even without a date
      {"/photos/a.jpg", "Rating", -14, 0, ""},
      {"/photos/a.jpg", "Keywords", -14, 0, ""},
      {"/photos/none.jpg", "Description", -14, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the name goes in; type, data and size are filled by the call. After a refusal there is
    // no block to look at or to free.
    CXP_PropertyS property{0, c.name, nullptr, 0, 0};
    EXPECT_EQ(calls.getFileProperty(host, c.path, &property), c.rc);
    if (c.rc != 0) continue;
    EXPECT_EQ(property.type, c.type);
    EXPECT_EQ(std::string(property.data, size_t(property.size)), c.data);
    Free(property.data);
  }
}

TEST_F(PaneHost, ThumbnailsAreResampledAndReducedForTheScreen) {
  ASSERT_NE(MakePane(), nullptr);
  const PXP_HostCallbacksS& calls = Start().callbacks;
  void* host = Start().host;
  auto item = browser_.hub.Add("/photos/a.jpg");
  item->thumbnail.Create(64, 48, 24);
  // The largest values are 63 * 4 = 252 and 47 * 5 = 235, so each stays within its own byte of the
  // pixel.
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) item->thumbnail.SetPixel24(x, y, DWORD(x * 4 << 16 | y * 5 << 8));

  struct Case {
    uint32_t flags;
    int width, height;
    int screenBits;
    int32_t rc;
    int wantWidth, wantHeight, wantBits;
  };
  // Width and height count only with CXP_DECODE_SIZE, and the screen depth only with
  // CXP_DECODE_DISPLAY. A request of 100 x 100 exceeds both sides of the 64 x 48 thumbnail and
  // leaves it as it is, while 100 x 24 is met exactly although the width grows.
  const Case cases[] = {
      {0, 0, 0, 24, 0, 64, 48, 24},
      {CXP_DECODE_SIZE, 32, 24, 24, 0, 32, 24, 24},
      {CXP_DECODE_SIZE, 100, 100, 24, 0, 64, 48, 24},  // not enlarged
      {CXP_DECODE_SIZE, 100, 24, 24, 0, 100, 24, 24},  // one side smaller: resampled
      {CXP_DECODE_DISPLAY, 0, 0, 8, 0, 64, 48, 8},
      {CXP_DECODE_DISPLAY | CXP_DECODE_DITHER, 0, 0, 8, 0, 64, 48, 8},
      {CXP_DECODE_DISPLAY | CXP_DECODE_SIZE, 16, 12, 16, 0, 16, 12, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.flags) + " " + std::to_string(c.screenBits));
    foundation::SetScreenBitDepthOverride(c.screenBits);
    CXP_DecodeRequestS request{c.flags, 0, c.width, c.height, nullptr, nullptr, nullptr};
    ASSERT_EQ(calls.thumbnail(host, "/photos/a.jpg", &request), c.rc);
    const auto* header = static_cast<const PI_BITMAPINFOHEADER*>(request.dib);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->biWidth, c.wantWidth);
    // The sign of a DIB's height only tells the order of its rows, so either sign is accepted.
    EXPECT_EQ(std::abs(header->biHeight), c.wantHeight);
    EXPECT_EQ(header->biBitCount, c.wantBits);
    Free(request.dib);
  }
  foundation::SetScreenBitDepthOverride(0);

  // The second field is the page. A thumbnail stands for page 0 alone, so page 1 fails even though
  // the item has one.
  CXP_DecodeRequestS page1{0, 1, 0, 0, nullptr, nullptr, nullptr};
  EXPECT_EQ(calls.thumbnail(host, "/photos/a.jpg", &page1), -1);
  // Without a thumbnail the file itself is decoded.
  const std::string file = picora::test::DataPath("plugins/rgb.png").string();
  CXP_DecodeRequestS fromFile{0, 0, 0, 0, nullptr, nullptr, nullptr};
  ASSERT_EQ(calls.thumbnail(host, file.c_str(), &fromFile), 0);
  // The expected width is asked from the file, so the test does not depend on the picture's size.
  CXP_ImageInfoS info{};
  ASSERT_EQ(calls.fileImageInfo(file.c_str(), &info), 0);
  EXPECT_EQ(static_cast<const PI_BITMAPINFOHEADER*>(fromFile.dib)->biWidth, info.width);
  Free(fromFile.dib);
  // The codes depend on the call: a missing file is -10 here but -1 from decodeFile, and a page
  // beyond the end is -11 from decodeFilePage.
  EXPECT_EQ(calls.fileImageInfo("/photos/none.jpg", &info), -10);
  CXP_DecodeRequestS missing{0, 0, 0, 0, nullptr, nullptr, nullptr};
  EXPECT_EQ(calls.decodeFile("/photos/none.jpg", &missing), -1);
  CXP_DecodeRequestS noPage{CXP_DECODE_SIZE, 4, 0, 0, nullptr, nullptr, nullptr};
  EXPECT_EQ(calls.decodeFilePage(file.c_str(), &noPage), -11);
}

}  // namespace
}  // namespace app::test
