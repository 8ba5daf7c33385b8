/*
 * Exercises the number, size, date, message box, trace, UTF conversion and profile file helpers
 * against exact expected strings. Much of their output depends on process-wide state: the default
 * QLocale, TZ, the message box hook, PICORA_TRACE and the stderr descriptor. Tests therefore set
 * that state first, call the helper, compare, and put the state back so that later tests start
 * from the same ground. InLocale does this for the locale by scope, MessageRecorder does it for
 * message boxes, and CaptureTrace does it for tracing.
 */
#include "foundation/util/format_helpers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QLocale>
#include <filesystem>
#include <functional>

#include "message_recorder.h"
#include "platform/datetime.h"
#include "platform/trace.h"
#include "resources/strings.h"
#include "test_env.h"

namespace foundation {
namespace {

// Runs a test in a chosen locale and puts the default back afterwards.
class InLocale {
 public:
  // The old default is copied in the initializer list, before the body replaces it. The caches are
  // reset after the switch, so that texts cached under the previous locale do not leak into the
  // checks.
  explicit InLocale(const char* name) : saved_(QLocale()) {
    QLocale::setDefault(QLocale(name));
    ResetLocaleCaches();
  }
  ~InLocale() {
    // Same order as in the constructor: the locale first, then the caches. Resetting first would
    // let a cache be filled again from the locale that is about to go.
    QLocale::setDefault(saved_);
    ResetLocaleCaches();
  }

