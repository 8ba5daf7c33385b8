// The data of the program's drags and the reader of drops and pastes: items in real folders
// of a real catalog hub, the bytes other programs see, and the reader getting the same
// paths back.
#include "model/drop_data.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "catalog_hub.h"
#include "foundation/util/shell_helpers.h"
#include "model/dir_entries_data_object.h"
#include "test_env.h"
#include "ui/drag_drop.h"

namespace {

namespace fs = std::filesystem;

// An item that counts the requests for its local file and may have none.
class CountingEntry : public CDirEntry {
 public:
  CountingEntry(const std::string& path, ItemHub* hub, bool hasLocal)
      : CDirEntry(path, hub), hasLocal_(hasLocal) {}
  // The request is counted before the outcome is decided, so failed requests count too. On failure
  // the output string is left untouched.
  bool GetLocalPath(std::string& out, bool, ItemProgressProc, std::intptr_t) override {
    ++requests;
    if (!hasLocal_) return false;
    out = GetPath();
    return true;
  }
  int requests = 0;

 private:
  bool hasLocal_;
};

struct DropData : model_test::CatalogHubTest<> {
  DirEntryRefCountPtr Item(const fs::path& p) { return hub->LookupItem(p.string()); }
};

TEST_F(DropData, ADragsUriListReadsBackToTheSamePathsAndTheCategoryFormatCarriesTargets) {
  const fs::path dir = t / "pictures";
  fs::create_directories(dir);
  // Each name holds something that breaks a list written without encoding: "#" starts a fragment,
  // "%" starts an escape, a blank is not allowed in a URI, and a line break would end the entry
  // early.
  const std::vector<std::string> names = {"plain.jpg",   "with blank.jpg",  "hash#1.jpg",
                                          "照片 二.jpg", "line\nbreak.jpg", "100% real.jpg"};
  std::vector<std::string> expected;
  CDirRefTable items;
  for (const std::string& name : names) {
    std::ofstream(dir / name) << "x";
    items.push_back(Item(dir / name));
    expected.push_back((dir / name).string());
  }
  // A shortcut is followed: the drop gets the file it points to.
  const fs::path target = dir / "target file.jpg";
  std::ofstream(target) << "y";
  const fs::path link = dir / "to target.lnk";
  // Results below zero are failures, so zero and above both count as success.
  ASSERT_GE(foundation::CreateShellLinkFromPath(target.string(), link.string(), nullptr), 0);
  items.push_back(Item(link));
  // The target's path is expected, not the link's. The order matters too, because the lists are
  // compared element by element.
  expected.push_back(target.string());

  DirEntriesDataObject data;
  ASSERT_TRUE(data.Build(items));
  // 7 is copy (1), move (2) and link (4) together: nothing is refused for these items.
  EXPECT_EQ(data.GetAllowedEffects(), 7u);
  EXPECT_TRUE(data.hasFormat(dropformats::kUriList));
  const QByteArray uris = data.data(dropformats::kUriList);
  // Every name is one line: blanks, "#", CJK, "%" and the line break are percent-encoded.
  EXPECT_EQ(uris.count("\r\n"), qsizetype(expected.size()));
  EXPECT_FALSE(uris.contains(' '));
  EXPECT_TRUE(uris.contains("hash%231.jpg"));
  // A raw line break would split this name in two for a reader that accepts a bare "\n" as a line
  // end, as DecodeUriList does.
  EXPECT_TRUE(uris.contains("line%0Abreak.jpg"));

  // What another program would hand back: only the bytes.
  QMimeData foreign;
  foreign.setData(dropformats::kUriList, uris);
  CDropData reader;
  ASSERT_TRUE(reader.Attach(&foreign));
  ASSERT_TRUE(reader.ReadFiles(true, false));
  EXPECT_EQ(reader.GetFiles(), expected);
  // Qt's own reading of the list agrees.
  EXPECT_EQ(ui::GetFiles(foreign), expected);

  const std::vector<std::string> category =
      dropformats::DecodeCategoryFiles(data.data(dropformats::kFilesToCategory));
  EXPECT_EQ(category, expected);
  foreign.setData(dropformats::kFilesToCategory, data.data(dropformats::kFilesToCategory));
  // With the URI list emptied, the paths can come only from the category format.
  foreign.setData(dropformats::kUriList, QByteArray());
  ASSERT_TRUE(reader.Attach(&foreign));
  ASSERT_TRUE(reader.ReadFiles(true, true));
  EXPECT_EQ(reader.GetFiles(), expected);
}

TEST_F(DropData, LocalFilesAreMadeOnlyWhenADropAsksAndOneMissingFailsTheWhole) {
  const fs::path dir = t / "lazy";
  fs::create_directories(dir);
  auto good = std::make_shared<CountingEntry>((dir / "a.jpg").string(), hub.get(), true);
  auto bad = std::make_shared<CountingEntry>((dir / "b.jpg").string(), hub.get(), false);

  DirEntriesDataObject data;
  ASSERT_TRUE(data.Build({good}));
  CDropData reader;
  // Entering and moving over a target reads names only.
  ASSERT_TRUE(reader.Attach(&data));
  // With false as the first argument the reader takes the names and asks for no local file, so
  // hovering over a target stays cheap even when making the files would be slow.
  ASSERT_TRUE(reader.ReadFiles(false, false));
  EXPECT_EQ(reader.GetFiles(), std::vector<std::string>{good->GetPath()});
  EXPECT_EQ(data.formats().size(), 2);
  EXPECT_EQ(good->requests, 0);
  // The drop makes the files, once per drag.
  ASSERT_TRUE(reader.ReadFiles(true, false));
  (void)data.data(dropformats::kUriList);
  // Both the reader's drop and the direct call above asked for the URI list, yet the item was
  // asked once: the data object keeps the result of the first request.
  EXPECT_EQ(good->requests, 1);

  DirEntriesDataObject broken;
  // Build succeeds although one item has no local file, because none is requested yet. The failure
  // shows only when the bytes are asked for.
  ASSERT_TRUE(broken.Build({good, bad}));
  EXPECT_TRUE(broken.data(dropformats::kUriList).isEmpty());
  ASSERT_TRUE(reader.Attach(&broken));
  EXPECT_FALSE(reader.ReadFiles(true, false));
  // The reader still held the path from the earlier drag, so this also checks that a failed read
  // does not leave old files behind.
  EXPECT_TRUE(reader.GetFiles().empty());

  DirEntriesDataObject empty;
  EXPECT_FALSE(empty.Build({}));
  EXPECT_EQ(empty.GetAllowedEffects(), 0u);
  EXPECT_TRUE(empty.formats().isEmpty());
}

// A folder that answers the copy and move questions as the test says.
class RefusingFolder : public CVirtualFolder {
 public:
  // The refusals are fixed at construction and the questions' arguments are ignored, so the
  // outcome depends only on the folder that an item belongs to.
  RefusingFolder(const std::string& path, bool copy, bool move)
      : CVirtualFolder(nullptr, path, path, kFileSystemFolder), copy_(copy), move_(move) {}
  bool CanCopy(const std::string&, const PidlHolder&) override { return copy_; }
  bool CanMove(const std::string&, const PidlHolder&) override { return move_; }

