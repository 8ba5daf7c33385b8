// The host callbacks as a command plug-in calls them from inside a running command: catalog
// properties read and written (with forged records), image information and decoding through
// the bundled codecs, encoders, and the item-selection dialog.
#include "app/extensions/host_callbacks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/extensions/cmd_ext_table.h"
#include "frames/browser_dialogs.h"
#include "frames/select_items_request.h"
#include "host_doubles.h"
#include "imaging/dib.h"
#include "plugins/image/image.h"

namespace app::test {
namespace {

using Body = std::function<void(const CXP_InvocationS&)>;

// Turns the plug-in's plain function pointer and context back into the test's closure, and returns
// 0 so that the host sees a command that succeeded.
int32_t RunBody(const CXP_InvocationS* invocation, void* context) {
  (*static_cast<Body*>(context))(*invocation);
  return 0;
}

// A command plug-in over the bundled codecs; Within runs a body inside one of its commands.
class HostCallbacks : public ::testing::Test {
 protected:
  // A failed assertion here skips the test body but TearDown still runs, which is why it checks
  // the library for null. The codecs are registered along with the command because the decoding
  // and encoding tests need them.
  void SetUp() override {
    folder_.Add("cx_host1", "CX_Test.apl");
    library_ = folder_.Open("CX_Test.apl");
    ASSERT_TRUE(library_);
    manager_ = &folder_.Start(plugins::kCommand, true);
    plugins::Image::SetPlugInManager(manager_);
    table_ = std::make_unique<CCmdExtTable>(manager_);
    table_->Load();
    // Within runs the command by the first id of the range, which is right only while this one
    // command is listed.
    ASSERT_EQ(table_->GetCount(), 1u);
    item_ = browser_.hub.Add("/photos/a.jpg");
  }
  void TearDown() override {
    if (library_) Export<void(void*, void*)>(library_, "TestSetAction")(nullptr, nullptr);
    plugins::Image::SetPlugInManager(nullptr);
  }

  // The plug-in receives the address of the parameter, which is valid because RunCommand calls the
  // command before it returns.
  void Within(Body body) {
    Export<void(int32_t(*)(const CXP_InvocationS*, void*), void*)>(library_, "TestSetAction")(
        RunBody, &body);
    table_->RunCommand(&owner_, {item_}, CMDEXT_START, &browser_);
    // Without this count a command that was not run would go unnoticed, since the expectations
    // inside the body would simply be skipped.
    EXPECT_EQ(Export<int()>(library_, "TestInvocations")(), ++runs_);
  }
  // Releases a block the host handed out the way the plug-in must.
  void Free(void* block) { Export<void(void*)>(library_, "TestHostFree")(block); }
  std::string TakeText(CXP_PropertyS& property) {
    // The length comes from the size field, not from the first zero, so inner and closing zeros
    // take part in the comparison.
    std::string text(property.data, size_t(property.size));
    Free(property.data);
    return text;
  }

