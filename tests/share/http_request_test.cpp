// The server's reading of a request target, on its own: every escape decoded once, a broken
// or NUL escape refusing the whole target, ids as decimal integers and nothing else, and the
// limits on what a query may hold.
#include "http_request.h"

#include <gtest/gtest.h>

namespace picora_share {
namespace {

TEST(HttpRequest, TargetsDecodeOnceOrNotAtAll) {
  struct Case {
    std::string raw;
    std::optional<std::string> path;
  };
  const std::vector<Case> cases = {
      {"/files/3/a%20b.jpg", "/files/3/a b.jpg"},
      {"/files/3/a+b.jpg", "/files/3/a+b.jpg"},  // '+' is a blank only in forms
      {"/%252e%252e/x", "/%2e%2e/x"},            // decoded once: no second pass
      {"/%2e%2e/x", "/../x"},                    // decoded, for the site to refuse
      {"/a%00b", std::nullopt},                  // an encoded NUL
      {"/a%0", std::nullopt},                    // a cut escape
      {"/a%", std::nullopt},
      {"/a%g1", std::nullopt},
      {"http://elsewhere/", std::nullopt},  // only origin-form targets
      {"", std::nullopt},
      {"*", std::nullopt},
      {"/index.html#frag?x=1", "/index.html"},
  };
  for (const Case& c : cases) {
    const auto target = ParseTarget(c.raw);
    EXPECT_EQ(target ? std::optional<std::string>(target->path) : std::nullopt, c.path) << c.raw;
  }
  const auto query = ParseTarget("/index.html?op=index&shareid=12&name=a%26b+c&&flag");
  ASSERT_TRUE(query);
  EXPECT_EQ(query->query,
            (Parameters{{"op", "index"}, {"shareid", "12"}, {"name", "a&b c"}, {"flag", ""}}));
  EXPECT_FALSE(ParseTarget("/?a=%zz"));
  // A query of more parts than any page has is refused, not collected.
  std::string many = "/?";
  for (int i = 0; i < 65; ++i) many += "a=1&";
  EXPECT_FALSE(ParseTarget(many));
}

TEST(HttpRequest, IdsAreDecimalIntegersOnly) {
  const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
      {"12", 12},
      {"0", 0},
      {"-3", -3},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", std::nullopt},
      {"12a", std::nullopt},
      {" 12", std::nullopt},
      {"12 ", std::nullopt},
      {"0x1", std::nullopt},
      {"+1", std::nullopt},
      {"", std::nullopt},
      {"1e3", std::nullopt},
      {std::string(40, '1'), std::nullopt},
  };
  for (const auto& [text, id] : cases) EXPECT_EQ(ParseId(text), id) << text;
}

TEST(HttpRequest, CookiesAreFoundByExactName) {
  EXPECT_EQ(FindCookie("a=1; picora_session=abc; b=2", "picora_session"), "abc");
  EXPECT_EQ(FindCookie("xpicora_session=abc", "picora_session"), std::nullopt);
  EXPECT_EQ(FindCookie("", "picora_session"), std::nullopt);
  EXPECT_EQ(FindCookie(";;;=;", "picora_session"), std::nullopt);
  EXPECT_EQ(PercentEncode("a b/ü", true), "a%20b/%C3%BC");
  EXPECT_EQ(PercentEncode("a/b", false), "a%2Fb");
}

}  // namespace
}  // namespace picora_share
