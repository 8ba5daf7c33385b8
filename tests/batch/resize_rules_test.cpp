// The resize tool's rules without its window: the fit rules and new sizes of the three
// modes, the output paths, the existing-target rule (ask, skip, replace, rename, the search
// past "_98", claims of one run), and the settings as stored values.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <list>

#include "batch/existing_target.h"
#include "batch/resize_tool.h"
#include "foundation/registry/reg_key.h"
#include "platform/registry.h"
#include "resources/strings.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using batch::BatchToolResize;

// Checks the resize tool's decisions on plain values, a registry key and a temporary folder,
// without a picture being resized. Sizes are tested first through the bare fit function and then
// through a tool object, whose refusals show up as result lines. Output paths and a write and read
// of the settings follow. The rest resolves targets that may already exist: a rule holds the
// policy and the prompt callback, and points to the claims that record which names the current run
// has taken. Those claims must be shared by the files of one run and fresh for the next.
struct FitCase {
  SIZE source, target;
  // 0 lets the width decide, 1 the height, 2 fits inside the box and 3 covers it. For 3000x2000 in
  // 800x600, the width gives 2000*800/3000 = 533 and the height gives 3000*600/2000 = 900. Modes 2
  // and 3 also enlarge: 400x300 becomes 800x600.
  int mode;
  // An unknown mode or a source side of zero is expected to give 0x0.
  SIZE expected;
};

TEST(ResizeRules, FitSizeToAspectFollowsEachMode) {
  const FitCase cases[] = {
      {{3000, 2000}, {800, 600}, 0, {800, 533}}, {{3000, 2000}, {800, 600}, 1, {900, 600}},
      {{3000, 2000}, {800, 600}, 2, {800, 533}}, {{3000, 2000}, {800, 600}, 3, {900, 600}},
      {{2000, 3000}, {800, 600}, 2, {400, 600}}, {{2000, 3000}, {800, 600}, 3, {800, 1200}},
      {{400, 300}, {800, 600}, 2, {800, 600}},   {{400, 300}, {800, 600}, 3, {800, 600}},
      {{400, 300}, {800, 600}, 7, {0, 0}},       {{0, 300}, {800, 600}, 2, {0, 0}},
  };
  for (const FitCase& c : cases) {
    const SIZE got = batch::FitSizeToAspect(c.source, c.target, c.mode);
    EXPECT_EQ(got.cx, c.expected.cx) << c.source.cx << "x" << c.source.cy << " mode " << c.mode;
    EXPECT_EQ(got.cy, c.expected.cy) << c.source.cx << "x" << c.source.cy << " mode " << c.mode;
  }
}

class ResizeToolTest : public ::testing::Test {
 protected:
  BatchToolResize tool{nullptr, &changed, &created, &removed, "Picora7.chm"};
  std::list<std::string> changed, created, removed;
  CDirRefTable none;
  // The tool gets an empty selection, so the tests depend only on the settings they make
  // themselves.
  void SetUp() override { tool.SetItems(&none); }
};