  PlugInFolder folder_;
  void* library_ = nullptr;
  plugins::PlugInManager* manager_ = nullptr;
  std::unique_ptr<CCmdExtTable> table_;
  FakeBrowser browser_;
  std::shared_ptr<FakeItem> item_;
  QWidget owner_;
  int runs_ = 0;
};

TEST_F(HostCallbacks, ReadingProperties) {
  item_->caption = "Harbour";
  item_->notes = "";
  // A date whose eight bytes are mostly different shows a swapped order or a cut value; it is
  // compared as raw bytes.
  item_->date = 0x01D9'0000'1234'5678ull;
  item_->keywords = {"sea", "boat"};
  auto unrated = browser_.hub.Add("/photos/b.jpg");
  struct Case {
    const char* path;
    const char* name;
    int32_t rc;
    int32_t type;
    std::string data;
  };
  std::string date(8, '\0');
  const uint64_t stored = item_->date;
  std::memcpy(date.data(), &stored, 8);
  // Sizes count the zeros: Harbour takes 7 + 1 = 8 bytes, and the list takes 4 + 5 and a final
  // zero, 10 in all. Empty notes are a value of one zero byte, while a rating of 0, a date of 0
  // and an empty keyword list count as absent and give -13. Names match in any case.
  const Case cases[] = {
      {"/photos/a.jpg", "description", 0, 1, std::string("Harbour\0", 8)},
      {"/photos/a.jpg", "Notes", 0, 1, std::string("\0", 1)},
      {"/photos/a.jpg", "DATE", 0, 3, date},
      {"/photos/a.jpg", "Keywords", 0, 2, std::string("sea\0boat\0\0", 10)},
      {"/photos/a.jpg", "Rating", -13, 0, ""},
      {"/photos/a.jpg", "Colour", -13, 0, ""},
      {"/photos/b.jpg", "Date", -13, 0, ""},
      {"/photos/b.jpg", "Keywords", -13, 0, ""},
      {"/photos/none.jpg", "Description", -13, 0, ""},
  };
  (void)unrated;
  Within([&](const CXP_InvocationS& inv) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.path) + " " + c.name);
      CXP_PropertyS property{0, c.name, nullptr, 0, 0};
      EXPECT_EQ(inv.callbacks.getFileProperty(c.path, &property), c.rc);
      if (c.rc != 0) {
        // A failed read leaves no block behind, so there is nothing to free.
        EXPECT_EQ(property.data, nullptr);
        continue;
      }
      EXPECT_EQ(property.type, c.type);
      EXPECT_EQ(TakeText(property), c.data);
    }
    // The item callback reads the item record's path.
    item_->rating = 4;
    const CXP_ItemS record{CXP_ITEM_FILE, "/photos/a.jpg", 0, 0, 0};
    CXP_PropertyS rating{0, "Rating", nullptr, 0, 0};
    EXPECT_EQ(inv.callbacks.getItemProperty(&record, &rating), 0);
    EXPECT_EQ(TakeText(rating), std::string("4\0", 2));
  });
}

