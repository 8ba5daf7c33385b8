// The copy names what it takes: by the template (numbered in list order, a taken name given
// the next free number) or by the device's names, a clash answered once for the whole run
// (numbered, skipped, replaced or cancelled). Only a copy whole at its final name counts as
// taken; a skipped one, one whose old file could not give way and one left after Cancel do not.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "acquire/devices/acquire_fl_controller_msd.h"
#include "acquire/wizard/acquire_naming.h"
#include "acquire_fixture.h"
#include "copy_fixture.h"

namespace {

namespace fs = std::filesystem;

struct AnsweringObserver : acquire_test::RecordingObserver {
  int AskDuplicate() override {
    ++asked;
    return answer;
  }
  int answer = acquire::kUniqueName;
  int asked = 0;
};

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class CopyNamingTest : public acquire_test::CopyFixture {
 protected:
  void SetUp() override {
    CopyFixture::SetUp();
    card = root / "card";
    acquire_test::MakeCardTree(card);
  }
  acquire::AcquireCopyOutcome CopyNamed(acquire::CAcquireFLController& controller,
                                        AnsweringObserver& observer, bool rename,
                                        const std::string& tmpl) {
    acquire::AcquireCopyRecord record;
    record.controller = &controller;
    record.hub = hub.get();
    record.options = &options;
    record.destination = destination.string();
    record.rotate = false;
    record.rename = rename;
    record.nameTemplate = tmpl;
    record.fallbackName = "card";
    return acquire::RunAcquireCopy(record, observer);
  }
  fs::path card;
};

TEST_F(CopyNamingTest, CopiesNamedByTheTemplateAreNumberedInOrderAndClashesNumberedOnce) {
  picora::test::WriteFile(destination / "Trip_001.JPG", "older");
  acquire::CAcquireFLControllerMSD controller(hub.get(), &options, card.string());
  AnsweringObserver observer;
  const acquire::AcquireCopyOutcome outcome = CopyNamed(controller, observer, true, "Trip_###");
  EXPECT_FALSE(outcome.anyFailed) << outcome.failedFiles;
  EXPECT_EQ(int(outcome.taken.size()), acquire_test::kCardPictureCount);
  EXPECT_EQ(observer.asked, 1) << "the answer holds for the run";
  EXPECT_EQ(Read(destination / "Trip_001.JPG"), "older");
  std::vector<std::string> expected = {"Trip_001 (2).JPG", "Trip_001.JPG"};
  for (int n = 2; n <= acquire_test::kCardPictureCount; ++n)
    expected.push_back("Trip_00" + std::to_string(n) + ".JPG");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(acquire_test::Names(destination), expected);

  // A template that leaves no name falls back to the device's, never to a hidden one.
  fs::remove_all(destination);
  fs::create_directories(destination);
  AnsweringObserver second;
  CopyNamed(controller, second, true, "...");
  const std::vector<std::string> names = acquire_test::Names(destination);
  EXPECT_EQ(int(names.size()), acquire_test::kCardPictureCount);
  EXPECT_NE(std::find(names.begin(), names.end(), "card.JPG"), names.end());
  for (const std::string& name : names) EXPECT_EQ(name.rfind("card", 0), 0u) << name;
}

TEST_F(CopyNamingTest, AClashIsAnsweredOnceAndOnlyCopiesWholeAtTheirNameAreTaken) {
  struct Case {
    int answer;
    std::vector<std::string> names;  // what the destination holds for the two clashing pictures
    bool oldKept;                    // PICT0001.JPG still holds the older file
    int taken;
    bool cancelled;
  };
  const int all = acquire_test::kCardPictureCount;
  const Case cases[] = {
      {acquire::kUniqueName,
       {"PICT0001 (2).JPG", "PICT0001.JPG", "PICT0002 (2).JPG", "PICT0002.JPG"},
       true,
       all,
       false},
      {acquire::kSkipReceived, {"PICT0001.JPG", "PICT0002.JPG"}, true, all - 2, false},
      // The folder of PICT0002's name never gives way.
      {acquire::kReplaceExisting, {"PICT0001.JPG", "PICT0002.JPG"}, false, all - 1, false},
      {acquire::kAskDuplicate, {"PICT0001.JPG", "PICT0002.JPG"}, true, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    fs::remove_all(destination);
    fs::create_directories(destination);
    picora::test::WriteFile(destination / "PICT0001.JPG", "older");
    fs::create_directories(destination / "PICT0002.JPG");
    acquire::CAcquireFLControllerMSD controller(hub.get(), &options, card.string());
    const int first = IndexOf(controller, "PICT0001.JPG");
    const int second = IndexOf(controller, "PICT0002.JPG");
    AnsweringObserver observer;
    observer.answer = c.answer;
    const acquire::AcquireCopyOutcome outcome = CopyNamed(controller, observer, false, {});
    EXPECT_EQ(observer.asked, 1);
    EXPECT_EQ(outcome.cancelled, c.cancelled);
    std::vector<std::string> clashing;
    for (const std::string& name : acquire_test::Names(destination))
      if (name.rfind("PICT0001", 0) == 0 || name.rfind("PICT0002", 0) == 0)
        clashing.push_back(name);
    EXPECT_EQ(clashing, c.names);
    EXPECT_EQ(Read(destination / "PICT0001.JPG") == "older", c.oldKept);
    const auto has = [&](int item) {
      return std::find(outcome.taken.begin(), outcome.taken.end(), item) != outcome.taken.end();
    };
    if (c.taken >= 0) {
      EXPECT_EQ(int(outcome.taken.size()), c.taken);
    }
    EXPECT_EQ(has(first),
              c.answer == acquire::kUniqueName || c.answer == acquire::kReplaceExisting);
    EXPECT_EQ(has(second), c.answer == acquire::kUniqueName);
  }
}

}  // namespace
