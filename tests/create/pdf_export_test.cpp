// The PDF writer's bytes: the layout of a small document to the byte, the cross-reference
// table against the file itself and qpdf, and writes that cannot finish leaving nothing.
#include "create/pdf/pdf_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>

#include "create/pdf/pdf_image_entry.h"
#include "swf_fixtures.h"
#include "test_env.h"
#include "test_tmpfs.h"

namespace {

namespace fs = std::filesystem;
using namespace create;

// The size is measured at this call, not at the export, and the shrunken-picture row further down
// depends on that gap. A missing file makes fs::file_size throw. Width and height are taken from
// the caller and are not compared with the picture.
PDFImageEntry Entry(const fs::path& jpeg, int width, int height, int colourKind = 0) {
  PDFImageEntry entry;
  entry.colourKind = colourKind;
  entry.width = width;
  entry.height = height;
  entry.byteSize = static_cast<std::int32_t>(fs::file_size(jpeg));
  entry.jpegPath = jpeg.string();
  return entry;
}

// std::tm counts years from 1900 and months from 0, so 2027 and 1 are stored as 127 and 0. The
// result is a moment in the machine's own zone, which lets the expected /CreationDate be plain
// local digits, 20270105090703, whatever zone the test runs in.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm when{};
  when.tm_year = year - 1900;
  when.tm_mon = month - 1;
  when.tm_mday = day;
  when.tm_hour = hour;
  when.tm_min = minute;
  when.tm_sec = second;
  // -1 leaves mktime to work out whether daylight saving applies on that date. The 0 of the zeroed
  // struct would claim standard time and shift summer dates by an hour.
  when.tm_isdst = -1;
  return std::mktime(&when);
}

// Lists a document of one page per entry the way a picture document does: the info, the
// catalog, the page tree, then stream, page and image per picture. Styles of 0 give no
// transition.
struct Page {
  PDFImageEntry entry;
  int style = 0, transitionTime = 0, displayTime = 2;
};

void ListDocument(PDFExport& document, const std::vector<Page>& pages, const std::string& title,
                  std::time_t created) {
  // Objects take their numbers when they are constructed, not when they are added, so the order of
  // the make_unique calls fixes the numbering: info 1, catalog 2, page tree 3, then content, page
  // and image as 4, 5, 6 for the first picture and 7, 8, 9 for the second.
  auto info = std::make_unique<PDFInfo>();
  info->creator = "Picora";
  info->title = title;
  info->created = created;
  auto catalog = std::make_unique<PDFCatalog>();
  auto tree = std::make_unique<PDFPages>();
  catalog->pages = tree.get();
  // Taken before the move below empties `tree`. The document then owns the page tree, and the loop
  // goes on adding kids to it through this pointer.
  PDFPages* kids = tree.get();
  document.SetInfo(std::move(info));
  document.SetRoot(std::move(catalog));
  document.AddObject(std::move(tree));
  for (const Page& page : pages) {
    auto content = std::make_unique<PDFContentStream>();
    auto pdfPage = std::make_unique<PDFPage>(kids->Reference(), content.get());
    auto image = std::make_unique<PDFImage>(page.entry);
    pdfPage->SetImage(*image);
    pdfPage->SetTransition(page.style, page.transitionTime, page.displayTime);
    // The page is linked to its parent, content and image while the local pointers still hold the
    // objects; the moves that follow leave them null.
    kids->AddKid(pdfPage->Reference());
    document.AddObject(std::move(content));
    document.AddObject(std::move(pdfPage));
    document.AddObject(std::move(image));
  }
}