TEST_F(HostCallbacks, WritingPropertiesChecksTheRecordAgainstItsSize) {
  browser_.hub.metadata.keywords = {"Sea", "Harbour"};
  struct Case {
    const char* name;
    int32_t type;
    std::string data;
    int32_t size;  // -1: the data's own size
    int32_t rc;
  };
  const uint64_t date = 0x01D9'0000'0000'0001ull;
  const std::string dateBytes(reinterpret_cast<const char*>(&date), 8);
  // A text may leave out its closing zero, as Ann does with size 3, but a zero before the last
  // byte is refused: the text a ends at byte 1 while the size says 3. A list must end with an
  // empty text exactly at its size, a date needs 8 bytes and type 3, and a rating is a number
  // written as text, where 3 passes and 6 does not.
  const Case cases[] = {
      {"Description", 1, std::string("Quay\0", 5), -1, 0},
      {"author", 1, "Ann", -1, 0},                          // a text without its zero
      {"Notes", 1, std::string("a\0b", 3), -1, -3},         // the size reaches past the text
      {"Notes", 1, std::string("note\0", 5), 1 << 30, -3},  // forged: far past the data
      {"Notes", 2, std::string("a\0\0", 3), -1, -3},
      {"Notes", 1, "", 0, 0},
      {"Date", 3, dateBytes, -1, 0},
      {"Date", 3, dateBytes, 4, -3},
      {"Date", 1, dateBytes, -1, -3},
      {"Rating", 1, std::string("3\0", 2), -1, 0},
      {"Rating", 1, "6", -1, -3},
      {"Rating", 1, "2x", -1, -3},
      {"Rating", 1, "", -1, -3},
      {"Keywords", 1, std::string("sea\0\0", 5), -1, -3},       // a list needs type 2
      {"Keywords", 2, std::string("sea\0quay", 8), -1, -3},     // no final zero
      {"Keywords", 2, std::string("sea\0\0\0", 6), -1, -3},     // ends before its size
      {"Keywords", 2, std::string("sea\0\0", 5), 1 << 30, -3},  // forged size
      {"Keywords", 2, std::string("SEA\0quay\0sea\0\0", 14), -1, 0},
      {"Colour", 1, "red", -1, -3},
  };
  Within([&](const CXP_InvocationS& inv) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.rc));
      // Cleared for each row, so the count below shows this write alone: one notice on success,
      // none on a refusal.
      browser_.changed.clear();
      // The data in a block of exactly its own size, so a read past it shows under asan.
      std::vector<char> data(c.data.begin(), c.data.end());
      CXP_PropertyS property{0, c.name, data.empty() ? nullptr : data.data(),
                             c.size < 0 ? int32_t(data.size()) : c.size, c.type};
      // An empty row gets a real pointer with size 0, so it tests an empty text and not a null
      // pointer.
      if (data.empty()) {
        static char empty[1] = {0};
        property.data = empty;
      }
      EXPECT_EQ(inv.callbacks.setFileProperty("/photos/a.jpg", &property), c.rc);
      EXPECT_EQ(browser_.changed.size(), c.rc == 0 ? 1u : 0u);
      if (c.rc == 0) {
        EXPECT_EQ(browser_.changed[0], CDirRefTable{item_});
      }
    }
  });
  // The accepted rows alone may show here: the refused notes, ratings and keyword lists must have
  // left no trace.
  EXPECT_EQ(item_->caption, "Quay");
  EXPECT_EQ(item_->author, "Ann");
  EXPECT_EQ(item_->notes, "");
  EXPECT_EQ(item_->date, date);
  EXPECT_EQ(item_->rating, 3);
  // Keywords take the catalog's spelling; a new one joins the catalog's list once.
  EXPECT_EQ(item_->keywords, (std::vector<std::string>{"Sea", "quay"}));
  EXPECT_EQ(browser_.hub.metadata.keywords, (std::vector<std::string>{"Sea", "Harbour", "quay"}));
}

TEST_F(HostCallbacks, WritingNeedsTheItemAndTheMetadataManager) {
  char text[] = "x";
  CXP_PropertyS property{0, "Notes", text, 2, 1};
  Within([&](const CXP_InvocationS& inv) {
    EXPECT_EQ(inv.callbacks.setFileProperty("/photos/none.jpg", &property), -14);
    // The item still exists, so this refusal comes from the missing metadata manager alone.
    browser_.hub.withMetadata = false;
    EXPECT_EQ(inv.callbacks.setFileProperty("/photos/a.jpg", &property), -14);
  });
  EXPECT_TRUE(browser_.changed.empty());
}

// A packed bitmap from the host, copied into a Dib and released as the plug-in must.
imaging::Dib TakeDib(void* block, void (*free)(void*)) {
  imaging::Dib dib;
  const auto* header = static_cast<const PI_BITMAPINFOHEADER*>(block);
  // A packed bitmap is a 40-byte header, a palette and the rows. Up to 8 bits per pixel the
  // palette has 4 bytes for each colour, so 1024 bytes at 8 bits; at 24 bits there is none. The
  // height may be negative for rows stored top down, hence the absolute value.
  const size_t size = 40 +
                      size_t(imaging::DibStride64(header->biWidth, header->biBitCount)) *
                          size_t(std::abs(header->biHeight)) +
                      (header->biBitCount <= 8 ? 4u << header->biBitCount : 0);
  imaging::HGLOBAL global = imaging::GlobalAlloc(0, size);
  std::memcpy(imaging::GlobalLock(global), block, size);
  // Released only after the copy, as the header pointer leads into this block.
  free(block);
  dib.FromGlobal(global);
  return dib;
}

