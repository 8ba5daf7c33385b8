// The view filter of a browser window: which listed items it admits, the catalog requests
// its scope makes, the scope setters and their events, and the first browse's default
// folder.
#include <gtest/gtest.h>

#include <QImage>
#include <QLocale>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "browse/metadata_manager.h"
#include "bundled_plugins.h"
#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "foundation/threads/thread_lib.h"
#include "foundation/util/item_id_list.h"
#include "model/db_notification_handlers.h"
#include "model/file_type_registry.h"
#include "model/folder_factory.h"
#include "platform/folders.h"
#include "platform/registry.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/message_box.h"
#include "view_filter_fixture.h"

namespace fs = std::filesystem;
using view_filter_test::Host;
using view_filter_test::RecordingFilter;

namespace {

// Drives a view filter through a small test host and checks what comes out of it: the items
// admitted, the browse requests recorded, the events sent to the host and the texts that describe
// the scope. The fixtures make files or folders on disk, create the filter over the host and
// usually browse once, because the scope setters do nothing before a first browse. Tests then
// change the host's options or the scope and read the results back. Earlier requests and events
// stay in their lists, so tests clear or count them before the step they check. In each fixture
// the filter is destroyed before the host, and the host before the data manager.
void WriteJpeg(const fs::path& path) {
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(qRgb(30, 160, 90));
  ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "JPEG"));
}

// A zip archive made by the zip tool, holding one text file.
void WriteZip(const fs::path& path) {
  // The text file is a helper that lies beside the archive while zip runs and is removed
  // afterwards, so the folder keeps just the archive. The temporary stream closes at the end of
  // its statement, which puts the text on disk before zip reads it.
  const fs::path inside = path.parent_path() / "inside.txt";
  std::ofstream(inside) << "in the archive";
  const std::string command = "cd '" + path.parent_path().string() + "' && zip -q '" +
                              path.filename().string() + "' inside.txt";
  ASSERT_EQ(std::system(command.c_str()), 0);
  fs::remove(inside);
}

// Sorted, so comparisons do not depend on the order of the list. The items must not be null.
std::vector<std::string> Names(const CDirRefTable& items) {
  std::vector<std::string> names;
  for (const DirEntryRefCountPtr& item : items) names.push_back(item->GetName());
  std::sort(names.begin(), names.end());
  return names;
}

// The plug-ins tell the kinds: the bundled decoders and archives, and a decoder of test
// videos. Folders come from the folder factory.
class ViewFilterSuite : public picora::test::BundledPlugInsSuite {
 protected:
  static void SetUpTestSuite() {
    // The base suite goes first, as the manager used on the next line comes from it.
    BundledPlugInsSuite::SetUpTestSuite();
    manager->RegisterPlugInFile(plugins::kDecoder, PICORA_VIDEO_DECODER);
    foundation::ThreadLib::Init();
    FolderFactory::Init();
    RegisterBrowseAndScanServices();
  }
};

// ---------------------------------------------------------------- the file filters

class ApplyFileFiltersTest : public ViewFilterSuite {
 protected:
  // Puts one item of each kind in the folder, with a leading dot making one picture hidden. The
  // source list is looked up by hand, so ApplyFileFilters gets the same six items in each test,
  // whatever the browse delivers.
  void SetUp() override {
    root = picora::test::MakeTempDir("filters");
    WriteJpeg(root / "photo.jpg");
    WriteJpeg(root / ".secret.jpg");
    picora::test::WriteFile(root / "clip.vid", std::string("VID1\x08\x06", 6));
    WriteZip(root / "pack.zip");
    fs::create_directory(root / "album");
    picora::test::WriteFile(root / "notes.txt", "words");
    for (const char* name :
         {"photo.jpg", ".secret.jpg", "clip.vid", "pack.zip", "album", "notes.txt"})
      source.push_back(hub.LookupItem((root / name).string()));
    filter.Create(&host, &host.frame, false, &host);
    filter.BrowsePath(root.string());
  }

  // Declaration order matters: members are destroyed in reverse, so the filter goes first, then
  // the host it points to, then the data manager the host points to.
  DataManager hub{""};
  Host host{&hub, "Software\\PicoraTest\\ViewFilterFilters"};
  RecordingFilter filter;
  fs::path root;
  CDirRefTable source;
};