// Fixed pictures, sizes and date make the output repeatable, so the whole file can be compared.
// Colour kind 0 comes out as /DeviceRGB and 1 as /DeviceGray, style 5 as Dissolve and 4 as Wipe,
// and a display time of -1 drops the /Dur line. The title's parentheses and backslash must come
// out escaped.
TEST(PDFWriter, ATwoPageDocumentHasTheExpectedBytes) {
  const fs::path red = picora::test::DataPath("create/red_16x12.jpg");
  const fs::path blue = picora::test::DataPath("create/blue_8x8.jpg");
  PDFExport document;
  ListDocument(document, {{Entry(red, 16, 12), 5, 2, 3}, {Entry(blue, 8, 8, 1), 4, 2, -1}},
               "Trip (2) \\ back", LocalTime(2027, 1, 5, 9, 7, 3));
  const fs::path path = picora::test::MakeTempDir("golden") / "two.pdf";
  ASSERT_TRUE(document.Export(path.string())) << document.Error();

  // The first content stream has lines of 3, 19, 13 and 3 bytes, 38 in all, and /Length is 36
  // because the line end before endstream is not counted. The second has one-digit sizes and comes
  // to 34. /Image60 belongs to object 6 0 and /Image90 to 9 0, so renumbering changes the names as
  // well. 291 and 286 are the lengths of the two JPEG files; another picture needs new lengths and
  // offsets here.
  const std::string expected =
      "%PDF-1.4\r\n%\x82\x96\x99\xA1\x8E\x9A\r\n\r\n"
      "1 0 obj\r\n<<\r\n/Creator (Picora)\r\n/Producer ()\r\n/Title (Trip \\(2\\) \\\\ back)\r\n"
      "/Author  ()\r\n/Subject ()\r\n/Keywords ()\r\n/CreationDate (D:20270105090703)\r\n"
      ">>\r\nendobj\r\n\r\n"
      "2 0 obj\r\n<<\r\n/Type /Catalog\r\n/Pages 3 0 R\r\n/PageLayout /SinglePage\r\n>>\r\n"
      "endobj\r\n\r\n"
      "3 0 obj\r\n<<\r\n/Type /Pages\r\n/Count 2\r\n/Kids [5 0 R 8 0 R ]\r\n"
      "/Resources <</ProcSet [/PDF /ImageC]>>\r\n>>\r\nendobj\r\n\r\n"
      "4 0 obj\r\n<<\r\n/Length 36\r\n>>\r\nstream\r\nq\r\n16 0  0 12 0 0 cm\r\n"
      "/Image60 Do\r\nQ\r\nendstream\r\nendobj\r\n\r\n"
      "5 0 obj\r\n<<\r\n/Type /Page\r\n/Parent 3 0 R\r\n/Contents 4 0 R\r\n"
      "/MediaBox [0 0 16 12]\r\n/Resources <</ProcSet [/PDF /ImageC] /XObject <</Image60 6 0 "
      "R>>>>\r\n/Trans <</Type /Trans /S /Dissolve /D 2 /Dm /H /Di 0>>\r\n/Dur 3\r\n>>\r\n"
      "endobj\r\n\r\n"
      "6 0 obj\r\n<<\r\n/Type /XObject\r\n/Subtype /Image\r\n/Name /Image60\r\n/Width 16\r\n"
      "/Height 12\r\n/BitsPerComponent 8\r\n/ColorSpace /DeviceRGB\r\n/Filter [/DCTDecode]\r\n"
      "/Length 291\r\n>>\r\nstream\r\n" +
      swf_test::ReadBytes(red) +
      "\r\nendstream\r\nendobj\r\n\r\n"
      "7 0 obj\r\n<<\r\n/Length 34\r\n>>\r\nstream\r\nq\r\n8 0  0 8 0 0 cm\r\n"
      "/Image90 Do\r\nQ\r\nendstream\r\nendobj\r\n\r\n"
      "8 0 obj\r\n<<\r\n/Type /Page\r\n/Parent 3 0 R\r\n/Contents 7 0 R\r\n"
      "/MediaBox [0 0 8 8]\r\n/Resources <</ProcSet [/PDF /ImageC] /XObject <</Image90 9 0 "
      "R>>>>\r\n/Trans <</Type /Trans /S /Wipe /D 2 /Dm /H /Di 0>>\r\n>>\r\nendobj\r\n\r\n"
      "9 0 obj\r\n<<\r\n/Type /XObject\r\n/Subtype /Image\r\n/Name /Image90\r\n/Width 8\r\n"
      "/Height 8\r\n/BitsPerComponent 8\r\n/ColorSpace /DeviceGray\r\n/Filter [/DCTDecode]\r\n"
      "/Length 286\r\n>>\r\nstream\r\n" +
      swf_test::ReadBytes(blue) +
      "\r\nendstream\r\nendobj\r\n\r\n"
      "xref\r\n0 10\r\n0000000000 65535 f\r\n"
      "0000000021 00000 n\r\n0000000184 00000 n\r\n0000000266 00000 n\r\n"
      "0000000379 00000 n\r\n0000000475 00000 n\r\n0000000702 00000 n\r\n"
      "0000001193 00000 n\r\n0000001287 00000 n\r\n0000001500 00000 n\r\n"
      "trailer\r\n<</Size 10 /Info 1 0 R /Root 2 0 R>>\r\nstartxref\r\n1985\r\n%%EOF\r\n";
  // Offsets count from the first byte: the header takes 10 + 9 + 2 = 21 bytes, so object 1 starts
  // at 21. Object 9 starts at 1500 and takes 485 bytes, 286 of them the picture, which puts the
  // table at 1985, the startxref value. /Size 10 is nine objects plus the free entry 0. A byte
  // added to one object moves the later offsets and startxref by one.
  EXPECT_EQ(swf_test::ReadBytes(path), expected);
}