TEST_F(HostCallbacks, DecodingAppliesTheWindowGamma) {
  const std::string path = picora::test::DataPath("plugins/rgb.png").string();
  auto freeBlock = Export<void(void*)>(library_, "TestHostFree");
  Within([&](const CXP_InvocationS& inv) {
    CXP_ImageInfoS info{};
    // The path was not added to the fake catalog, so the callback has to read the file itself.
    ASSERT_EQ(inv.callbacks.fileImageInfo(path.c_str(), &info), 0);
    EXPECT_GT(info.width, 0);
    EXPECT_EQ(info.pageCount, 1);
    EXPECT_EQ(info.bitsPerPixel, 24);
    CXP_PageInfoS page{};
    EXPECT_EQ(inv.callbacks.filePageInfo(path.c_str(), 0, &page), 0);
    EXPECT_EQ(page.width, info.width);
    // Pages count from 0 and this file has one, so page 3 is out of range.
    EXPECT_EQ(inv.callbacks.filePageInfo(path.c_str(), 3, &page), -8);
    EXPECT_EQ(inv.callbacks.fileImageInfo("/photos/none.jpg", &info), -7);

    CXP_DecodeRequestS plain{0, 0, 0, 0, nullptr, nullptr, nullptr};
    ASSERT_EQ(inv.callbacks.decodeFileImage(path.c_str(), &plain), 0);
    imaging::Dib expected = TakeDib(plain.dib, freeBlock);
    ASSERT_FALSE(expected.IsEmpty());
    // The expected picture is the plain decode with the same gamma applied by the bitmap class,
    // which allows a comparison byte for byte.
    expected.ApplyGammaValue(2.2);

    // Switched on after the plain decode, so the window's gamma cannot have touched the expected
    // picture.
    browser_.SetGamma(true, 2.2);
    CXP_DecodeRequestS shown{CXP_DECODE_DISPLAY, 0, 0, 0, nullptr, nullptr, nullptr};
    ASSERT_EQ(inv.callbacks.decodeFileImage(path.c_str(), &shown), 0);
    imaging::Dib decoded = TakeDib(shown.dib, freeBlock);
    // Must hold before the comparison below, which reads this many bytes from both bitmaps.
    ASSERT_EQ(decoded.GetImageSize(), expected.GetImageSize());
    EXPECT_EQ(std::memcmp(decoded.bits, expected.bits, size_t(expected.GetImageSize())), 0);

    // Sizes the bitmap library refuses are refused before any decode.
    for (auto [w, h] : {std::pair{-1, 10}, std::pair{10, -5}, std::pair{1 << 30, 1 << 30}}) {
      CXP_DecodeRequestS request{0, 0, w, h, nullptr, nullptr, nullptr};
      // A negative side is refused, and so is 2^30 by 2^30, whose byte count is far beyond any
      // bitmap. The request's bitmap stays null, so nothing needs freeing.
      EXPECT_EQ(inv.callbacks.decodeFileImage(path.c_str(), &request), -3);
      EXPECT_EQ(request.dib, nullptr);
    }
    CXP_DecodeRequestS missing{0, 2, 0, 0, nullptr, nullptr, nullptr};
    EXPECT_EQ(inv.callbacks.decodeFilePage(path.c_str(), &missing), -8);
    // An item without an image of its own decodes from its path.
    const CXP_ItemS record{CXP_ITEM_FILE, path.c_str(), 0, 0, 0};
    CXP_DecodeRequestS fitted{0, 0, 4, 4, nullptr, nullptr, nullptr};
    ASSERT_EQ(inv.callbacks.decodeItemImage(&record, &fitted), 0);
    const auto* header = static_cast<const PI_BITMAPINFOHEADER*>(fitted.dib);
    EXPECT_LE(header->biWidth, 4);
    freeBlock(fitted.dib);
  });
}

