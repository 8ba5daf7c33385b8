// Printing from the command line once a printing subsystem is installed: "/p" opens the full
// dialog and "/p!" the images dialog, with one item per file and a wildcard's folder listed
// in name order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app_fixture.h"
#include "frames/print_request.h"

namespace app::test {
namespace {

// Takes the place of the printing subsystem and keeps the last request only: a second call
// replaces the dialog name, the request and the paths of the first.
class RecordingDialogs : public PrintDialogs {
 public:
  int ShowPrintDialog(const PrintRequest& request, DataManager&,
                      const std::vector<DirEntryRefCountPtr>& items) override {
    Record("full", request, items);
    return kPrintShown;
  }
  int ShowPrintImagesDialog(const PrintRequest& request, DataManager&,
                            const std::vector<DirEntryRefCountPtr>& items) override {
    Record("images", request, items);
    return answer;
  }
  // Returned by the images dialog alone; the full dialog reports kPrintShown whatever this holds.
  int answer = kPrintShown;
  std::string dialog;
  PrintRequest request;
  std::vector<std::string> paths;

 private:
  void Record(const char* which, const PrintRequest& r,
              const std::vector<DirEntryRefCountPtr>& items) {
    dialog = which;
    request = r;
    paths.clear();
    for (const auto& item : items) paths.push_back(item->GetPath());
  }
};

class PrintCommand : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // The slot keeps a plain pointer to a member of this fixture, so TearDown must empty it before
    // the fixture goes. It does so after the base class's TearDown, which leaves the dialogs
    // reachable while that runs.
    PrintDialogsSlot() = &dialogs;
  }
  void TearDown() override {
    AppFixture::TearDown();
    PrintDialogsSlot() = nullptr;
  }
  // A picture made by ImageMagick.
  static void MakePicture(const std::string& path) {
    const std::string command = "convert -size 8x6 xc:red '" + path + "'";
    // A fatal failure here returns from this helper only; the calling test is marked failed but
    // runs on.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  RecordingDialogs dialogs;
};

TEST_F(PrintCommand, DialogByFormAndItemsByFileOrPattern) {
  const std::string folder = MakeFolder("pics");
  // Made out of name order, so a listing in creation order would fail. The pattern *.jpg must take
  // a.jpg and b.jpg and pass by c.png, d.JPG (the match heeds case) and the folder sub.jpg.
  for (const char* name : {"b.jpg", "a.jpg", "c.png", "d.JPG"}) MakePicture(folder + "/" + name);
  MakePicture(cwd + "/one.jpg");
  std::filesystem::create_directories(folder + "/sub.jpg");  // a folder: not printed

  EXPECT_EQ(Process({"/p", "one.jpg", "pics/*.jpg"}), 0);  // the start ends after the dialog
  EXPECT_EQ(dialogs.dialog, "full");
  // Arguments keep their command-line order and sorting stays within a pattern: one.jpg comes
  // first although a.jpg sorts before it.
  EXPECT_EQ(dialogs.paths,
            (std::vector<std::string>{cwd + "/one.jpg", folder + "/a.jpg", folder + "/b.jpg"}));
  EXPECT_EQ(dialogs.request.optionsKey, std::string(kRegistryRoot) + "\\PrintOptions");
  EXPECT_EQ(dialogs.request.fullDialog, 1);
  EXPECT_TRUE(application->PlugInsStarted());

  EXPECT_EQ(Process({"/p!", "pics/?.png"}), 0);
  EXPECT_EQ(dialogs.dialog, "images");
  // The question mark stands for one character, so only c.png fits.
  EXPECT_EQ(dialogs.paths, std::vector<std::string>{folder + "/c.png"});
  EXPECT_EQ(dialogs.request.fullDialog, 0);
  EXPECT_FALSE(dialogs.request.interactive) << "printed without showing anything";
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(application->Browsers().empty());
}

TEST_F(PrintCommand, APrintWithoutTheDialogThatCannotStartSaysSo) {
  const std::string folder = MakeFolder("pics");
  MakePicture(folder + "/a.jpg");
  dialogs.answer = kPrintFailed;
  // GoogleTest allows one stderr capture at a time, so each is ended by GetCapturedStderr before
  // the next begins.
  testing::internal::CaptureStderr();
  // The failure is told on stderr alone; Process still returns 0.
  EXPECT_EQ(Process({"/p!", "pics/a.jpg"}), 0);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("could not be started"), std::string::npos) << said;
  // The same command with a dialog that succeeds shows that the message depends on the answer.
  dialogs.answer = kPrintShown;
  testing::internal::CaptureStderr();
  EXPECT_EQ(Process({"/p!", "pics/a.jpg"}), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("could not be started"), std::string::npos);
}

}  // namespace
}  // namespace app::test