TEST_F(ApplyFileFiltersTest, AdmitsTheKindsTheOptionsShow) {
  struct Case {
    const char* what;
    int all, images, media, archives, folders, hidden;
    std::vector<std::string> expected;
  };
  // The hidden switch narrows and admits nothing by itself: it takes .secret.jpg out even when all
  // files are shown, and alone it gives an empty list. An archive passes by either of two
  // switches, its own or the one for folders, so pack.zip appears in the folders row although
  // archives are off there. notes.txt is of no known kind and needs showAllFiles.
  const std::vector<Case> cases = {
      {"everything",
       1,
       1,
       1,
       1,
       1,
       1,
       {".secret.jpg", "album", "clip.vid", "notes.txt", "pack.zip", "photo.jpg"}},
      {"everything but hidden",
       1,
       1,
       1,
       1,
       1,
       0,
       {"album", "clip.vid", "notes.txt", "pack.zip", "photo.jpg"}},
      {"images only: the video stays out", 0, 1, 0, 0, 0, 1, {".secret.jpg", "photo.jpg"}},
      {"images without hidden", 0, 1, 0, 0, 0, 0, {"photo.jpg"}},
      {"media only", 0, 0, 1, 0, 0, 1, {"clip.vid"}},
      {"archives only", 0, 0, 0, 1, 0, 1, {"pack.zip"}},
      {"folders, archives among them", 0, 0, 0, 0, 1, 1, {"album", "pack.zip"}},
      {"nothing", 0, 0, 0, 0, 0, 1, {}},
  };
  for (const Case& c : cases) {
    {
      // The access object ends with this block, before the filter reads the options.
      auto list = host.options.GetFileListOptions().Access();
      list->showAllFiles = c.all;
      list->showImageFiles = c.images;
      list->showMediaFiles = c.media;
      list->showArchiveFiles = c.archives;
      list->showFolders = c.folders;
      list->showHiddenFiles = c.hidden;
    }
    CDirRefTable shown = {source.front()};  // cleared first
    filter.ApplyFileFilters(source, shown, true);
    EXPECT_EQ(Names(shown), c.expected) << c.what;
  }
}

TEST_F(ApplyFileFiltersTest, CalendarShowsItsPicturesUnlessToldToUseTheListFilters) {
  {
    // The list shows media alone and nothing hidden, so the two rules cannot be confused: the
    // list's filters leave just clip.vid, while the calendar rule also lets both pictures through.
    auto list = host.options.GetFileListOptions().Access();
    list->showAllFiles = 0;
    list->showImageFiles = 0;
    list->showMediaFiles = 1;
    list->showArchiveFiles = 0;
    list->showFolders = 0;
    list->showHiddenFiles = 0;
  }
  struct Case {
    const char* what;
    bool withRange;
    int useListFilters;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      // Every picture a decoder reads, hidden or not, whatever the list would show.
      {"calendar rule", true, 0, {".secret.jpg", "clip.vid", "photo.jpg"}},
      {"told to use the list's filters", true, 1, {"clip.vid"}},
      {"no date range", false, 0, {"clip.vid"}},
  };
  for (const Case& c : cases) {
    host.options.GetCalendarViewOptions().Access()->useFileListFilters = c.useListFilters;
    std::vector<catalog::CCalendarDateRange> ranges;
    // A default range is enough, because the filters look at whether there is a range and not at
    // the dates of the items.
    if (c.withRange) ranges.emplace_back();
    filter.SetCalendarRanges(ranges);
    // The mode is calendar even when the ranges are empty. The last row therefore shows that the
    // calendar rule depends on having a range, not on the mode alone.
    ASSERT_TRUE(filter.IsMode(CViewFilter::kModeCalendar));
    CDirRefTable shown;
    filter.ApplyFileFilters(source, shown, false);
    EXPECT_EQ(Names(shown), c.expected) << c.what;
  }
}

// ---------------------------------------------------------------- catalog requests

// A new real catalog, so that the metadata manager knows the catalog's field ids.
class QueryRequestTest : public ViewFilterSuite {
 protected:
  static constexpr const char* kOptionsKey = "Software\\PicoraTest\\ViewFilterQueries";
  // The order is fixed by what each step needs: the client starts before any catalog call, the
  // catalog is created and its local database closed before the data manager opens the same
  // folder, and the services are installed before the metadata manager is asked for. The browse at
  // the end makes the scope setters work, and it leaves a request behind that the tests clear.
  void SetUp() override {
    ASSERT_EQ(catalog::DBClientStartup(&handlers), 1);
    const fs::path t = picora::test::MakeTempDir("query-requests");
    const std::string folder = (t / "catalog").string() + "/";
    {
      catalog::CLocalDatabase db(folder);
      ASSERT_EQ(catalog::DBCreateCatalog(&db), catalog::kClientOk);
    }
    FileTypeRegistry::InstallServices();
    InstallMetadataService();
    hub = std::make_unique<DataManager>(folder);
    ASSERT_TRUE(hub->GetMetadataManager());
    // The options a test changed (an unknown date field) are not the next test's.
    platform::RegDeleteTree(platform::HKEY_CURRENT_USER, kOptionsKey);
    host = std::make_unique<Host>(hub.get(), kOptionsKey);
    filter = std::make_unique<RecordingFilter>();
    filter->Create(host.get(), &host->frame, false, host.get());
    scopeFolder = t / "scope";
    fs::create_directory(scopeFolder);
    filter->BrowsePath(scopeFolder.string());
  }
  // Undoes SetUp from the top down. The filter and host let go of the data manager before it
  // closes the catalog, and the client stops after the last user of it is gone.
  void TearDown() override {
    filter.reset();
    host.reset();
    hub.reset();
    catalog::DBClientStop();
    catalog::DBClientShutdown();
  }
  // Yields 0 if the lookup leaves id untouched, which is why callers assert that the result is not
  // 0 before building expectations on it.
  std::int64_t FieldId(int group, int tag) {
    std::int64_t id = 0;
    MetadataManagerOf(hub.get())->GetFieldSetFieldId(group, tag, id);
    return id;
  }