TEST_F(HostCallbacks, Encoders) {
  const fs::path target = picora::test::MakeTempDir("encode") / "out.png";
  Within([&](const CXP_InvocationS& inv) {
    EXPECT_EQ(inv.callbacks.encoderFormats(nullptr, nullptr), -3);
    int32_t count = -1;
    ASSERT_EQ(inv.callbacks.encoderFormats(&count, nullptr), 0);
    // With a single format the check that a capacity of 1 limits the writing would prove nothing.
    ASSERT_GT(count, 1);
    // Only as many entries as the array holds are written.
    std::vector<const IEP_FormatInfoS*> formats(size_t(count) + 1, nullptr);
    // The count works both ways: it goes in as the room in the array and comes back as the number
    // of formats there are, even when fewer were written.
    int32_t capacity = 1;
    ASSERT_EQ(inv.callbacks.encoderFormats(&capacity, formats.data()), 0);
    EXPECT_EQ(capacity, count);
    ASSERT_NE(formats[0], nullptr);
    EXPECT_EQ(formats[1], nullptr);
    capacity = count;
    ASSERT_EQ(inv.callbacks.encoderFormats(&capacity, formats.data()), 0);
    bool png = false;
    for (int32_t i = 0; i < count; ++i)
      png = png || formats[size_t(i)]->formatId == PI_FORMAT_ID('P', 'N', 'G', 0);
    EXPECT_TRUE(png);

    const uint32_t kPng = PI_FORMAT_ID('P', 'N', 'G', 0);
    uint32_t size = 0;
    EXPECT_EQ(inv.callbacks.defaultEncodeParams(PI_FORMAT_ID('N', 'O', 'N', 'E'), &size, nullptr),
              -10);
    // A null parameter block asks for the size alone.
    EXPECT_EQ(inv.callbacks.defaultEncodeParams(kPng, &size, nullptr), 0);

    imaging::Dib dib;
    // Each row has 3 × 3 = 9 bytes of pixels, padded to 12, so the two rows take 24 bytes after
    // the header.
    dib.Create(3, 2, 24);
    std::memset(dib.bits, 0x40, size_t(dib.GetImageSize()));
    imaging::HGLOBAL packed = dib.ToGlobal();
    const size_t bytes = imaging::GlobalSize(packed);
    // The bitmap is copied into a block of its exact size before the global memory is freed, so
    // the size passed to the encoder is the real end of the data.
    std::vector<uint8_t> block(bytes);
    std::memcpy(block.data(), imaging::GlobalLock(packed), bytes);
    imaging::GlobalFree(packed);
    EXPECT_EQ(inv.callbacks.encodeBitmap(kPng, nullptr, target.c_str(), block.data(),
                                         uint32_t(bytes), nullptr, nullptr),
              0);
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(inv.callbacks.encodeBitmap(PI_FORMAT_ID('N', 'O', 'N', 'E'), nullptr, target.c_str(),
                                         block.data(), uint32_t(bytes), nullptr, nullptr),
              -1);
    // A header that claims more rows than the block holds.
    EXPECT_EQ(inv.callbacks.encodeBitmap(kPng, nullptr, target.c_str(), block.data(),
                                         uint32_t(bytes - 4), nullptr, nullptr),
              -3);
    // Twelve bytes cannot hold even the 40-byte header, so the size has to be checked before the
    // header's fields are read.
    EXPECT_EQ(inv.callbacks.encodeBitmap(kPng, nullptr, target.c_str(), block.data(), 12, nullptr,
                                         nullptr),
              -3);
  });
}

// Stands in for the selection dialog: it keeps what the host passed and returns the scripted
// result, where 1 is a choice, 0 a cancel and -1 a dialog that cannot run. The paths are filled in
// whatever the result, so a test can see that the host ignores them after a cancel.
class ScriptedDialogs : public BrowserDialogs {
 public:
  int RunSelectItemsDialog(QWidget* owner, IBrowser* host, const SelectItemsRequest& request,
                           std::vector<std::string>& paths) override {
    seenOwner = owner;
    seenHost = host;
    seenRequest = request;
    paths = answer;
    return result;
  }
  bool RunFiltersDialog(QWidget*, COptions&) override { return false; }
  int result = 1;
  std::vector<std::string> answer;
  QWidget* seenOwner = nullptr;
  IBrowser* seenHost = nullptr;
  SelectItemsRequest seenRequest;
};