 private:
  bool copy_, move_;
};

TEST_F(DropData, WhatAnItemsFolderRefusesLeavesTheAllowedEffects) {
  const auto noMove = std::make_shared<RefusingFolder>((t / "cd").string(), true, false);
  const auto noCopy = std::make_shared<RefusingFolder>((t / "dark").string(), false, true);
  const auto both = std::make_shared<RefusingFolder>((t / "open").string(), true, true);
  const auto item = [&](const FolderPtr& folder, const char* name) {
    // The folder is handed to the item directly, so Build questions this double and not a folder
    // that the hub would open for the path.
    return std::make_shared<CDirEntry>(folder->GetPath() + "/" + name, hub.get(), folder);
  };
  struct Case {
    const char* name;
    CDirRefTable items;
    DWORD allowed;
  };
  // One refusal counts for the whole drag. Starting from 7, a folder that refuses moves takes away
  // 2 and leaves 5, one that refuses copies takes away 1 and leaves 6, and both together leave 4,
  // the link.
  const Case cases[] = {
      {"open folder", {item(both, "a.jpg")}, 7},
      {"a folder that keeps its files",
       {item(both, "a.jpg"), item(noMove, "b.jpg")},
       DWORD(ui::DROPEFFECT_COPY | ui::DROPEFFECT_LINK)},
      {"a folder that gives no copies",
       {item(noCopy, "c.jpg")},
       DWORD(ui::DROPEFFECT_MOVE | ui::DROPEFFECT_LINK)},
      {"both refusals", {item(noMove, "b.jpg"), item(noCopy, "c.jpg")}, DWORD(ui::DROPEFFECT_LINK)},
  };
  for (const Case& c : cases) {
    DirEntriesDataObject data;
    ASSERT_TRUE(data.Build(c.items)) << c.name;
    EXPECT_EQ(data.GetAllowedEffects(), c.allowed) << c.name;
  }
}

TEST(DropFormats, UriListsKeepOnlyLocalFiles) {
  struct Case {
    const char* bytes;
    std::vector<std::string> paths;
  };
  // Either line ending is accepted, and the last line may lack one. Comments, blank lines, other
  // schemes and other hosts are skipped without spoiling the rest of the list, while "localhost"
  // counts as local. A name with an encoded zero byte is dropped, since no path can contain one.
  const Case cases[] = {
      {"file:///a/b.jpg\r\nfile:///c%20d.jpg\r\n", {"/a/b.jpg", "/c d.jpg"}},
      {"# a comment\nfile:///x.jpg", {"/x.jpg"}},
      {"https://example.org/x.jpg\nfile:///y.jpg\n", {"/y.jpg"}},
      {"file://otherhost/z.jpg\nfile://localhost/w.jpg\n", {"/w.jpg"}},
      {"file:///%E7%85%A7.jpg\n", {"/照.jpg"}},
      {"file:///nul%00name\n", {}},
      {"", {}},
      {"\n\n\r\n", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dropformats::DecodeUriList(QByteArray(c.bytes)), c.paths) << c.bytes;
}

TEST(DropFormats, CategoryIdsAreEightLittleEndianBytes) {
  // Every byte of the number is different, so any mistake in the order shows up in the comparison
  // below.
  const QByteArray bytes = dropformats::EncodeCategoryId(0x0102030405060708LL);
  ASSERT_EQ(bytes.size(), 8);
  EXPECT_EQ(bytes, QByteArray("\x08\x07\x06\x05\x04\x03\x02\x01", 8));
  EXPECT_EQ(dropformats::DecodeCategoryId(bytes), 0x0102030405060708LL);
  EXPECT_EQ(dropformats::DecodeCategoryId(dropformats::EncodeCategoryId(-2)), -2);
  // Only exactly eight bytes make an id: one byte fewer or one more gives no value, with no
  // padding or cutting.
  EXPECT_FALSE(dropformats::DecodeCategoryId(QByteArray(7, '\1')));
  EXPECT_FALSE(dropformats::DecodeCategoryId(QByteArray(9, '\1')));
}

TEST(DropFormats, DroppedNamesAreSanitisedBeforeAnythingIsWritten) {
  struct Case {
    std::string name, safe;
  };
  // An empty result means refusal. A name with a slash is refused whole and not cut down to its
  // last part, so "a/b" does not become "b". The limit counts bytes: 255 pass and 256 do not.
  // "..hidden" stays, because only the exact names "." and ".." refer to folders.
  const Case cases[] = {
      {"photo.jpg", "photo.jpg"},
      {"", ""},
      {".", ""},
      {"..", ""},
      {"../../etc/passwd", ""},
      {"a/b", ""},
      {std::string("a\0b", 3), ""},
      {std::string(255, 'x'), std::string(255, 'x')},
      {std::string(256, 'x'), ""},
      {"..hidden", "..hidden"},
  };
  for (const Case& c : cases) EXPECT_EQ(dropformats::SanitizeDroppedName(c.name), c.safe) << c.name;
}

TEST(DropFormats, PasteIsOfferedForFilesCategoriesAndImagesOnly) {
  // The returned pointer owns the data and lives until the end of the calling statement, so
  // passing get() to CanPasteFrom within that statement is valid.
  const auto clip = [](std::initializer_list<std::pair<const char*, QByteArray>> formats) {
    auto data = std::make_unique<QMimeData>();
    for (const auto& [mime, bytes] : formats) data->setData(mime, bytes);
    return data;
  };
  EXPECT_TRUE(CanPasteFrom(clip({{dropformats::kUriList, "file:///a.jpg\n"}}).get(), true));
  EXPECT_FALSE(CanPasteFrom(clip({{dropformats::kUriList, "https://x.org/a.jpg\n"}}).get(), true));
  // The length 7 covers six characters and the zero byte that ends the path.
  EXPECT_TRUE(
      CanPasteFrom(clip({{dropformats::kFilesToCategory, QByteArray("/a.jpg\0", 7)}}).get(), true));
  EXPECT_TRUE(CanPasteFrom(
      clip({{dropformats::kCategoryId, dropformats::EncodeCategoryId(5)}}).get(), true));
  EXPECT_FALSE(CanPasteFrom(clip({{dropformats::kCategoryId, "short"}}).get(), true));
  // The preferred effect alone is no file.
  EXPECT_FALSE(CanPasteFrom(clip({{dropformats::kGnomeCopiedFiles, "cut"}}).get(), true));
  auto image = std::make_unique<QMimeData>();
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(Qt::red);
  image->setImageData(picture);
  EXPECT_TRUE(CanPasteFrom(image.get(), false));
  // The same image is accepted with false and refused with true, so the second argument limits the
  // answer to files and categories.
  EXPECT_FALSE(CanPasteFrom(image.get(), true));
  EXPECT_FALSE(CanPasteFrom(nullptr, false));
}

TEST(DropFormats, ThePreferredEffectComesFromEitherFileManagerMark) {
  struct Case {
    const char* mime;
    QByteArray bytes;
    bool present;
    DWORD effect;
  };
  const Case cases[] = {
      {dropformats::kGnomeCopiedFiles, "cut\nfile:///a", true, ui::DROPEFFECT_MOVE},
      {dropformats::kGnomeCopiedFiles, "copy\nfile:///a", true, ui::DROPEFFECT_COPY},
      {dropformats::kKdeCutSelection, "1", true, ui::DROPEFFECT_MOVE},
      {dropformats::kKdeCutSelection, "0", true, ui::DROPEFFECT_COPY},
      {"text/plain", "cut", false, 0},
  };
  for (const Case& c : cases) {
    QMimeData data;
    // Files are present in every case, so the missing preference in the last one is due to the
    // missing mark and not to an empty drop.
    data.setData(dropformats::kUriList, "file:///a\n");
    data.setData(c.mime, c.bytes);
    CDropData reader;
    reader.Attach(&data);
    // The last case expects 0, so effect has to start at 0 for a run that finds no mark.
    DWORD effect = 0;
    EXPECT_EQ(reader.GetPreferredDropEffect(effect), c.present) << c.mime;
    EXPECT_EQ(effect, c.effect) << c.mime;
  }
}

}  // namespace