TEST_F(ResizeToolTest, NewSizeOfEveryModeAndTheRefusals) {
  struct Case {
    const char* what;
    // Applied to a newly built tool, so whatever a row leaves out keeps its constructor default.
    // "pixels fit inside", for one, gets its 800x533 from the default pixel box; changing defaults
    // changes these expectations.
    std::function<void(BatchToolResize&)> set;
    SIZE source;
    bool accepted;
    // Compared only when the size is accepted; refused rows leave it empty.
    SIZE expected;
  };
  const Case cases[] = {
      {"50% rounds to nearest",
       [](auto& t) { t.Operation = 0, t.Percent = 50; },
       {1001, 750},
       true,
       {501, 375}},
      {"percent of the width only",
       [](auto& t) { t.Operation = 0, t.Percent = 200, t.PercentageApplyTo = 0; },
       {100, 50},
       true,
       {200, 50}},
      {"pixels without aspect, 0 stands for the source",
       [](auto& t) { t.Operation = 1, t.KeepAspect = 0, t.PixelWidth = 0, t.PixelHeight = 90; },
       {640, 480},
       true,
       {640, 90}},
      {"pixels fit inside",
       [](auto& t) { t.Operation = 1, t.FitMode = 2; },
       {3000, 2000},
       true,
       {800, 533}},
      {"enlarge only refuses a larger picture",
       [](auto& t) { t.Operation = 1, t.KeepAspect = 0, t.ResizeDirection = 0; },
       {1024, 768},
       false,
       {}},
      {"shrink only refuses a smaller picture",
       [](auto& t) { t.Operation = 1, t.KeepAspect = 0, t.ResizeDirection = 1; },
       {640, 480},
       false,
       {}},
      {"6 x 4 inches at 300 dpi",
       [](auto& t) { t.Operation = 2, t.KeepAspectForActual = 0; },
       {123, 457},
       true,
       {1800, 1200}},
      {"15.24 x 10.16 cm at 300 dpi",
       [](auto& t) {
         // Unit 1 is centimetres: 15.24 / 2.54 = 6 inches, times 300 dpi = 1800 pixels, and 10.16
         // / 2.54 = 4 inches gives 1200.
         t.Operation = 2, t.KeepAspectForActual = 0, t.ActualUnit = 1, t.ActualWidth = 15.24,
         t.ActualHeight = 10.16;
       },
       {999, 999},
       true,
       {1800, 1200}},
      {"152.4 x 101.6 mm at 300 dpi",
       [](auto& t) {
         // Unit 2 is millimetres, so the divisor is 25.4 and the same 6 x 4 inches come out.
         t.Operation = 2, t.KeepAspectForActual = 0, t.ActualUnit = 2, t.ActualWidth = 152.4,
         t.ActualHeight = 101.6;
       },
       {999, 999},
       true,
       {1800, 1200}},
      {"2 x 3 inches at 72 dpi",
       [](auto& t) {
         // ActualResolution is a choice from a list, not a dpi value: 0 selects 72 dpi, hence 2*72
         // = 144 and 3*72 = 216. With the aspect switched off, the square source has no influence.
         t.Operation = 2, t.KeepAspectForActual = 0, t.ActualResolution = 0, t.ActualWidth = 2,
         t.ActualHeight = 3;
       },
       {50, 50},
       true,
       {144, 216}},
  };
  for (const Case& c : cases) {
    BatchToolResize t(nullptr, &changed, &created, &removed, "");
    t.SetItems(&none);
    c.set(t);
    SIZE out{};
    const bool accepted = t.ComputeNewSize(c.source, out, -1, "/x/photo.jpg");
    // Messages have to be collected before ResultLines is read, for accepted sizes too, or the
    // check for an empty list would prove nothing.
    t.CollectResultLines();
    EXPECT_EQ(accepted, c.accepted) << c.what;
    if (accepted) {
      EXPECT_EQ(out.cx, c.expected.cx) << c.what;
      EXPECT_EQ(out.cy, c.expected.cy) << c.what;
      EXPECT_TRUE(t.ResultLines.empty()) << c.what;
    } else {
      // Asserted, not just expected, because the next line indexes the first element.
      ASSERT_EQ(t.ResultLines.size(), 1u) << c.what;
      // rfind with position 0 tests for a prefix: the line opens with the bare file name, without
      // its folder.
      EXPECT_EQ(t.ResultLines[0].rfind("photo.jpg : ", 0), 0u) << t.ResultLines[0];
    }
  }
}

TEST_F(ResizeToolTest, OutputPathOfEachChoice) {
  // Read from the string table, so the expected paths follow the text the tool itself uses.
  const std::string suffix = "_" + resources::LoadString(4250);
  tool.FileOutput = 0;
  EXPECT_EQ(tool.MakeOutputPath("/p/photo.jpg"), "/p/photo.jpg");
  tool.FileOutput = 1;
  EXPECT_EQ(tool.MakeOutputPath("/p/photo.jpg"), "/p/photo" + suffix + ".jpg");
  // The dot belongs to the folder, so the suffix goes at the very end and not into "/p.d".
  EXPECT_EQ(tool.MakeOutputPath("/p.d/photo"), "/p.d/photo" + suffix);
  tool.FileOutput = 2;
  tool.OutputFolder = "/out";
  EXPECT_EQ(tool.MakeOutputPath("/p/photo.jpg"), "/out/photo.jpg");
}

