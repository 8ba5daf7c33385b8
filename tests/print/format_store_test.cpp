// The print formats in the settings store: what a fresh user gets, what a save writes (a
// dump of the store), lengths that no longer drift on each save, and stored values that are
// bad in every way a store can be bad falling back to the defaults.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "foundation/registry/reg_key.h"
#include "platform/registry.h"
#include "print/print_format_store.h"
#include "print/print_formats.h"

namespace {

using namespace print;

// Counts the keys handed out in this process; FreshKey raises it before use, so the first key ends
// in Print1\PrintOptions.
int keyCounter = 0;

// A print options key of its own for each test.
std::string FreshKey() {
  // This is the parent key. Each record lives in a subkey, so the helpers below need `key +
  // kFullPageKey` or `key + kContactSheetKey`, while the load and save functions take the parent.
  return "Software\\PicoraTest\\Print" + std::to_string(++keyCounter) + "\\PrintOptions";
}

// PutText, PutDword and PutBytes write straight to the store, past the save functions, so a test
// can plant values that a save would not produce.
void PutText(const std::string& key, const char* name, const std::string& text) {
  foundation::RegKey k;
  k.Open(platform::HKEY_CURRENT_USER, key.c_str());
  k.SetString(name, text);
}
void PutDword(const std::string& key, const char* name, DWORD value) {
  foundation::RegKey k;
  k.Open(platform::HKEY_CURRENT_USER, key.c_str());
  k.SetDWORD(name, value);
}
void PutBytes(const std::string& key, const char* name, std::vector<BYTE> bytes) {
  foundation::RegKey k;
  k.Open(platform::HKEY_CURRENT_USER, key.c_str());
  // The length is exactly that of the vector, which lets a case store a record one byte too short
  // or too long.
  k.SetBinary(name, bytes.data(), static_cast<DWORD>(bytes.size()));
}

// Every value of a key, one line each, in name order: texts as they stand, numbers in
// decimal, binaries by length.
std::string Dump(const std::string& key) {
  foundation::RegKey k;
  k.OpenRead(platform::HKEY_CURRENT_USER, key.c_str());
  foundation::Table<std::string> names;
  names.ownsItems = 1;  // the names are new strings the table must delete
  k.GetValueNames(names);
  // The map sorts by character code, so names with a capital come before those with a small
  // letter: MarginTop stands ahead of bCaptionNumLines. The expected dump relies on this order.
  std::map<std::string, std::string> lines;
  for (int i = 0; i < names.GetCount(); ++i) {
    const std::string& name = *names.GetAt(i);
    DWORD type = 0, size = 0;
    // Called without a buffer, to learn the type that decides how the value is printed.
    k.QueryValue(name.c_str(), &type, nullptr, &size);
    DWORD stored = 0;
    std::unique_ptr<BYTE[]> data = k.GetData(name.c_str(), &stored);
    std::string value;
    // Numbers are printed as signed, so an nFilter of -1 reads as -1 and not as 4294967295. A
    // binary shows its length only: a dump does not notice a wrong colour or font inside the right
    // number of bytes.
    if (type == platform::REG_SZ)
      value = "\"" + std::string(reinterpret_cast<const char*>(data.get())) + "\"";
    else if (type == platform::REG_DWORD)
      value = std::to_string(static_cast<LONG>(k.GetDWORD(name.c_str(), 0)));
    else
      value = "binary " + std::to_string(stored);
    lines[name] = value;
  }
  std::string out;
  for (const auto& [name, value] : lines) out += name + "=" + value + "\n";
  return out;
}

TEST(PrintFormatStore, AFreshUserGetsTheDefaultsOfBothRecords) {
  const std::string key = FreshKey();
  FullPageFormat full;
  LoadFullPageFormat(key, full);
  EXPECT_EQ(full.MarginLeft, 1.0f);
  EXPECT_EQ(full.nSize, kSizeFitToPage);
  // -1 means that no list position was stored. The format page then checks fit to page, which is
  // position 5 of its list.
  EXPECT_EQ(full.iLastUsedFormat, -1);
  EXPECT_FLOAT_EQ(full.xThumbSpacing, 0.1f);
  EXPECT_FLOAT_EQ(full.gamma, 1.2f);
  EXPECT_EQ(full.fGamma, 0);
  EXPECT_EQ(full.fntCaption.lfHeight, 12);
  // The default unit follows the locale of the machine, so the test asks the same function instead
  // of expecting a fixed unit.
  EXPECT_EQ(full.iMeasurementUnit, LocaleIsMetric() ? 1 : 0);
  EXPECT_FALSE(full.hasLastDevMode);

  ContactSheetFormat sheet;
  LoadContactSheetFormat(key, false, nullptr, sheet);
  EXPECT_EQ(sheet.iThumbColumns, 5);
  EXPECT_EQ(sheet.iThumbRows, 5);
  EXPECT_FLOAT_EQ(sheet.xThumbSpacing, 0.5f);
  EXPECT_FLOAT_EQ(sheet.xFrameThickness, 0.25f);
  // The same number stands in the dump of the next test in decimal, as 5262658.
  EXPECT_EQ(sheet.dwFormatID, 0x00504D42u);
  EXPECT_EQ(sheet.siOutputPage, (SIZE{1000, 1000}));
  EXPECT_EQ(sheet.clrFrame, RGB(215, 215, 255));

  // Written to a file, the same lengths are pixels.
  ContactSheetFormat file;
  // The second argument selects the to-a-file layout. Nothing is stored under this key, so both
  // loads show pure defaults: a spacing of 0.5 inches in one, 30 pixels in the other.
  LoadContactSheetFormat(key, true, nullptr, file);
  EXPECT_EQ(file.MarginLeft, 0.0f);
  EXPECT_EQ(file.xThumbSpacing, 30.0f);
  EXPECT_EQ(file.xFrameThickness, 1.0f);
}

TEST(PrintFormatStore, ASavedContactSheetWritesEveryValueAndReadsBackTheSame) {
  const std::string key = FreshKey();
  ContactSheetFormat sheet;
  // Most of the values set here differ from the defaults, so reading them back shows that they
  // came from the store.
  sheet.iMeasurementUnit = 1;
  sheet.iThumbColumns = 4;
  sheet.iThumbRows = 5;
  sheet.fUseFrame = 1;
  sheet.fUseDropShadow = 1;
  sheet.xThumbSpacing = 0.3937f;
  sheet.strHdrText = "<PageNumber> / <NumPages>";
  sheet.hasLastDevMode = true;
  sheet.LastDevMode = {"pdf", 9, 1, 0, 300, 7};
  SaveContactSheetFormat(key, false, sheet);
  // The save changes the caller's record too: the 7 copies set above are 1 afterwards, in `sheet`
  // as well as in the stored bytes.
  EXPECT_EQ(sheet.LastDevMode.copies, 1) << "the copy count stays with the dialog";

  // The whole key is compared, so a value that is added, dropped or renamed fails here. Lengths
  // are texts with four decimals and stay in inches even though the unit chosen is millimetres.
  EXPECT_EQ(Dump(key + kContactSheetKey),
            "CaptionNumLines=1\n"
            "FooterNumLines=1\n"
            "HeaderNumLines=1\n"
            "LastDevMode=binary 35\n"
            "LastPrinter=\"\"\n"
            "MarginBottom=\"1.0000\"\n"
            "MarginLeft=\"1.0000\"\n"
            "MarginRight=\"1.0000\"\n"
            "MarginTop=\"1.0000\"\n"
            "bCaptionNumLines=0\n"
            "bFooterNumLines=0\n"
            "bHeaderNumLines=0\n"
            "bUseExifPrinting=0\n"
            "capAlign=1\n"
            "clrBKGND=binary 4\n"
            "clrCaption=binary 4\n"
            "clrColorMatte=binary 4\n"
            "clrDropShadow=binary 4\n"
            "clrEdgeFade=binary 4\n"
            "clrFooter=binary 4\n"
            "clrFrame=binary 4\n"
            "clrHeader=binary 4\n"
            "dwFormatID=5262658\n"
            "fGamma=0\n"
            "fImageMap=0\n"
            "fInches=1\n"
            "fMaintainAspect=1\n"
            "fUseBevelEdges=0\n"
            "fUseBkgndSolidColor=1\n"
            "fUseCaption=0\n"
            "fUseColorEdgeFrame=0\n"
            "fUseColorMatte=0\n"
            "fUseDropShadow=1\n"
            "fUseFooter=0\n"
            "fUseFrame=1\n"
            "fUseFrameSolidColor=1\n"
            "fUseHeader=0\n"
            "fntCaption=binary 60\n"
            "fntFooter=binary 60\n"
            "fntHeader=binary 60\n"
            "ftrAlign=1\n"
            "gamma=\"1.2000\"\n"
            "hdrAlign=1\n"
            "iMaxColumns=50\n"
            "iMaxRows=50\n"
            "iMeasurementUnit=1\n"
            "iThumbColumns=4\n"
            "iThumbRows=5\n"
            "nFilter=-1\n"
            "nPosition=1\n"
            "nSize=6\n"
            "netDPI=0\n"
            "siOutputPage=binary 8\n"
            "siThumbFrame=binary 8\n"
            "siThumbnail=binary 8\n"
            "strCaptionText=\"\"\n"
            "strFtrText=\"\"\n"
            "strHdrText=\"<PageNumber> / <NumPages>\"\n"
            "xFrameThickness=\"0.2500\"\n"
            "xSize=\"6.0000\"\n"
            "xThumbSpacing=\"0.3937\"\n"
            "yFrameThickness=\"0.2500\"\n"
            "ySize=\"6.0000\"\n"
            "yThumbSpacing=\"0.5000\"\n");

  // A new record, so what the save left in `sheet` cannot hide a value that was not read.
  ContactSheetFormat back;
  LoadContactSheetFormat(key, false, nullptr, back);
  EXPECT_EQ(back.iThumbColumns, 4);
  EXPECT_EQ(back.iThumbRows, 5);
  EXPECT_EQ(back.fUseFrame, 1);
  EXPECT_EQ(back.fUseDropShadow, 1);
  EXPECT_EQ(back.iMeasurementUnit, 1);
  EXPECT_EQ(back.strHdrText, sheet.strHdrText);
  ASSERT_TRUE(back.hasLastDevMode);
  EXPECT_EQ(back.LastDevMode, (PrinterSettings{"pdf", 9, 1, 0, 300, 1}));
}

// 10 mm is 0.393701 inches. Four decimals keep 0.3937, which is 9.99998 mm and shows as 10.00; two
// decimals would keep 0.39, which shows as 9.91.
TEST(PrintFormatStore, ATenMillimetreMarginSavedTenTimesStaysTenMillimetres) {
  const std::string key = FreshKey();
  FullPageFormat format;
  format.MarginLeft = static_cast<float>(10.0 / 25.4);
  for (int save = 0; save < 10; ++save) {
    SaveFullPageFormat(key, format);
    // Back to the defaults before each load, so the margin has to come from the store. If it were
    // not read, the default of 1 inch would show as 25.40.
    format = FullPageFormat();
    LoadFullPageFormat(key, format);
  }
  char shown[16];
  std::snprintf(shown, sizeof shown, "%.2f", format.MarginLeft * 25.4);
  EXPECT_STREQ(shown, "10.00");
  // A margin stored by an older save (two decimals) still reads.
  PutText(key + kFullPageKey, "MarginTop", "0.39");
  LoadFullPageFormat(key, format);
  EXPECT_FLOAT_EQ(format.MarginTop, 0.39f);
}

TEST(PrintFormatStore, CustomSizesAreReadAsHeightAndWidthAndWrittenWithSixDecimals) {
  // A bad entry is dropped by itself and the good one beside it stays. Dropped here are a size
  // with a zero side, a word where two numbers belong, and the empty entry after the last bar.
  const std::vector<PrintSize> read = ParseCustomFormats("4.000000 0.000000|7.5 9|lonely|");
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0], (PrintSize{7.5f, 9.0f}));
  // Bars stand only between entries, with none at the end, and an empty list gives an empty text.
  EXPECT_EQ(FormatCustomFormats({{4, 6}, {5.5f, 8.5f}}), "4.000000 6.000000|5.500000 8.500000");
  EXPECT_EQ(FormatCustomFormats({}), "");
}

