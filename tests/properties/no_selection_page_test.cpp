// The no-selection page's summary of a catalogued list in the real window: its dates come from
// the page's worker, which reads what the items hold and asks the catalog for the rest in
// batches (its thread's catalog requests are counted), and an answer for a list the window no
// longer shows is dropped.
#include "properties/no_selection_page.h"

#include <QApplication>
#include <QLineEdit>
#include <atomic>
#include <latch>

#include "catalog/client/connection_manager.h"
#include "foundation/util/format_helpers.h"
#include "properties_pane_fixture.h"
#include "ui/window.h"

namespace properties_test {
namespace {

class NoSelectionPageTest : public PropertiesPaneFixture {
 protected:
  CPropsNoSel* Page() const { return FindPage<CPropsNoSel>(); }
  std::string First() const { return FieldText(Page(), CPropsNoSel::kFirstDateId); }
  std::string Last() const { return FieldText(Page(), CPropsNoSel::kLastDateId); }
  static std::string Text(std::uint64_t value) {
    return foundation::FormatFileTimeLocal(FILETIME::From(value), true, true);
  }
};

TEST_F(NoSelectionPageTest, DatesOfAFolderLargerThanABatchComeFromFewCatalogRequests) {
  constexpr int kPictures = int(CPropsDatabaseRequestManager::kSummaryBatch) + 44;
  MakeImage("seed.jpg");
  for (int i = 0; i < kPictures - 1; ++i)
    fs::create_hard_link(root / "seed.jpg", root / ("p_" + std::to_string(1000 + i) + ".jpg"));
  Open(kPictures);
  for (const DirEntryRefCountPtr& item : Items())
    ASSERT_TRUE(PumpUntil([&] { return item->IsCatalogued(); }, 60000)) << item->GetName();
  // Dates in the catalog, the earliest on one item, the latest on another.
  const std::uint64_t base = 133000000000000000ull, day = 864000000000ull;
  int n = 0;
  std::string earliest, latest;
  for (const DirEntryRefCountPtr& item : Items()) {
    const int i = n++;
    const std::uint64_t value = base + day * std::uint64_t(i % 7 == 3 ? 0 : 1 + i % 5);
    ASSERT_TRUE(item->SetDatabaseTime(FILETIME::From(i == 200 ? base + day * 30 : value)));
  }
  // Items that hold none of it: the window lists the folder anew.
  for (const DirEntryRefCountPtr& item : Items()) hub->RemoveItem(item, false, false);
  browser->BrowsePath(root.string());
  ASSERT_TRUE(PumpUntil([&] {
    const CDirRefTable items = Items();
    return items.size() == std::size_t(kPictures) && !items.empty() &&
           items.front()->GetName() != "" && !Bar()->GetItemCount();
  }));
  std::atomic<std::uint64_t> requestsAtStart{0}, requestsAtEnd{0};
  Page()->GetWorker()->SetItemHook([&](int, std::size_t index) {
    const std::uint64_t now = catalog::CConnectionManager::RequestsOnThisThread();
    if (index == 0) requestsAtStart = now;
    requestsAtEnd = now;
  });
  Select({});
  Page()->RefreshFromSelection();
  ASSERT_TRUE(PumpUntil([&] { return Page()->DatesReady(); }, 30000));
  EXPECT_EQ(First(), Text(base));
  EXPECT_EQ(Last(), Text(base + day * 30));
  // Before the last item: at most the batch just read (and the folder's record).
  EXPECT_LE(requestsAtEnd - requestsAtStart, 4u);
}

TEST_F(NoSelectionPageTest, AnAnswerForAListNoLongerShownIsDropped) {
  fs::create_directory(root / "other");
  Shell("convert -size 8x8 xc:red '" + (root / "other" / "b.jpg").string() + "'");
  MakeImage("a.jpg");
  Open(2);
  // Each folder's picture catalogued, as the window browses it, with a date of its own.
  const std::uint64_t dateA = 133000000000000000ull, dateB = dateA + 864000000000ull * 40;
  for (const auto& [folder, value] : {std::pair{root / "other", dateB}, std::pair{root, dateA}}) {
    browser->BrowsePath(folder.string());
    const fs::path path = folder / (value == dateA ? "a.jpg" : "b.jpg");
    ASSERT_TRUE(PumpUntil(
        [&] {
          DirEntryRefCountPtr item = hub->LookupItem(path.string());
          return item && item->IsCatalogued();
        },
        20000))
        << path;
    ASSERT_TRUE(hub->LookupItem(path.string())->SetDatabaseTime(FILETIME::From(value)));
  }
  ASSERT_TRUE(PumpUntil([&] { return Items().size() == 2; }));
  // Every text the first-date field shows.
  auto* firstField = qobject_cast<QLineEdit*>(ui::FindControl(Page(), CPropsNoSel::kFirstDateId));
  ASSERT_TRUE(firstField);
  std::vector<std::string> shown;
  QObject::connect(firstField, &QLineEdit::textChanged,
                   [&](const QString& text) { shown.push_back(text.toStdString()); });
  // The worker is held up in the first list's walk while the window moves on.
  std::latch entered(1), release(1);
  std::atomic<bool> once{false};
  Page()->GetWorker()->SetItemHook([&](int, std::size_t) {
    if (!once.exchange(true)) {
      entered.count_down();
      release.wait();
    }
  });
  Select({});
  Page()->RefreshFromSelection();
  entered.wait();
  browser->BrowsePath((root / "other").string());
  // The first list holds the picture and the folder, the second the picture alone.
  ASSERT_TRUE(PumpUntil([&] { return FieldText(Page(), CPropsNoSel::kFoldersId) == "0"; }, 20000));
  // From here on the window shows the second folder.
  shown.clear();
  release.count_down();
  ASSERT_TRUE(PumpUntil([&] { return Page()->DatesReady(); }, 20000));
  QApplication::processEvents();
  EXPECT_EQ(First(), Text(dateB));
  EXPECT_EQ(Last(), Text(dateB));
  EXPECT_EQ(std::count(shown.begin(), shown.end(), Text(dateA)), 0)
      << "the first folder's date was shown for the second";
}

}  // namespace
}  // namespace properties_test