TEST_F(HostCallbacks, SelectingItems) {
  ScriptedDialogs dialogs;
  dialogs.answer = {"/photos/x.jpg", "/photos/" + std::string(600, 'y') + ".jpg"};
  Within([&](const CXP_InvocationS& inv) {
    CXP_SelectRequestS request{};  // an older record: its size covers none of the new fields
    request.owner = &owner_;
    request.title = "ignored";
    EXPECT_EQ(inv.callbacks.selectItems(&request), -1);  // no dialog installed
    // The slot holds a plain pointer to a local object, so it is emptied again at the end of the
    // body.
    BrowserDialogsSlot() = &dialogs;
    ASSERT_EQ(inv.callbacks.selectItems(&request), 0);
    EXPECT_EQ(dialogs.seenOwner, &owner_);
    EXPECT_EQ(dialogs.seenHost, &browser_);
    EXPECT_TRUE(dialogs.seenRequest.title.empty());
    EXPECT_FALSE(dialogs.seenRequest.hasFilter);
    // Each path ends with a zero and one more zero closes the list; the second path, 612
    // characters long, must arrive whole.
    const std::string expected = dialogs.answer[0] + '\0' + dialogs.answer[1] + '\0' + '\0';
    EXPECT_EQ(std::string(request.paths, expected.size()), expected);
    Free(request.paths);
    dialogs.result = 0;
    EXPECT_EQ(inv.callbacks.selectItems(&request), -6);
    // The pointer freed above must not survive a cancelled call, or the plug-in might free it
    // again.
    EXPECT_EQ(request.paths, nullptr);
    // A whole record: the title, the initial paths up to their size and the filter.
    const char initial[] = "/photos/x.jpg\0/photos/y.jpg";  // no closing empty text
    CXP_SelectRequestS whole{};
    // The first field states the record's size and so tells the host which of the later fields it
    // may read.
    whole.field0 = sizeof whole;
    whole.owner = &owner_;
    whole.title = "挑選";
    whole.initial = initial;
    // The size is 28: two paths of 13 characters, each with its zero, the last one supplied by the
    // literal. No empty text closes the list, so the size is what ends the reading.
    whole.initialSize = sizeof initial;
    whole.filterFlags = CXP_SELECT_IMAGES_ONLY;
    dialogs.result = 1;
    ASSERT_EQ(inv.callbacks.selectItems(&whole), 0);
    Free(whole.paths);
    EXPECT_EQ(dialogs.seenRequest.title, "挑選");
    EXPECT_EQ(dialogs.seenRequest.initialPaths,
              (std::vector<std::string>{"/photos/x.jpg", "/photos/y.jpg"}));
    EXPECT_TRUE(dialogs.seenRequest.hasFilter);
    EXPECT_EQ(dialogs.seenRequest.filter.flags, uint32_t(CXP_SELECT_IMAGES_ONLY));
    // A size that stops before the filter leaves it unread.
    whole.field0 = uint32_t(offsetof(CXP_SelectRequestS, filterFlags));
    ASSERT_EQ(inv.callbacks.selectItems(&whole), 0);
    Free(whole.paths);
    EXPECT_FALSE(dialogs.seenRequest.hasFilter);
    // The initial paths lie before the cut and are still read.
    EXPECT_EQ(dialogs.seenRequest.initialPaths.size(), 2u);
    dialogs.result = -1;  // installed, but the dialog cannot run
    EXPECT_EQ(inv.callbacks.selectItems(&request), -1);
    EXPECT_EQ(request.paths, nullptr);
    BrowserDialogsSlot() = nullptr;
  });
}

}  // namespace
}  // namespace app::test