// ---- stored values that must not be believed

struct BadValue {
  // Printed when the case fails, as the checking line is the same for all of them.
  const char* what;
  // Gets the parent key and adds the subkey of the record it spoils.
  std::function<void(const std::string& key)> store;
  // Gets both records, since a case may spoil either, and looks only at the fields the case is
  // about.
  std::function<bool(const FullPageFormat&, const ContactSheetFormat&)> isDefault;
};

TEST(PrintFormatStore, BadStoredValuesGiveTheDefaults) {
  // One of the checks below holds this by reference, so it has to outlive the table.
  const FullPageFormat fullDefaults;
  // Each kind of value is tried at its own edges. NaN is false in every ordered comparison, so a
  // range check that only asks "too small or too large" would let it pass; 1e39 is beyond the
  // largest float, about 3.4e38.
  const BadValue cases[] = {
      {"margin NaN", [](auto& k) { PutText(k + kFullPageKey, "MarginLeft", "nan"); },
       [](auto& f, auto&) { return f.MarginLeft == 1.0f; }},
      {"margin infinite", [](auto& k) { PutText(k + kFullPageKey, "MarginRight", "inf"); },
       [](auto& f, auto&) { return f.MarginRight == 1.0f; }},
      {"margin negative", [](auto& k) { PutText(k + kFullPageKey, "MarginTop", "-2.5"); },
       [](auto& f, auto&) { return f.MarginTop == 1.0f; }},
      {"margin above 100 in", [](auto& k) { PutText(k + kFullPageKey, "MarginBottom", "100.5"); },
       [](auto& f, auto&) { return f.MarginBottom == 1.0f; }},
      {"margin not a number", [](auto& k) { PutText(k + kFullPageKey, "MarginLeft", "wide"); },
       [](auto& f, auto&) { return f.MarginLeft == 1.0f; }},
      {"spacing 1e39", [](auto& k) { PutText(k + kContactSheetKey, "xThumbSpacing", "1e39"); },
       [](auto&, auto& c) { return c.xThumbSpacing == 0.5f; }},
      {"gamma zero", [](auto& k) { PutText(k + kFullPageKey, "gamma", "0"); },
       [](auto& f, auto&) { return f.gamma == 1.2f; }},
      {"netDPI 720", [](auto& k) { PutDword(k + kFullPageKey, "netDPI", 720); },
       [](auto& f, auto&) { return f.netDPI == 0; }},
      {"nFilter 9", [](auto& k) { PutDword(k + kContactSheetKey, "nFilter", 9); },
       [](auto&, auto& c) { return c.nFilter == -1; }},
      {"unit 7", [](auto& k) { PutDword(k + kFullPageKey, "iMeasurementUnit", 7); },
       [](auto& f, auto&) { return f.iMeasurementUnit == (LocaleIsMetric() ? 1 : 0); }},
      {"columns 0", [](auto& k) { PutDword(k + kContactSheetKey, "iThumbColumns", 0); },
       [](auto&, auto& c) { return c.iThumbColumns == 5; }},
      {"rows above the maximum",
       [](auto& k) {
         // The maximum of 8 is valid and is kept; only the 9 rows falls back. Under the default
         // maximum of 50, 9 rows would be accepted, so the case needs both values.
         PutDword(k + kContactSheetKey, "iMaxRows", 8);
         PutDword(k + kContactSheetKey, "iThumbRows", 9);
       },
       [](auto&, auto& c) { return c.iThumbRows == 5 && c.iMaxRows == 8; }},
      {"columns 40000", [](auto& k) { PutDword(k + kContactSheetKey, "iThumbColumns", 40000); },
       [](auto&, auto& c) { return c.iThumbColumns == 5; }},
      {"maximum columns 0", [](auto& k) { PutDword(k + kContactSheetKey, "iMaxColumns", 0); },
       [](auto&, auto& c) { return c.iMaxColumns == ContactSheetFormat::kMaxGrid; }},
      {"font of 59 bytes",
       [](auto& k) { PutBytes(k + kFullPageKey, "fntHeader", std::vector<BYTE>(59, 0x41)); },
       [&](auto& f, auto&) {
         // A stored font has 60 bytes, so 59 must be refused as a whole. Had the bytes been taken,
         // the height would be 0x41414141 and the face name a run of "A".
         return ui::GetFaceName(f.fntHeader) == ui::GetFaceName(fullDefaults.fntHeader) &&
                f.fntHeader.lfHeight == 12;
       }},
      {"font of 61 bytes",
       [](auto& k) { PutBytes(k + kFullPageKey, "fntCaption", std::vector<BYTE>(61, 0x41)); },
       [](auto& f, auto&) { return f.fntCaption.lfHeight == 12; }},
      {"colour of 3 bytes",
       [](auto& k) {
         // A colour takes four bytes; three are not filled up with a zero.
         PutBytes(k + kContactSheetKey, "clrFrame", {1, 2, 3});
       },
       [](auto&, auto& c) { return c.clrFrame == RGB(215, 215, 255); }},
      {"colour of 5 bytes",
       [](auto& k) {
         // Too long is refused as well: using the first four of the five bytes would give a colour
         // other than the default 0.
         PutBytes(k + kFullPageKey, "clrHeader", {9, 9, 9, 9, 9});
       },
       [](auto& f, auto&) { return f.clrHeader == 0; }},
      {"size of 7 bytes",
       [](auto& k) { PutBytes(k + kContactSheetKey, "siOutputPage", std::vector<BYTE>(7, 1)); },
       [](auto&, auto& c) {
         return c.siOutputPage == (SIZE{1000, 1000});
       }},
      {"output page 0 x 5000",
       [](auto& k) {
         // The right length this time, eight bytes with the low byte first: width 0, and height
         // 0x1388 = 5000. The good height is not kept beside the bad width; the pair falls back
         // together.
         PutBytes(k + kContactSheetKey, "siOutputPage", {0, 0, 0, 0, 0x88, 0x13, 0, 0});
       },
       [](auto&, auto& c) {
         return c.siOutputPage == (SIZE{1000, 1000});
       }},
      {"printer settings cut short",
       [](auto& k) {
         // Starts like the bytes of the next case but ends after six of them, in the middle of a
         // number.
         PutBytes(k + kFullPageKey, "LastDevMode", {'P', 'R', 'S', 'T', 1, 0});
       },
       [](auto& f, auto&) { return !f.hasLastDevMode; }},
      {"printer name longer than the bytes",
       [](auto& k) {
         // The length of the name reads as 0x7FFFFFFF, or 2147483647, with a single byte behind
         // it. Adding an offset to that in a 32-bit int would overflow, so the length has to be
         // compared with the bytes left.
         PutBytes(k + kFullPageKey, "LastDevMode",
                  {'P', 'R', 'S', 'T', 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 'x'});
       },
       [](auto& f, auto&) { return !f.hasLastDevMode; }},
      {"header of 3000 characters",
       [](auto& k) { PutText(k + kFullPageKey, "strHdrText", std::string(3000, 'h')); },
       [](auto& f, auto&) { return f.strHdrText.empty(); }},
  };
  for (const BadValue& bad : cases) {
    // A new key for each case, so a bad value from one row cannot make a later row pass or fail.
    const std::string key = FreshKey();
    bad.store(key);
    FullPageFormat full;
    LoadFullPageFormat(key, full);
    ContactSheetFormat sheet;
    // Both records are loaded each time, whichever one was spoilt, because the check takes the
    // two.
    LoadContactSheetFormat(key, false, nullptr, sheet);
    EXPECT_TRUE(bad.isDefault(full, sheet)) << bad.what;
  }
}

TEST(PrintFormatStore, AHeaderTooLongToReadBackIsNotWritten) {
  const std::string key = FreshKey();
  FullPageFormat format;
  // A short text goes in first. Without it, a save that skips the long header and one that empties
  // the stored text would both read back as empty.
  format.strHdrText = "kept";
  SaveFullPageFormat(key, format);
  format.strHdrText = std::string(3000, 'h');
  // Saved to the same key: the long text is left out and the earlier one stays, where a load would
  // have refused 3000 characters and given an empty header.
  SaveFullPageFormat(key, format);
  FullPageFormat back;
  LoadFullPageFormat(key, back);
  EXPECT_EQ(back.strHdrText, "kept");
}

}  // namespace