  // The client is started with the address of this object, so it is a member and lives on until
  // TearDown has shut the client down.
  CDBNotificationHandlers handlers;
  std::unique_ptr<DataManager> hub;
  std::unique_ptr<Host> host;
  std::unique_ptr<RecordingFilter> filter;
  fs::path scopeFolder;
};

TEST_F(QueryRequestTest, CategoryScopesBecomeCatalogQueries) {
  const std::int64_t dateField = FieldId(2, 18);
  const std::int64_t ratingField = FieldId(2, 21);
  ASSERT_NE(dateField, 0);
  ASSERT_NE(ratingField, 0);
  const std::string imageType =
      std::to_string(std::uint32_t(hub->GetDatabase()->GetImageAssetTypeId()));
  // Built by hand with ids 41 and 42 and not created in the catalog: the test looks at the request
  // that is made, not at what the catalog would answer.
  const std::vector<CCategory> two = {CCategory("trips", 0, 41, 0), CCategory("family", 0, 42, 0)};

  struct Case {
    const char* what;
    unsigned flags;
    std::vector<CCategory> categories;
    std::vector<int> ratings;
    // False means that the call must not record a request at all; the fields after it are then not
    // looked at.
    bool query;
    std::uint16_t requestFlags;
    std::vector<std::int64_t> categoryIds;
    std::vector<std::string> phrases;  // "field op values"
  };
  // Filter flags and request flags are separate sets. Filter flag 2 gives request flag 0x8 alone
  // and drops the categories; the other queries all carry 0x400. Ratings join one phrase, in the
  // order given, with byte 4 between them. That literal is split in two because a hex escape takes
  // every hex digit after it: "\x043" would be the single character C, not byte 4 followed by 3.
  const std::vector<Case> cases = {
      {"uncategorized only", 2, {}, {}, true, 0x8, {}, {}},
      {"uncategorized wins over categories", 2, two, {}, true, 0x8, {}, {}},
      {"image well", 1, {}, {}, true, 0x200 | 0x400, {}, {"AssetTypeID 1 " + imageType}},
      {"categories", 0, two, {}, true, 0x2 | 0x400, {41, 42}, {}},
      {"ratings take part",
       4,
       {},
       {5, 3},
       true,
       0x2 | 0x400,
       {},
       {std::to_string(ratingField) + " 8 5\x04"
                                      "3"}},
      {"ratings without flag 4 are ignored", 0, {}, {5, 3}, false, 0, {}, {}},
  };
  for (const Case& c : cases) {
    filter->requests.clear();
    filter->SetCategories(&c.categories, c.flags, &c.ratings, 0);
    if (!c.query) {
      EXPECT_TRUE(filter->requests.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(filter->requests.size(), 1u) << c.what;
    const CBrowseParam& request = filter->requests.front();
    EXPECT_EQ(request.kind, CBrowseParam::kQuery) << c.what;
    // The date field goes with every query, even though none of these scopes has a date range.
    EXPECT_EQ(request.dateFieldId, dateField) << c.what;
    EXPECT_EQ(request.flags, c.requestFlags) << c.what;
    EXPECT_EQ(request.categoryIds, c.categoryIds) << c.what;
    EXPECT_TRUE(request.scopeFolders.empty()) << c.what;  // the mode is categories alone
    std::vector<std::string> phrases;
    for (const catalog::CDBQueryPhraseRec& phrase : request.phrases)
      phrases.push_back(phrase.fieldName + " " + std::to_string(phrase.oper) + " " + phrase.value);
    EXPECT_EQ(phrases, c.phrases) << c.what;
  }
}

TEST_F(QueryRequestTest, DateRangesQueryTheCalendarField) {
  filter->requests.clear();
  // One default range is enough to cause a query. The request carries 0x400 without the 0x2 seen
  // with categories, and the range travels in its own list.
  filter->SetCalendarRanges({catalog::CCalendarDateRange()});
  ASSERT_EQ(filter->requests.size(), 1u);
  EXPECT_EQ(filter->requests.front().flags, 0x400);
  EXPECT_EQ(filter->requests.front().dateRanges.size(), 1u);
  // The calendar's date field unless the options say otherwise: the catalog date.
  EXPECT_EQ(filter->requests.front().dateFieldId, FieldId(2, 18));
}

TEST_F(QueryRequestTest, AnUnknownDateFieldIssuesNothingAndLeavesTheListEmpty) {
  // No catalog field answers to this tag. The option is stored under the key, which is why SetUp
  // deletes the key before it makes the next host.
  host->options.GetCalendarViewOptions().Access()->tagName = 999;
  // Puts an item in the list beforehand; without it the empty list at the end would prove nothing
  // about the setter.
  filter->SetItems({hub->LookupItem(scopeFolder.string())});
  filter->requests.clear();
  const std::vector<CCategory> one = {CCategory("pets", 0, 7, 0)};
  filter->SetCategories(&one, 0, nullptr, 0);
  EXPECT_TRUE(filter->requests.empty());
  CDirRefTable items;
  filter->GetItems(items);
  EXPECT_TRUE(items.empty());
}

// ---------------------------------------------------------------- scope and events

class ScopeTest : public ViewFilterSuite {
 protected:
  // Creates the filter but does not browse, so that a test can see the state before the first
  // browse. Other tests have to call BrowsePath themselves before they use a setter.
  void SetUp() override {
    root = picora::test::MakeTempDir("scope");
    for (const char* name : {"a", "b", "other"}) fs::create_directory(root / name);
    WriteJpeg(root / "a" / "one.jpg");
    WriteJpeg(root / "b" / "two.jpg");
    WriteJpeg(root / "other" / "three.jpg");
    filter.Create(&host, &host.frame, true, &host);
  }
  DirEntryRefCountPtr Item(const fs::path& path) { return hub.LookupItem(path.string()); }
  CDirRefTable ListNow() {
    CDirRefTable items;
    filter.GetItems(items);
    return items;
  }

  DataManager hub{""};
  Host host{&hub, "Software\\PicoraTest\\ViewFilterScope"};
  RecordingFilter filter;
  fs::path root;
};

TEST_F(ScopeTest, SettersBeforeTheFirstBrowseDoNothing) {
  // Taken beforehand, so the check below holds whatever mode a new filter starts in.
  const unsigned mode = filter.GetMode();
  const std::vector<CCategory> one = {CCategory("x", 0, 3, 0)};
  filter.SetFolders({Item(root / "a")}, 0);
  filter.SetCategories(&one, 0, nullptr, 0);
  filter.SetCalendarRanges({catalog::CCalendarDateRange()});
  EXPECT_TRUE(host.events.empty());
  EXPECT_TRUE(filter.requests.empty());
  EXPECT_EQ(filter.GetMode(), mode);
  EXPECT_EQ(filter.GetFolderCount(), 0);

  filter.BrowsePath((root / "a").string());
  EXPECT_EQ(host.Codes(), std::vector<int>{kBrowserEventFolderScope});
  ASSERT_EQ(filter.requests.size(), 1u);
  // The request names the folder to browse, not the pictures in it.
  EXPECT_EQ(Names(filter.requests.front().items), std::vector<std::string>{"a"});
}

TEST_F(ScopeTest, AddedItemsJoinTheListOnlyInsideTheScope) {
  filter.BrowsePath((root / "a").string());
  host.events.clear();
  const std::size_t requests = filter.requests.size();

  // Outside the scope: the list stays, and the event still tells the panes.
  filter.AddItemsToScope(Item(root / "other"), {Item(root / "other" / "three.jpg")}, 1);
  // The picture that was offered lies in "other", and the scope is folder a alone.
  EXPECT_TRUE(ListNow().empty());
  ASSERT_EQ(host.Codes(), std::vector<int>{kBrowserEventItemsAdded});
  // The last argument of AddItemsToScope reaches the event as its value.
  EXPECT_EQ(host.events.back().value, 1);
  EXPECT_EQ(Names(host.events.back().items), std::vector<std::string>{"three.jpg"});
  EXPECT_EQ(filter.requests.size(), requests);

  // Inside: only the items whose folder is in the scope join.
  filter.AddItemsToScope(Item(root / "a"),
                         {Item(root / "a" / "one.jpg"), Item(root / "b" / "two.jpg")}, 0);
  // two.jpg was offered together with one.jpg but lies in b, so each item is tested by its own
  // folder and not by the folder passed as first argument.
  EXPECT_EQ(Names(ListNow()), std::vector<std::string>{"one.jpg"});
  EXPECT_EQ(host.Codes().back(), kBrowserEventItemsAdded);
}

TEST_F(ScopeTest, RemovedFoldersLeaveTheScopeAndTheList) {
  filter.BrowsePath((root / "a").string());
  // Both folders are in scope before the loop, and the scope is not set again inside it. The case
  // that takes b out must therefore stay last, or the cases after it would start from a smaller
  // scope.
  filter.SetFolders({Item(root / "a"), Item(root / "b")}, 0);
  struct Case {
    const char* what;
    std::vector<std::string> paths;
    std::vector<std::string> scope;  // left afterwards
    bool browses;
    std::vector<std::string> list;
  };
  const std::string a = (root / "a").string(), b = (root / "b").string();
  std::string upperB = b;
  // Differs from folder b in the last letter's case alone, so a comparison that ignored case would
  // remove b and fail the first row.
  upperB.back() = 'B';
  const std::vector<Case> cases = {
      {"a path that differs in case names another folder",
       {upperB},
       {"a", "b"},
       false,
       {"one.jpg", "two.jpg"}},
      {"a list item goes alone",
       {(root / "a" / "one.jpg").string()},
       {"a", "b"},
       false,
       {"two.jpg"}},
      {"a scope folder", {b}, {"a"}, true, {}},
  };
  for (const Case& c : cases) {
    // Fills the list again for each case, since the case before may have taken items out of it.
    filter.SetItems({Item(root / "a" / "one.jpg"), Item(root / "b" / "two.jpg")});
    const std::size_t requests = filter.requests.size();
    host.events.clear();
    filter.RemoveFolders(c.paths);
    CDirRefTable scope;
    filter.GetFolders(scope, true);
    EXPECT_EQ(Names(scope), c.scope) << c.what;
    // A new browse is due when a scope folder goes. Taking out a list item, or a path that matches
    // nothing, leaves the count as it was.
    EXPECT_EQ(filter.requests.size(), requests + (c.browses ? 1 : 0)) << c.what;
    if (c.browses) {
      EXPECT_EQ(Names(filter.requests.back().items), c.scope) << c.what;
    } else {
      // (A new browse empties the list first.)
      EXPECT_EQ(Names(ListNow()), c.list) << c.what;
    }
    // The event is sent in every case, even if nothing was removed, and it carries the paths just
    // as they were passed in.
    ASSERT_EQ(host.Codes(), std::vector<int>{kBrowserEventFoldersRemoved}) << c.what;
    EXPECT_EQ(host.events.back().paths, c.paths) << c.what;
  }
}

TEST_F(ScopeTest, AMissingDefaultFolderIsToldAndThePicturesFolderTakesItsPlace) {
  const fs::path pictures = platform::GetUserFolder(platform::UserFolder::kPictures);
  fs::create_directories(pictures);
  const fs::path gone = root / "gone";
  fs::create_directory(gone);
  {
    // The folder is still on disk while it is stored as the default, and it is removed after that.
    // This gives a saved default that points to nothing.
    std::unique_ptr<foundation::ITEMIDLIST, foundation::PidlDeleter> list(
        foundation::PathToPidl(gone.string()));
    ASSERT_TRUE(list);
    host.options.GetBrowserOptions().Access()->SetDefaultFolder(list.get());
  }
  fs::remove(gone);

  std::vector<std::string> shown;
  // The hook answers in place of the box and keeps its text. It refers to a local variable, so the
  // previous hook is put back straight after the call, before any ASSERT can leave the test.
  auto previous = ui::SetMessageBoxHook([&](const ui::MessageBoxRequest& request) {
    shown.push_back(request.text);
    return 1;
  });
  // An empty path asks for the default folder. The call still reports 1, as the pictures folder is
  // browsed instead.
  EXPECT_EQ(filter.BrowsePath(""), 1);
  ui::SetMessageBoxHook(previous);

  std::string expected = resources::LoadString(1252);
  // Puts the lost folder's path in place of the two characters %s. Should the string have no %s,
  // find gives npos and replace throws, which fails the test.
  expected.replace(expected.find("%s"), 2, gone.string());
  EXPECT_EQ(shown, std::vector<std::string>{expected});
  // The replacement is also written back to the options, so the missing folder is no longer the
  // default. The returned list is owned here and freed by the deleter.
  std::unique_ptr<foundation::ITEMIDLIST, foundation::PidlDeleter> stored(
      host.options.GetBrowserOptions().Access()->GetDefaultFolder(nullptr));
  EXPECT_EQ(foundation::PidlToPath(stored.get()).value_or(""), pictures.string());
  ASSERT_EQ(filter.requests.size(), 1u);
  ASSERT_EQ(filter.requests.front().items.size(), 1u);
  EXPECT_EQ(filter.requests.front().items.front()->GetPath(), pictures.string());
  EXPECT_EQ(filter.GetMode(), CViewFilter::kModeFolders);
}

TEST_F(ScopeTest, EmptyListTextFollowsTheScope) {
  filter.BrowsePath((root / "a").string());
  EXPECT_EQ(filter.GetEmptyListTextId(), 1329);
  // While a browse runs, its own text takes the place of the one for the folder scope; when the
  // run ends the earlier text has to return.
  filter.SetBrowseRunning(true);
  EXPECT_EQ(filter.GetEmptyListTextId(), 1373);
  filter.SetBrowseRunning(false);
  // Selective browsing with nothing chosen completes at once and says so.
  const int before = host.frame.completed;
  CHistoryItem nothing;
  nothing.mode = CViewFilter::kModeSelective | CViewFilter::kModeCategories;
  filter.SetSelectiveScope(nothing);
  EXPECT_EQ(filter.GetEmptyListTextId(), 1332);
  EXPECT_TRUE(view_filter_test::PumpUntil([&] { return host.frame.completed > before; }));
}

TEST_F(ScopeTest, FoldersTextNamesUpToThreeFolders) {
  filter.BrowsePath((root / "a").string());
  // A single folder is named by its full path, with no brackets or count; from two on, the short
  // names are used.
  EXPECT_EQ(filter.GetScopeText(), Item(root / "a")->GetFolder()->GetPath());
  filter.SetFolders({Item(root / "a"), Item(root / "b")}, 0);
  EXPECT_EQ(filter.GetScopeText(),
            "[2 " + resources::LoadString(815) + ": a " + resources::LoadString(1321) + " b]");
}

// ---------------------------------------------------------------- the scope's texts

class ScopeTextTest : public ScopeTest {
 protected:
  // Adds a fourth folder, the first number at which the names are left out, and browses so that
  // the setters take effect. The default locale is shared by the whole process, so it is kept for
  // TearDown and set to a fixed one, which makes the date and time texts the same on every
  // machine.
  void SetUp() override {
    ScopeTest::SetUp();
    fs::create_directory(root / "d");
    filter.BrowsePath((root / "a").string());
    previousLocale_ = QLocale();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  }
  void TearDown() override { QLocale::setDefault(previousLocale_); }
  static std::string S(UINT id) { return resources::LoadString(id); }
  // Uses EXPECT because an ASSERT cannot be used in a function that returns a value.
  static catalog::CCalendarDateRange Range(const SYSTEMTIME& from, const SYSTEMTIME& to) {
    catalog::DBDateTime start, end;
    EXPECT_TRUE(start.FromSystemTime(from));
    EXPECT_TRUE(end.FromSystemTime(to));
    return {start, end};
  }
  // Seconds are left at zero, so an end written as 23:59 is 23:59:00.
  static SYSTEMTIME At(WORD year, WORD month, WORD day, WORD hour, WORD minute = 0) {
    return SYSTEMTIME{year, month, 0, day, hour, minute, 0, 0};
  }
  CDirRefTable Folders(std::initializer_list<const char*> names) {
    CDirRefTable folders;
    for (const char* name : names) folders.push_back(Item(root / name));
    return folders;
  }

 private:
  QLocale previousLocale_;
};

TEST_F(ScopeTextTest, ScopeTextFollowsTheModeAndItsParts) {
  const CCategory sea("Sea", 0, 41, 0), sky("Sky", 0, 42, 0), sand("Sand", 0, 43, 0),
      rock("Rock", 0, 44, 0);
  // The scope carries category ids alone. SetSelectiveScope looks the names up in this list, so id
  // 41 reads as Sea although the catalog has no such category.
  const std::vector<CCategory> known = {sea, sky, sand, rock};
  const auto year2003 = Range(At(2003, 1, 1, 0), At(2003, 12, 31, 23, 59));
  // Three joining words with different jobs: or_ stands between alternatives, and_ between things
  // that must all hold, and also between a scope's separate parts.
  const std::string or_ = " " + S(1321) + " ", and_ = " " + S(1320) + " ",
                    also = " " + S(1322) + " ";
  struct Case {
    const char* what;
    unsigned mode;
    CDirRefTable folders;
    unsigned flags;
    std::vector<std::int64_t> categories;
    std::vector<int> ratings;
    std::vector<catalog::CCalendarDateRange> ranges;
    // Written to the category tree options and not to the scope, as the text reads it from there.
    bool matchAll;
    std::string text;
  };
  // Up to three names are written out, and four give the count alone. Ratings are sorted, so {5,
  // 3} reads 3 then 5, and a 0 has a text of its own that comes first: {4, 0, 2} gives that text,
  // then 2 and 4. Parts whose mode bit is off are left out even when they are filled: 0x15 is 0x10
  // + 4 + 1, so category 41 does not show, and 0x16 is 0x10 + 4 + 2, so folder a does not.
  const std::vector<Case> cases = {
      {"search", 8, Folders({"a"}), 0, {}, {}, {}, false, S(1255)},
      {"two folders",
       1,
       Folders({"a", "b"}),
       0,
       {},
       {},
       {},
       false,
       "[2 " + S(815) + ": a" + or_ + "b]"},
      {"three folders",
       1,
       Folders({"a", "b", "other"}),
       0,
       {},
       {},
       {},
       false,
       "[3 " + S(815) + ": a, b" + or_ + "other]"},
      {"four folders: the count alone",
       1,
       Folders({"a", "b", "other", "d"}),
       0,
       {},
       {},
       {},
       false,
       "[4 " + S(815) + "]"},
      {"image well", 2, {}, 1, {}, {}, {}, false, "[" + S(1398) + "]"},
      {"uncategorised with ratings",
       2,
       {},
       2 | 4,
       {},
       {5, 3},
       {},
       false,
       "[" + S(1399) + "]" + and_ + "[" + S(829) + ": 3" + or_ + "5]"},
      {"no rating first", 2, {}, 4, {}, {4, 0, 2}, {}, false, "[" + S(1397) + ", 2" + or_ + "4]"},
      {"one rating", 2, {}, 4, {}, {1}, {}, false, "[" + S(797) + ": 1]"},
      {"ratings without their flag", 2, {}, 0, {41}, {1}, {}, false, "[1 " + S(786) + ": Sea]"},
      {"two categories, any",
       2,
       {},
       0,
       {41, 42},
       {},
       {},
       false,
       "[" + S(812) + " 2 " + S(814) + ": Sea" + or_ + "Sky]"},
      {"two categories, all",
       2,
       {},
       0,
       {41, 42},
       {},
       {},
       true,
       "[" + S(811) + " 2 " + S(814) + ": Sea" + and_ + "Sky]"},
      {"four categories: the count alone",
       2,
       {},
       0,
       {41, 42, 43, 44},
       {},
       {},
       false,
       "[" + S(812) + " 4 " + S(814) + "]"},
      {"a rating and a category",
       2,
       {},
       4,
       {41},
       {2},
       {},
       false,
       "[" + S(797) + ": 2]" + also + "[1 " + S(786) + ": Sea]"},
      {"calendar", 4, {}, 0, {}, {}, {year2003}, false, "[1 " + S(787) + ": 2003]"},
      {"selective folders and calendar, categories not in force",
       0x15,
       Folders({"a"}),
       0,
       {41},
       {},
       {year2003},
       false,
       S(1254) + "[1 " + S(785) + ": a]" + also + "[1 " + S(787) + ": 2003]"},
      {"selective categories and calendar",
       0x16,
       Folders({"a"}),
       0,
       {41},
       {},
       {year2003},
       false,
       S(1254) + "[1 " + S(786) + ": Sea]" + also + "[1 " + S(787) + ": 2003]"},
      {"selective without rules", 0x17, {}, 0, {}, {}, {}, false, S(816)},
  };
  for (const Case& c : cases) {
    host.options.GetCategoryTreeOptions().Access()->matchAll = c.matchAll ? 1 : 0;
    CHistoryItem scope;
    scope.mode = c.mode;
    scope.folders = c.folders;
    scope.categoryFlags = c.flags;
    scope.categoryIds = c.categories;
    scope.ratings = c.ratings;
    scope.dateRanges = c.ranges;
    filter.SetSelectiveScope(scope, known);
    EXPECT_EQ(filter.GetScopeText(), c.text) << c.what;
  }

  // One plain folder: its path, and its icon when asked.
  CHistoryItem one;
  one.mode = CViewFilter::kModeFolders;
  one.folders = Folders({"a"});
  filter.SetSelectiveScope(one);
  // Starts at a value the call is expected to overwrite, so an icon that was never filled in does
  // not pass unnoticed.
  int icon = -2;
  EXPECT_EQ(filter.GetScopeText(&icon), Item(root / "a")->GetFolder()->GetPath());
  EXPECT_EQ(icon, Item(root / "a")->GetIconIndex(false));
}

TEST_F(ScopeTextTest, DateRangesReadAsYearsMonthsDaysOrHours) {
  struct Case {
    const char* what;
    SYSTEMTIME from, to;
    bool use24HourClock;
    std::string text;
  };
  const std::string pm = S(1121), am = S(1120);
  // The text uses the largest unit that both ends fill. February 2004 needs the 29th to read as a
  // month; ending on the 28th it falls back to days. With hours over two days the ends differ by
  // clock: 14:59 is cut to "2" on the 12-hour clock but keeps its minutes on the 24-hour one.
  // Midnight's hour reads 12, not 0.
  const std::vector<Case> cases = {
      {"a year", At(2003, 1, 1, 0), At(2003, 12, 31, 23, 59), false, "2003"},
      {"two years", At(2003, 1, 1, 0), At(2004, 12, 31, 23, 59), false, "2003 - 2004"},
      {"a leap February", At(2004, 2, 1, 0), At(2004, 2, 29, 23, 59), false, "2004/02"},
      {"February short of its last day", At(2004, 2, 1, 0), At(2004, 2, 28, 23, 59), false,
       "2004/02/01 - 2004/02/28"},
      {"two months", At(2004, 11, 1, 0), At(2005, 1, 31, 23, 59), false, "2004/11 - 2005/01"},
      {"a day", At(2004, 2, 3, 0), At(2004, 2, 3, 23, 59), false, "2004/02/03"},
      {"an afternoon hour, 12-hour clock", At(2004, 2, 3, 15), At(2004, 2, 3, 15, 59), false,
       "2004/02/03 3:00 " + pm},
      {"an afternoon hour, 24-hour clock", At(2004, 2, 3, 15), At(2004, 2, 3, 15, 59), true,
       "2004/02/03 15:00"},
      {"midnight's hour, 12-hour clock", At(2004, 2, 3, 0), At(2004, 2, 3, 0, 59), false,
       "2004/02/03 12:00 " + am},
      {"hours over two days, 12-hour clock", At(2004, 2, 3, 9), At(2004, 2, 4, 14, 59), false,
       "2004/02/03 9:00 " + am + " - 2004/02/04 2 " + pm},
      {"hours over two days, 24-hour clock", At(2004, 2, 3, 9), At(2004, 2, 4, 14, 59), true,
       "2004/02/03 09:00 - 2004/02/04 14:59"},
  };
  for (const Case& c : cases) {
    host.options.GetCalendarViewOptions().Access()->use24HourClock = c.use24HourClock ? 1 : 0;
    filter.SetCalendarRanges({Range(c.from, c.to)});
    EXPECT_EQ(filter.GetDateRangesText(), "[1 " + S(787) + ": " + c.text + "]") << c.what;
  }

  // These ends stop at 23:00, not 23:59, and are still read as a whole year and a whole day:
  // reaching the last hour is enough.
  const auto year = Range(At(2003, 1, 1, 0), At(2003, 12, 31, 23));
  const auto day = Range(At(2004, 2, 3, 0), At(2004, 2, 3, 23));
  filter.SetCalendarRanges({year, day});
  EXPECT_EQ(filter.GetDateRangesText(), "[2 " + S(813) + ": 2003 " + S(1321) + " 2004/02/03]");
  // Repeated ranges are not merged. The same two given twice count as four, which is past the
  // number that is written out.
  filter.SetCalendarRanges({year, day, year, day});
  EXPECT_EQ(filter.GetDateRangesText(), "[4 " + S(813) + "]");
  filter.SetCalendarRanges({});
  EXPECT_EQ(filter.GetDateRangesText(), "");
}

TEST_F(ScopeTextTest, EmptyListTextFollowsTheMode) {
  struct Case {
    unsigned mode;
    int id;
  };
  // The selective flag 0x10 decides before the other bits do: 0x11 and 0x16 share one text, while
  // 1, 2, 4 and 8 each have their own. Mode 0 has a text too.
  for (const Case& c : std::vector<Case>{
           {1, 1329}, {2, 1330}, {4, 1331}, {8, 1336}, {0x11, 1332}, {0x16, 1332}, {0, 1319}}) {
    CHistoryItem scope;
    scope.mode = c.mode;
    filter.SetSelectiveScope(scope);
    EXPECT_EQ(filter.GetEmptyListTextId(), c.id) << c.mode;
    filter.SetBrowseRunning(true);
    EXPECT_EQ(filter.GetEmptyListTextId(), 1373) << c.mode;
    // Switched off again, or the next case would read the running text where it expects its own.
    filter.SetBrowseRunning(false);
  }
}

}  // namespace