TEST_F(ResizeToolTest, EverySettingRoundTripsAndTheDoublesByteExact) {
  const std::string key = "Software\\PicoraTest\\BatchResize";
  // Values left by an earlier run that was cut short would otherwise be read in place of the
  // defaults checked below.
  platform::RegDeleteTree(platform::HKEY_CURRENT_USER, key.c_str());
  // The second argument is the output folder to use while none is stored. The key is remembered as
  // well: WriteSettings takes no argument and writes to the same place.
  tool.ReadSettings(key, "/home/me/Pictures");
  EXPECT_EQ(tool.Operation, 1);
  EXPECT_EQ(tool.FileOutput, 1);
  EXPECT_EQ(tool.OutputFolder, "/home/me/Pictures");
  EXPECT_EQ(tool.ActualWidth, 6.0);

  tool.Operation = 2, tool.Percent = 4999, tool.PercentageApplyTo = 1, tool.PixelWidth = 1234;
  tool.PixelHeight = 4321, tool.KeepAspect = 0, tool.FitMode = 3, tool.ResizeDirection = 1;
  // Neither 0.1 + 0.2 nor 1/3 has a short decimal form, so storing them as rounded text would
  // change their last bits and fail the byte comparison.
  tool.ActualWidth = 0.1 + 0.2, tool.ActualHeight = 1.0 / 3.0, tool.ActualUnit = 2;
  tool.ActualResolution = 4, tool.KeepAspectForActual = 0, tool.FitModeForActual = 1;
  tool.FileOutput = 2, tool.Overwrite = 3, tool.SaveLastModified = 1, tool.AutoClose = 1;
  tool.OutputFolder = "/srv/照片/out";
  tool.WriteSettings();

  foundation::RegKey reg;
  reg.Open(platform::HKEY_CURRENT_USER, key.c_str());
  DWORD size = 0;
  auto width = reg.GetData("BatchResizeActualWidth", &size);
  // The stored size must be right before memcmp reads that many bytes from the buffer.
  ASSERT_EQ(size, sizeof(double));
  const double expected = 0.1 + 0.2;
  EXPECT_EQ(std::memcmp(width.get(), &expected, sizeof expected), 0);

  BatchToolResize back(nullptr, &changed, &created, &removed, "");
  // A different fallback folder shows that the stored one wins.
  back.ReadSettings(key, "/elsewhere");
  EXPECT_EQ(back.Operation, 2);
  EXPECT_EQ(back.Percent, 4999);
  EXPECT_EQ(back.PercentageApplyTo, 1);
  EXPECT_EQ(back.PixelWidth, 1234);
  EXPECT_EQ(back.PixelHeight, 4321);
  EXPECT_EQ(back.KeepAspect, 0);
  EXPECT_EQ(back.FitMode, 3);
  EXPECT_EQ(back.ResizeDirection, 1);
  EXPECT_EQ(std::memcmp(&back.ActualWidth, &tool.ActualWidth, sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(&back.ActualHeight, &tool.ActualHeight, sizeof(double)), 0);
  EXPECT_EQ(back.ActualUnit, 2);
  EXPECT_EQ(back.ActualResolution, 4);
  EXPECT_EQ(back.KeepAspectForActual, 0);
  EXPECT_EQ(back.FitModeForActual, 1);
  EXPECT_EQ(back.FileOutput, 2);
  EXPECT_EQ(back.Overwrite, 3);
  EXPECT_EQ(back.SaveLastModified, 1);
  EXPECT_EQ(back.AutoClose, 1);
  EXPECT_EQ(back.OutputFolder, "/srv/照片/out");
  platform::RegDeleteTree(platform::HKEY_CURRENT_USER, key.c_str());
}

// ---- the existing-target rule

class ExistingTargetTest : public ::testing::Test {
 protected:
  void SetUp() override { folder = picora::test::MakeTempDir("existing-target"); }
  void Touch(const std::string& name, const std::string& text = "old") {
    std::ofstream(folder / name) << text;
  }
  std::string Path(const std::string& name) const { return (folder / name).string(); }
  fs::path folder;
  // The names taken by one run; the tests that use it treat their whole body as a single run.
  batch::TargetClaims claims;
};

TEST_F(ExistingTargetTest, EachPolicyOnAnExistingTarget) {
  struct Case {
    int policy;
    // Handed back by the prompt callback; rows whose policy never asks leave it 0.
    int answer;  // what the prompt answers (ask only)
    bool write;
    std::string target;
    bool asked;
  };
  // With a.jpg, a_2.jpg and a_3.jpg present, renaming tries numbers from 2 upwards and lands on
  // a_4.jpg. A policy outside the known ones, here 9, skips the file without asking.
  const Case cases[] = {
      {batch::kOverwriteAsk, batch::kAnswerYes, true, "a.jpg", true},
      {batch::kOverwriteAsk, batch::kAnswerNo, false, "a.jpg", true},
      {batch::kOverwriteSkip, 0, false, "a.jpg", false},
      {batch::kOverwriteReplace, 0, true, "a.jpg", false},
      {batch::kOverwriteRename, 0, true, "a_4.jpg", false},
      {9, 0, false, "a.jpg", false},
  };
  for (const Case& c : cases) {
    // Resolving a target can itself create a placeholder file, so each row starts from an empty
    // folder and its own claims. Otherwise the a_4.jpg of one row could shift the result of the
    // next.
    fs::remove_all(folder);
    fs::create_directories(folder);
    Touch("a.jpg"), Touch("a_2.jpg"), Touch("a_3.jpg");
    batch::TargetClaims runClaims;
    batch::ExistingTargetRule rule;
    rule.overwrite = c.policy;
    rule.claims = &runClaims;
    bool asked = false;
    rule.ask = [&](batch::ConfirmAllRequest& r) {
      asked = true;
      EXPECT_NE(r.text.find("a.jpg"), std::string::npos);
      return c.answer;
    };
    // Both input and output: the call overwrites it when another name is chosen, and leaves it
    // alone when the file is skipped.
    std::string target = Path("a.jpg");
    const batch::ResolvedTarget got = batch::ResolveExistingTarget(target, rule);
    EXPECT_EQ(got.write, c.write) << "policy " << c.policy;
    EXPECT_EQ(target, Path(c.target)) << "policy " << c.policy;
    EXPECT_EQ(asked, c.asked) << "policy " << c.policy;
  }
}

TEST_F(ExistingTargetTest, ToAllAnswersHoldForTheRun) {
  Touch("a.jpg"), Touch("b.jpg"), Touch("c.jpg");
  batch::ExistingTargetRule rule;
  rule.claims = &claims;
  int asked = 0;
  // The rule's policy is left at its default, which asks. One "no to all" has to cover all three
  // files, so the same rule and claims go into each call.
  rule.ask = [&](batch::ConfirmAllRequest&) {
    ++asked;
    return int(batch::kAnswerNoToAll);
  };
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
    std::string target = Path(name);
    EXPECT_FALSE(batch::ResolveExistingTarget(target, rule).write) << name;
  }
  EXPECT_EQ(asked, 1);
  // A free name is still written.
  std::string fresh = Path("d.jpg");
  EXPECT_TRUE(batch::ResolveExistingTarget(fresh, rule).write);
}

