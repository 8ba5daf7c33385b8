// Printing from the command line once a printing subsystem is installed: "/p" opens the full
// dialog and "/p!" the images dialog, with one item per file and a wildcard's folder listed
// in name order.
#include <gtest/gtest.h>

#include <filesystem>

#include "app_fixture.h"
#include "frames/print_request.h"

namespace app::test {
namespace {

class PathItem : public CDirEntry {
 public:
  explicit PathItem(std::string path) : CDirEntry(path, nullptr) {}
};

class PathHub : public DataManager {
 public:
  PathHub(const std::string& catalog, const std::string&) : DataManager(catalog) {}
  DirEntryRefCountPtr LookupItem(const std::string& path) override {
    return std::make_shared<PathItem>(path);
  }
};

class PathModel : public StandInFolderModel {
 public:
  std::unique_ptr<DataManager> NewDataManager(const std::string& catalog,
                                              const std::string& log) override {
    return std::make_unique<PathHub>(catalog, log);
  }
};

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
    FolderModelSlot() = &model;
    PrintDialogsSlot() = &dialogs;
  }
  void TearDown() override {
    AppFixture::TearDown();
    FolderModelSlot() = nullptr;
    PrintDialogsSlot() = nullptr;
  }
  PathModel model;
  RecordingDialogs dialogs;
};

TEST_F(PrintCommand, DialogByFormAndItemsByFileOrPattern) {
  const std::string folder = MakeFolder("pics");
  for (const char* name : {"b.jpg", "a.jpg", "c.png", "d.JPG"})
    picora::test::WriteFile(folder + "/" + name, "x");
  std::filesystem::create_directories(folder + "/sub.jpg");  // a folder: not printed

  EXPECT_EQ(Process({"/p", "one.jpg", "pics/*.jpg"}), 0);  // the start ends after the dialog
  EXPECT_EQ(dialogs.dialog, "full");
  EXPECT_EQ(dialogs.paths,
            (std::vector<std::string>{cwd + "/one.jpg", folder + "/a.jpg", folder + "/b.jpg"}));
  EXPECT_EQ(dialogs.request.optionsKey, std::string(kRegistryRoot) + "\\PrintOptions");
  EXPECT_EQ(dialogs.request.fullDialog, 1);
  EXPECT_TRUE(application->PlugInsStarted());

  EXPECT_EQ(Process({"/p!", "pics/?.png"}), 0);
  EXPECT_EQ(dialogs.dialog, "images");
  EXPECT_EQ(dialogs.paths, std::vector<std::string>{folder + "/c.png"});
  EXPECT_EQ(dialogs.request.fullDialog, 0);
  EXPECT_FALSE(dialogs.request.interactive) << "printed without showing anything";
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(application->Browsers().empty());
}

TEST_F(PrintCommand, APrintWithoutTheDialogThatCannotStartSaysSo) {
  const std::string folder = MakeFolder("pics");
  picora::test::WriteFile(folder + "/a.jpg", "x");
  dialogs.answer = kPrintFailed;
  testing::internal::CaptureStderr();
  EXPECT_EQ(Process({"/p!", "pics/a.jpg"}), 0);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("could not be started"), std::string::npos) << said;
  dialogs.answer = kPrintShown;
  testing::internal::CaptureStderr();
  EXPECT_EQ(Process({"/p!", "pics/a.jpg"}), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("could not be started"), std::string::npos);
}

}  // namespace
}  // namespace app::test
