#include "platform/text_case.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

TEST(TextCase, NamesMatchWithoutRegardToCaseBeyondAscii) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  const Case cases[] = {
      {"Software\\Zav Systems", "SOFTWARE\\zav systems", true},
      {"caf\xC3\xA9", "CAF\xC3\x89", true},                            // é / É
      {"\xCF\x83\xCE\xB1", "\xCE\xA3\xCE\x91", true},                  // σα / ΣΑ
      {"\xE8\xB3\x87\xE6\x96\x99", "\xE8\xB3\x87\xE6\x96\x99", true},  // CJK has no case
      {"ShowTrayIcon", "ShowTrayIcon2", false},
      {"a\xFF", "A\xFF", true},  // an invalid byte is kept and compared as it is
      {"a\xFF", "a\xFE", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::EqualsNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

TEST(TextCase, LowerCaseFollowsTheSameRuleAsFoldCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"IMG_1.JPG", "img_1.jpg"}, {"ÉCOLE Ñandú", "école ñandú"}, {"ΣΑ", "σα"}, {"A\xFF", "a\xFF"}};
  for (const auto& [text, lower] : cases) {
    EXPECT_EQ(platform::LowerCase(text), lower) << text;
    EXPECT_EQ(platform::FoldCase(platform::LowerCase(text)), platform::FoldCase(text)) << text;
  }
}

TEST(TextCase, FoldsLongAsciiRunsAroundOtherCharacters) {
  const std::string run = "img_2024-05-06_beach";  // longer than a word of eight bytes
  EXPECT_EQ(platform::FoldCase(run + "\xC3\xA9" + run + "\xFF" + run),
            "IMG_2024-05-06_BEACH\xC3\x89IMG_2024-05-06_BEACH\xFFIMG_2024-05-06_BEACH");
  EXPECT_EQ(platform::LowerCase("SEA" + std::string(20, ' ') + "\xC3\x89T\xC3\x89"),
            "sea" + std::string(20, ' ') + "\xC3\xA9t\xC3\xA9");
}

TEST(TextCase, DoesNotFollowTheUserLocale) {
  // Under a Turkish locale towupper('i') is a dotted capital I; our names must not change.
  const char* old = std::setlocale(LC_ALL, nullptr);
  const std::string saved = old ? old : "C";
  std::setlocale(LC_ALL, "tr_TR.UTF-8");
  EXPECT_EQ(platform::FoldCase("ui"), "UI");
  std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