// The offsets of the cross-reference table, read from the file itself.
struct Xref {
  std::vector<long long> offsets;  // by object number from 1
  // -1 stands for a number that was not found, so a missing part fails the caller's comparison.
  long long declaredCount = -1, size = -1, startxref = -1;
};

std::string ObjLine(std::size_t number) {
  return std::to_string(number) + " 0 obj\r\n";
}

Xref ReadXref(const std::string& bytes) {
  Xref xref;
  // The leading line end keeps "startxref" from matching, and searching from the back passes over
  // picture data. Adding 2 then steps over that line end to the "x", the position startxref has to
  // name.
  auto at = bytes.rfind("\r\nxref\r\n");
  if (at == std::string::npos) return xref;
  at += 2;
  std::smatch match;
  // The searches run on the tail alone, so picture bytes cannot match. It is a named string
  // because the match results hold iterators into it.
  const std::string tail = bytes.substr(at);
  if (std::regex_search(tail, match, std::regex("^xref\r\n0 (\\d+)\r\n")))
    xref.declaredCount = std::stoll(match[1]);
  // Matches the entries in use only. Entry 0 ends in "65535 f" and is passed over, so offsets[0]
  // belongs to object 1.
  const std::regex entry("(\\d{10}) 00000 n\r\n");
  for (auto it = std::sregex_iterator(tail.begin(), tail.end(), entry);
       it != std::sregex_iterator(); ++it)
    xref.offsets.push_back(std::stoll((*it)[1]));
  if (std::regex_search(tail, match, std::regex("/Size (\\d+) "))) xref.size = std::stoll(match[1]);
  if (std::regex_search(tail, match, std::regex("startxref\r\n(\\d+)\r\n")))
    xref.startxref = std::stoll(match[1]);
  // A mismatch is recorded against the calling test, which carries on with the values read.
  EXPECT_EQ(static_cast<long long>(at), xref.startxref);
  return xref;
}