TEST_F(ExistingTargetTest, RenamePastTheNinetyEighthCandidateNeverTakesAnExistingName) {
  Touch("a.jpg", "keep");
  // Takes up the candidates 2 to 98, so the first free one is 99.
  for (int n = 2; n <= 98; ++n) Touch("a_" + std::to_string(n) + ".jpg", "keep");
  batch::ExistingTargetRule rule;
  rule.overwrite = batch::kOverwriteRename;
  rule.claims = &claims;
  std::string target = Path("a.jpg");
  const batch::ResolvedTarget got = batch::ResolveExistingTarget(target, rule);
  EXPECT_TRUE(got.write);
  EXPECT_EQ(target, Path("a_99.jpg"));
  // Reads the last occupied candidate back to show that its content was not overwritten.
  std::ifstream kept(Path("a_98.jpg"));
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "keep");
}

TEST_F(ExistingTargetTest, TwoFilesOfOneRunNeverTakeOneName) {
  batch::ExistingTargetRule rule;
  rule.overwrite = batch::kOverwriteRename;
  rule.claims = &claims;
  // Neither name exists yet, so the second call can only move on to same_2.jpg because the first
  // has claimed same.jpg.
  std::string first = Path("same.jpg"), second = Path("same.jpg");
  EXPECT_TRUE(batch::ResolveExistingTarget(first, rule).write);
  EXPECT_TRUE(batch::ResolveExistingTarget(second, rule).write);
  EXPECT_EQ(first, Path("same.jpg"));
  EXPECT_EQ(second, Path("same_2.jpg"));
  // A released placeholder that nothing was written into goes again.
  claims.Release(first, true);
  EXPECT_FALSE(fs::exists(first));

  // An existing target is replaced by one file of the run only: the others get the next free
  // names, and a target the run wrote is never replaced by a later file of it.
  for (const int policy : {batch::kOverwriteReplace, batch::kOverwriteAsk}) {
    SCOPED_TRACE(policy);
    fs::remove_all(folder);
    fs::create_directories(folder);
    Touch("old.jpg");
    batch::TargetClaims run;
    batch::ExistingTargetRule replace;
    replace.overwrite = policy;
    replace.claims = &run;
    int asked = 0;
    replace.ask = [&](batch::ConfirmAllRequest&) {
      ++asked;
      return int(batch::kAnswerYes);
    };
    // Two files of the run aim at one old target. The first replaces it and reports that it
    // existed; the second is moved to a free name, so its target did not exist.
    std::string a = Path("old.jpg"), b = Path("old.jpg");
    const batch::ResolvedTarget first = batch::ResolveExistingTarget(a, replace);
    const batch::ResolvedTarget second = batch::ResolveExistingTarget(b, replace);
    EXPECT_TRUE(first.write && first.existed);
    EXPECT_EQ(a, Path("old.jpg"));
    EXPECT_TRUE(second.write && !second.existed);
    EXPECT_EQ(b, Path("old_2.jpg"));
    // Keep marks both targets as written by this run. That is why old_2.jpg, although it is now an
    // existing file under a replacing policy, is passed over for old_2_2.jpg.
    run.Keep(a);
    run.Keep(b);
    std::string c = Path("old_2.jpg");
    EXPECT_TRUE(batch::ResolveExistingTarget(c, replace).write);
    EXPECT_EQ(c, Path("old_2_2.jpg")) << "what the run wrote stays";
    // Under the asking policy only the first call meets a file from before the run; the other two
    // are renamed without a question.
    EXPECT_EQ(asked, policy == batch::kOverwriteAsk ? 1 : 0) << "asked about the old file only";
  }
}

TEST(ConfirmAllPrompt, CutsItsTextsAndAnswersThroughTheHook) {
  batch::ConfirmAllRequest request;
  request.text = std::string(300, 'x');
  request.caption = std::string(100, 'y');
  std::size_t seenText = 0, seenCaption = 0;
  // The hook stands in for the dialog and sees the request after its texts are cut, 300 characters
  // to 256 and 100 to 80. Its return value ends up in request.answer.
  auto previous = batch::SetConfirmAllHookForTesting([&](const batch::ConfirmAllRequest& r) {
    seenText = r.text.size();
    seenCaption = r.caption.size();
    return int(batch::kAnswerYesToAll);
  });
  batch::ConfirmAllPrompt(request, nullptr);
  // The hook refers to local variables of this test, so it must be taken out before they go out of
  // scope.
  batch::SetConfirmAllHookForTesting(previous);
  EXPECT_EQ(seenText, 256u);
  EXPECT_EQ(seenCaption, 80u);
  EXPECT_EQ(request.answer, batch::kAnswerYesToAll);
}

}  // namespace