 private:
  QLocale saved_;
};

TEST(FormatHelpers, NumbersCarryUserGrouping) {
  InLocale us("en_US");
  EXPECT_EQ(FormatNumber(1234567), "1,234,567");
  EXPECT_EQ(FormatNumber(-1234), "-1,234");
  EXPECT_EQ(FormatNumber(999), "999");
  EXPECT_EQ(FormatNumber64(1000000001), "1,000,000,001");
  // The smallest 64-bit value is written as a subtraction because 9223372036854775808 alone does
  // not fit a signed 64-bit literal. It also has no positive counterpart, so a formatter that
  // simply negates its input would overflow here.
  EXPECT_EQ(FormatNumber64(-9223372036854775807LL - 1), "-9,223,372,036,854,775,808");
}

TEST(FormatHelpers, FileSizesPickUnitAndDecimalSign) {
  struct Case {
    std::int64_t size;
    const char* text;
  };
  {
    InLocale us("en_US");
    // A size is divided by powers of 1024, but the unit changes once 1000 of the smaller unit is
    // reached. 1023999 / 1024 is just under 1000 and rounds to "1000.0 KB", while 1024000 is
    // exactly 1000 KB and moves up: 1024000 / 1048576 = 0.98, shown as "1.0 MB". Negative sizes
    // stay in bytes.
    const Case cases[] = {
        {0, "0 bytes"},           {999, "999 bytes"},  {1000, "1.0 KB"},
        {1023999, "1000.0 KB"},   {1024000, "1.0 MB"}, {1048576000, "1.0 GB"},
        {4294967296LL, "4.0 GB"}, {-5, "-5 bytes"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatFileSize(c.size), c.text) << c.size;
  }
  InLocale de("de_DE");
  // 1536 / 1024 = 1.5, with the decimal comma of the German locale.
  EXPECT_EQ(FormatFileSize(1536), "1,5 KB");
}

TEST(FormatHelpers, DateAndTimePictures) {
  InLocale us("en_US");
  SYSTEMTIME t{};
  t.wYear = 2004, t.wMonth = 10, t.wDay = 6, t.wHour = 15, t.wMinute = 3, t.wSecond = 9;
  struct Case {
    const char* picture;
    const char* text;
  };
  // Repeated letters choose the form: "d" is the bare day, "dd" is padded, "ddd" and "dddd" are
  // the short and full weekday names. Text between apostrophes is copied as it stands, and a
  // doubled apostrophe yields a single one.
  const Case dates[] = {
      {"yyyy/MM/dd", "2004/10/06"}, {"d.M.yy", "6.10.04"}, {"dddd, MMMM d", "Wednesday, October 6"},
      {"ddd MMM", "Wed Oct"},       {"'day' d", "day 6"},  {"d''M", "6'10"},
  };
  for (const auto& c : dates) EXPECT_EQ(FormatDateWithPicture(t, c.picture), c.text) << c.picture;
  const Case times[] = {
      {"HH:mm:ss", "15:03:09"},
      {"h:mm tt", "3:03 PM"},
      {"hh 'h' m", "03 h 3"},
      {"t", "P"},
  };
  for (const auto& c : times) EXPECT_EQ(FormatTimeWithPicture(t, c.picture), c.text) << c.picture;
  // Midnight is hour 0 but reads as 12 on a twelve-hour clock. The hour stays 0 for the checks
  // below, which is why the Exif text ends in 00:03:09.
  t.wHour = 0;
  EXPECT_EQ(FormatTimeWithPicture(t, "h tt"), "12 AM");

  const std::string timeOnly = FormatDateTime(t, false, true);
  EXPECT_FALSE(timeOnly.empty());
  // The blank that joins date and time must appear only when both parts are asked for.
  EXPECT_NE(timeOnly.front(), ' ');
  EXPECT_EQ(FormatDateTime(t, true, true), FormatDateTime(t, true, false) + " " + timeOnly);
  EXPECT_EQ(GetLocaleDateTimePattern(true, true),
            GetLocaleDateTimePattern(true, false) + " " + GetLocaleDateTimePattern(false, true));
  EXPECT_EQ(GetLocaleDateTimePattern(false, true).find('z'), std::string::npos);
  EXPECT_EQ(FormatExifDateTime(t), "2004:10:06 00:03:09");
}

TEST(FormatHelpers, EveryLocalesTimeReadsAsATime) {
  // The user's own locales: each time picture expands to digits and the locale's texts, with
  // no letter of a pattern (a day period 'B') nor the brackets of a dropped zone left over.
  SYSTEMTIME t{};
  t.wYear = 2004, t.wMonth = 10, t.wDay = 6, t.wHour = 15, t.wMinute = 3, t.wSecond = 9;
  const struct {
    const char* locale;
    const char* time;
  } cases[] = {
      {"zh_TW", "下午3:03:09"},
      {"en_US", "3:03:09 PM"},
      {"de_DE", "15:03:09"},
      {"ja_JP", "15時03分09秒"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    InLocale in(c.locale);
    EXPECT_EQ(FormatDateTime(t, false, true), c.time) << GetLocaleDateTimePattern(false, true);
    // Date and time are formatted together here, so a leftover in either half is found.
    for (const char* leftover : {"B", "[", "]", "()"})
      EXPECT_EQ(FormatDateTime(t, true, true).find(leftover), std::string::npos) << leftover;
  }
}

TEST(FormatHelpers, FileTimesShowInLocalTime) {
  InLocale us("en_US");
  const char* savedTz = std::getenv("TZ");
  // The value is copied because setenv may invalidate the pointer that getenv returned.
  const std::string saved = savedTz ? savedTz : "";
  setenv("TZ", "UTC-8", 1);  // eight hours ahead of UTC, no daylight saving
  tzset();
  SYSTEMTIME utc{};
  utc.wYear = 2004, utc.wMonth = 10, utc.wDay = 6, utc.wHour = 20, utc.wMinute = 3, utc.wSecond = 9;
  FILETIME ft;
  ASSERT_TRUE(platform::SystemTimeToFileTime(&utc, &ft));
  SYSTEMTIME local = utc;
  // 20:03 UTC plus eight hours is 04:03 on the following day, so the conversion has to carry into
  // the date as well as the hour.
  local.wDay = 7, local.wHour = 4;
  EXPECT_EQ(FormatFileTimeLocal(ft, true, true), FormatDateTime(local, true, true));
  EXPECT_EQ(FormatFileTimeLocal(ft, false, true),
            FormatTimeWithPicture(local, GetLocaleDateTimePattern(false, true)));
  // A variable that was unset is removed again rather than set to an empty text, as the two are
  // different states. The tzset call afterwards makes the C library take up the restored zone.
  if (savedTz) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST(FormatHelpers, MessageBoxesLoadTheirTexts) {
  // The recorder answers IDCANCEL to each request, so the return values below show that the
  // helpers pass the user's answer through.
  test::MessageRecorder boxes(IDCANCEL);
  // The three variants differ in which argument is a string resource: the text, the caption, or
  // both. The recorded requests are checked in call order.
  EXPECT_EQ(ResMessageBoxText(nullptr, kStringNewFolderFailed, "Given", MB_OK), IDCANCEL);
  EXPECT_EQ(ResMessageBoxCaption(nullptr, "Given text", kStringCannotRename, MB_ICONWARNING),
            IDCANCEL);
  EXPECT_EQ(ResMessageBox(nullptr, kStringFileNameRequired, kStringCannotRename, MB_OKCANCEL),
            IDCANCEL);
  ASSERT_EQ(boxes.boxes.size(), 3u);
  EXPECT_EQ(boxes.boxes[0].text, "新增資料夾失敗");
  EXPECT_EQ(boxes.boxes[0].caption, "Given");
  EXPECT_EQ(boxes.boxes[1].text, "Given text");
  EXPECT_EQ(boxes.boxes[1].caption, "項目無法更名。");
  EXPECT_EQ(boxes.boxes[2].text, "您必須輸入檔案名稱。");
  EXPECT_EQ(boxes.boxes[2].type, MB_OKCANCEL);
}

TEST(FormatHelpers, DateChecks) {
  SYSTEMTIME t{};
  t.wYear = 1701;
  EXPECT_TRUE(IsValidSystemDate(t));  // month and day 0 pass
  t.wYear = 1700;
  EXPECT_FALSE(IsValidSystemDate(t));
  t.wYear = 2004, t.wMonth = 13;
  EXPECT_FALSE(IsValidSystemDate(t));
  EXPECT_FALSE(IsFileTimeSet(FILETIME{}));
  // One non-zero half is enough for a file time to count as set.
  EXPECT_TRUE(IsFileTimeSet(FILETIME{0, 1}));
}

TEST(FormatHelpers, LocaleNumbersTypedByUser) {
  InLocale de("de_DE");
  // The parser rewrites its argument in place with a decimal point, so it needs a variable and the
  // text is checked again after the call.
  std::string text = "3,25";
  EXPECT_DOUBLE_EQ(ParseLocaleDouble(text), 3.25);
  EXPECT_EQ(text, "3.25");
  std::string junk = "abc";
  EXPECT_DOUBLE_EQ(ParseLocaleDouble(junk), 0.0);

  struct Case {
    const char* text;
    bool ok;
  };
  // Beginnings of a number such as "", "-" and "." are accepted, since they can still grow into
  // one. A second point, a letter, or a sign after a digit is refused.
  const Case cases[] = {{"-12.5", true}, {"", true},       {"-", true},    {".", true},
                        {"+7", true},    {"1.2.3", false}, {"12a", false}, {"1-2", false}};
  for (const auto& c : cases) {
    // A new recorder for each case starts with no boxes, so the count below belongs to this text
    // alone.
    test::MessageRecorder boxes;
    EXPECT_EQ(ValidateNumberText(reinterpret_cast<HWND>(1), "Size", c.text), c.ok) << c.text;
    EXPECT_EQ(boxes.boxes.size(), c.ok ? 0u : 1u);
    if (!c.ok) {
      EXPECT_EQ(boxes.boxes[0].text, "您輸入了無效的號碼。請再試一次。");
      EXPECT_EQ(boxes.boxes[0].caption, "Size");
    }
  }
}

// FormatBounded takes a va_list, so this wrapper turns ordinary arguments into one. The result is
// complete before va_end releases the list.
std::string Bounded(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string s = FormatBounded(format, args);
  va_end(args);
  return s;
}

// Formatting must never run past its bound, and never cut a character in two.
TEST(FormatHelpers, FormattingIsBoundedAtCharacterBoundary) {
  std::string twoByte;
  // 3000 characters of two bytes make 6000 bytes, well past the bound. The cut keeps 2047 whole
  // characters, which is 4094 bytes.
  for (int i = 0; i < 3000; ++i) twoByte += "é";
  const std::string cut = Bounded("%s", twoByte.c_str());
  EXPECT_EQ(cut.size(), 4094u);  // 4095 would split the last "é"
  EXPECT_EQ(cut, twoByte.substr(0, 4094));
  EXPECT_EQ(Bounded("%d-%s", 7, "x"), "7-x");

  EXPECT_EQ(FormatResString(3001), "新增資料夾失敗");
  // An id with no string gives an empty text, not a failure.
  EXPECT_EQ(FormatResString(999999), "");
}

// Captures what the trace writes to stderr while `body` runs with tracing on.
std::string CaptureTrace(const std::function<void()>& body) {
  // Works on the descriptor, not on the stream object, so whatever reaches stderr by either route
  // lands in the file. The steps are strictly ordered: save, redirect, run, flush, restore, and
  // only then read the file.
  const auto file = picora::test::MakeTempDir("trace") / "stderr.txt";
  setenv("PICORA_TRACE", "1", 1);
  platform::RefreshTraceSetting();
  // Text still buffered from before must go to the real stderr, or it would turn up in the
  // capture.
  fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(fd, STDERR_FILENO);
  // After dup2 the stderr descriptor refers to the file on its own, so the first descriptor is no
  // longer needed.
  close(fd);
  body();
  // Flushed while stderr still points at the file; after the restore, buffered output of the body
  // would miss it.
  fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  unsetenv("PICORA_TRACE");
  platform::RefreshTraceSetting();
  return picora::test::ReadFile(file);
}

TEST(FormatHelpers, TraceIsBoundedAtCharacterBoundary) {
  std::string twoByte;
  for (int i = 0; i < 3000; ++i) twoByte += "é";
  const std::string out = CaptureTrace([&] { DebugTrace("%s", twoByte.c_str()); });
  // Exact equality also shows that a cut trace gets no ellipsis or line end added.
  EXPECT_EQ(out, twoByte.substr(0, 4094));
  EXPECT_EQ(CaptureTrace([] { DebugTrace("PIM: Loading %s\n", "x.apl"); }), "PIM: Loading x.apl\n");
}

TEST(TextConversions, Utf16AndUtf8) {
  struct Case {
    std::u16string wide;
    std::string utf8;
  };
  const Case cases[] = {
      {u"A", "A"},
      {u"\u00E9", "\xC3\xA9"},
      {u"\u4E2D", "\xE4\xB8\xAD"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},  // one four-byte sequence, not two halves
      {u"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf16ToUtf8(c.wide), c.utf8);
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.wide);
  }
  // What has no character on the other side becomes U+FFFD, so the result is always
  // well-formed: a lone surrogate, a stray byte, a sequence cut short.
  EXPECT_EQ(Utf16ToUtf8(std::u16string{u'a', char16_t(0xD800), u'b'}),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(Utf8ToUtf16("a\xFF"
                        "b"),
            u"a\uFFFDb");
  // Each of the two bytes of the unfinished sequence is replaced separately, giving two marks
  // rather than one.
  EXPECT_EQ(Utf8ToUtf16("\xE4\xB8"), u"\uFFFD\uFFFD");
  // A null source yields an allocated empty string, so the caller owns an array and frees it with
  // delete[] in either case.
  char* copy = StrDup(nullptr);
  EXPECT_STREQ(copy, "");
  delete[] copy;
  copy = StrDup("照片");
  EXPECT_STREQ(copy, "照片");
  delete[] copy;
  char16_t* wcopy = WcsDup(u"ab");
  EXPECT_EQ(std::u16string(wcopy), u"ab");
  delete[] wcopy;
}

TEST(TextConversions, ProfileIntsReplaceOrAdd) {
  const auto file = picora::test::MakeTempDir("ini") / "Tips.ini";
  picora::test::WriteFile(file, "[Other]\r\nA=1\r\n[Tip]\r\nFilePos=10\r\n\r\n[Last]\r\nB=2\r\n");
  // Section and key are matched without regard to case. The section line keeps its spelling, while
  // the key line is rewritten with the caller's.
  ASSERT_TRUE(WriteProfileInt("tip", "filepos", 42, file.string()));
  // A new key goes right after the last entry of its section, before the blank line that sets off
  // the next one. A missing section is appended at the end of the file, and the CRLF line ends are
  // kept throughout.
  ASSERT_TRUE(WriteProfileInt("Tip", "StartUp", 0, file.string()));
  ASSERT_TRUE(WriteProfileInt("New", "X", -3, file.string()));
  EXPECT_EQ(picora::test::ReadFile(file),
            "[Other]\r\nA=1\r\n[Tip]\r\nfilepos=42\r\nStartUp=0\r\n\r\n[Last]\r\nB=2\r\n[New]\r\nX="
            "-3\r\n");
}

}  // namespace
}  // namespace foundation