TEST(PDFWriter, EveryOffsetPointsAtItsObjectAndQpdfFindsNothingWrong) {
  const fs::path red = picora::test::DataPath("create/red_16x12.jpg");
  const fs::path green = picora::test::DataPath("create/green_12x8.jpg");
  struct Row {
    const char* what;
    std::vector<Page> pages;
  };
  // The sizes left out of a Page take its defaults, so the single picture and the last of the
  // three have style 0 and no transition.
  const Row rows[] = {
      {"one picture", {{Entry(red, 16, 12)}}},
      {"three pictures with transitions",
       {{Entry(red, 16, 12), 1, 1, 5}, {Entry(green, 12, 8), 7, 3, 0}, {Entry(red, 16, 12)}}},
  };
  const fs::path folder = picora::test::MakeTempDir("xref");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Each document numbers from 1, however many came before it.
    for (int round = 0; round < 2; ++round) {
      PDFExport document;
      ListDocument(document, row.pages, "(unbalanced", std::time(nullptr));
      // The path is the same for each row and round, so the later exports also have to replace an
      // existing document.
      const fs::path path = folder / "out.pdf";
      ASSERT_TRUE(document.Export(path.string())) << document.Error();
      const std::string bytes = swf_test::ReadBytes(path);
      const Xref xref = ReadXref(bytes);
      // Info, catalog and page tree, then three objects per picture: 6 for one picture and 12 for
      // three. The table declares one more, 7 or 13, for the free entry 0.
      const long long objects = 3 + 3 * static_cast<long long>(row.pages.size());
      EXPECT_EQ(xref.declaredCount, objects + 1);
      EXPECT_EQ(xref.size, objects + 1);
      // Fatal, because the lines below index the vector.
      ASSERT_EQ(static_cast<long long>(xref.offsets.size()), objects);
      EXPECT_EQ(xref.offsets[0], 21);
      for (std::size_t n = 0; n < xref.offsets.size(); ++n)
        EXPECT_EQ(bytes.compare(xref.offsets[n], ObjLine(n + 1).size(), ObjLine(n + 1)), 0)
            << "object " << n + 1;
      // An outside reader judges the file as a whole; the loop above looks only at where the
      // objects start.
      const std::string check =
          swf_test::CommandOutput({"/usr/bin/env", "qpdf", "--check", path.string()});
      EXPECT_NE(check.find("No syntax or stream encoding errors found"), std::string::npos)
          << check;
      const std::string info = swf_test::CommandOutput({"/usr/bin/env", "pdfinfo", path.string()});
      // The title's lone parenthesis would unbalance the PDF string if it were written unescaped,
      // so reading it back through pdfinfo checks the escaping too.
      EXPECT_NE(info.find("Title:           (unbalanced"), std::string::npos) << info;
      EXPECT_NE(info.find("Pages:           " + std::to_string(row.pages.size())),
                std::string::npos)
          << info;
    }
  }
}

// A table filled in listing order would give entry 2 the offset of object 4, and the loop below
// would then find "4 0 obj" where it looks for "2 0 obj".
TEST(PDFWriter, ObjectsListedOutOfOrderAreIndexedByNumber) {
  const fs::path red = picora::test::DataPath("create/red_16x12.jpg");
  PDFExport document;
  // Created 1..6, listed 1, 4, 5, 2, 3, 6 as a slide show lists its scripts.
  auto info = std::make_unique<PDFInfo>();
  auto second = std::make_unique<PDFContentStream>();
  auto third = std::make_unique<PDFContentStream>();
  auto catalog = std::make_unique<PDFCatalog>();
  auto tree = std::make_unique<PDFPages>();
  catalog->pages = tree.get();
  auto image = std::make_unique<PDFImage>(Entry(red, 16, 12));
  document.SetInfo(std::move(info));
  document.SetRoot(std::move(catalog));
  document.AddObject(std::move(tree));
  document.AddObject(std::move(second));
  document.AddObject(std::move(third));
  document.AddObject(std::move(image));
  // A null object is ignored: the export still succeeds and the table still has six entries.
  document.AddObject(nullptr);
  const fs::path path = picora::test::MakeTempDir("order") / "out.pdf";
  ASSERT_TRUE(document.Export(path.string())) << document.Error();
  const std::string bytes = swf_test::ReadBytes(path);
  const Xref xref = ReadXref(bytes);
  ASSERT_EQ(xref.offsets.size(), 6u);
  for (std::size_t n = 0; n < 6; ++n)
    EXPECT_EQ(bytes.compare(xref.offsets[n], ObjLine(n + 1).size(), ObjLine(n + 1)), 0)
        << "object " << n + 1;
  // Confirms that the file really holds the objects out of number order; otherwise the loop above
  // would prove nothing about the sorting.
  EXPECT_LT(xref.offsets[3], xref.offsets[1]) << "object 4 stands before object 2";
}

// Every path below `folder`, hidden ones included, in order.
std::vector<std::string> Tree(const fs::path& folder) {
  std::vector<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    entries.push_back(fs::relative(entry.path(), folder).string());
  // Directory iteration has no fixed order, so two listings can be compared only once sorted.
  std::sort(entries.begin(), entries.end());
  return entries;
}

TEST(PDFWriter, AWriteThatCannotFinishFailsAndLeavesNoFile) {
  struct Row {
    const char* what;
    // Makes the failure; answers the output path. `picture` is a copy of the test's own.
    std::function<fs::path(const fs::path& folder, const fs::path& picture)> prepare;
    const char* mount = nullptr;  // options of a tmpfs at folder/"fs"
  };
  const Row rows[] = {
      {"the output folder is missing",
       [](const fs::path& folder, const fs::path&) { return folder / "missing" / "out.pdf"; }},
      {"the output name is a folder",
       [](const fs::path& folder, const fs::path&) {
         fs::create_directory(folder / "out.pdf");
         return folder / "out.pdf";
       }},
      {"a picture went missing",
       [](const fs::path& folder, const fs::path& picture) {
         fs::remove(picture);
         return folder / "out.pdf";
       }},
      {"a picture shrank after it was measured",
       [](const fs::path& folder, const fs::path& picture) {
         fs::resize_file(picture, fs::file_size(picture) / 2);
         return folder / "out.pdf";
       }},
      {"the disk is full",
       [](const fs::path& folder, const fs::path&) { return folder / "fs" / "out.pdf"; },
       "size=64k"},
  };
  // Larger than the full disk.
  const auto big = swf_test::MakeJpeg(1000, 1000, "plasma:fractal");
  ASSERT_TRUE(big.IsValid());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const fs::path folder = picora::test::MakeTempDir("failure");
    // Declared before the document, so it is destroyed after it at the end of the pass.
    std::unique_ptr<create_test::TestTmpfs> tmpfs;
    if (row.mount) {
      tmpfs = std::make_unique<create_test::TestTmpfs>(folder / "fs", row.mount);
      if (!tmpfs->Mounted()) {
        std::printf("[ SKIPPED  ] %s: no tmpfs can be mounted here: %s\n", row.what,
                    tmpfs->Error().c_str());
        // Only this row is given up; the other failures need no mount.
        continue;
      }
    }
    // The picture lives outside `folder`, so removing or shrinking it does not show in the
    // listings compared below.
    const fs::path pictures = picora::test::MakeTempDir("pictures");
    fs::copy_file(big.path, pictures / "big.jpg");
    PDFExport document;
    ListDocument(document, {{Entry(pictures / "big.jpg", 1000, 1000)}}, "t", std::time(nullptr));
    // Runs after ListDocument has measured the picture, since the missing and shrunken rows need
    // an entry that no longer fits its file. The listing is taken after it, so a folder it creates
    // counts as already there.
    const fs::path output = row.prepare(folder, pictures / "big.jpg");
    const auto before = Tree(folder);
    EXPECT_FALSE(document.Export(output.string()));
    EXPECT_FALSE(document.Error().empty());
    std::error_code error;
    // In the row whose output name is a folder, that folder must remain; the listing below covers
    // it. The error_code overloads keep a missing parent from throwing.
    if (!fs::is_directory(output, error)) {
      EXPECT_FALSE(fs::exists(output, error));
    }
    EXPECT_EQ(Tree(folder), before) << "no temporary left";
    // The failed attempt's objects are gone: the next document starts at object 1.
    PDFInfo next;
    EXPECT_EQ(next.Number(), 1);
    // `next` itself took number 1 from the counter all objects share, so it is put back for the
    // next row's document.
    PDFObject::ResetCounter();
  }
}

}  // namespace
