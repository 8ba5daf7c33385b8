#pragma once
// What the backup tests share: a real catalog of the test's own with the program's services
// around it (the browser window fixture's), the user's special folders of the test's own
// (xdg-user-dirs below the test's folder), pictures made by ImageMagick and catalogued
// through the items of the catalog's hub, a headless stand-in for the progress page, and the
// outputs of the command-line tools that read what the backup wrote.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "browser_window_fixture.h"
#include "catalog/client/db_entry_points.h"
#include "maintenance/backup/backup_progress.h"
#include "maintenance/maintenance_utilities.h"
#include "model/dir_entry.h"
#include "plugins/plugin.h"
#include "resources/strings.h"
#include "test_env.h"

namespace maintenance_test {

namespace fs = std::filesystem;

// What `command` prints, without its last line break; `status` its exit status.
inline std::string Shell(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  std::array<char, 512> buffer{};
  while (std::fgets(buffer.data(), int(buffer.size()), pipe)) out += buffer.data();
  const int ended = ::pclose(pipe);
  if (status) *status = ended;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

inline std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The run's page as a test sees it: what it was told, and a cancel at a chosen position.
class RecordingProgress : public maintenance::BackupProgress {
 public:
  void SetActivityText(const std::string& text) override {
    activities.push_back(text);
    if (!cancelAfter.empty() && text == cancelAfter) armed = true;
    if (onActivity) onActivity(text);
  }
  bool SetPos(int position) override {
    positions.push_back(position);
    if (armed) cancelled = true;
    return !cancelled;
  }
  void ShowCopyStep() override { steps.push_back("copy"); }
  void ShowCompressStep() override { steps.push_back("compress"); }
  void ShowBurnStep() override { steps.push_back("burn"); }
  void HideBurnStep(int show) override {
    if (show == 0) steps.push_back("no burn");
  }
  void EnableSheetCancel() override {}
  void DisableSheetCancel() override {}
  QWidget* Owner() const override { return nullptr; }

  std::vector<std::string> activities, steps;
  std::vector<int> positions;
  std::function<void(const std::string&)> onActivity;
  // The user cancels at the first step after this activity shows.
  std::string cancelAfter;
  bool armed = false;
  bool cancelled = false;
};

class MaintenanceFixture : public browser_test::BrowserWindowFixture {
 protected:
  static void SetUpTestSuite() {
    BrowserWindowFixture::SetUpTestSuite();
    // The archive plug-in is mapped before the catalog maps and unmaps the small headers of
    // its tables: the race checker cannot clear its record of a mapping smaller than a page,
    // and would take the plug-in's data, mapped where such a header was, for the header.
    plugins::AM_PlugIn* archive = nullptr;
    std::uint32_t format = 0;
    if (maintenance::FindZipArchivePlugIn(&archive, &format)) archive->Load();
  }
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    root = picora::test::MakeTempDir("backup");
    home = root / "home";
    // The user's folders, as xdg-user-dirs names them.
    std::ofstream dirs(fs::path(std::getenv("XDG_CONFIG_HOME")) / "user-dirs.dirs");
    for (const auto& [key, name] : {std::pair{"PICTURES", "Pictures"},
                                    {"VIDEOS", "Videos"},
                                    {"MUSIC", "Music"},
                                    {"DOCUMENTS", "Documents"},
                                    {"DESKTOP", "Desktop"}}) {
      fs::create_directories(home / name);
      dirs << "XDG_" << key << "_DIR=\"" << (home / name).string() << "\"\n";
    }
  }
  void TearDown() override {
    fs::remove(fs::path(std::getenv("XDG_CONFIG_HOME")) / "user-dirs.dirs");
    BrowserWindowFixture::TearDown();
  }

  // `count` JPEGs "img000.jpg"... in `folder`, copies of three pictures ImageMagick made.
  // `size` is ImageMagick's geometry of the pictures.
  static std::vector<fs::path> MakePictures(const fs::path& folder, int count, int first = 0,
                                            const std::string& size = "64x48") {
    static std::map<std::string, fs::path> sources;
    fs::path& at = sources[size];
    if (at.empty()) {
      at = picora::test::MakeTempDir("backup-sources");
      const char* kinds[] = {"plasma:fractal", "gradient:red-blue", "xc:orange"};
      for (int v = 0; v < 3; ++v)
        EXPECT_EQ(std::system(("convert -seed 3 -size " + size + " " + kinds[v] + " -quality 90 '" +
                               (at / ("v" + std::to_string(v) + ".jpg")).string() + "'")
                                  .c_str()),
                  0);
    }
    fs::create_directories(folder);
    std::vector<fs::path> made;
    for (int i = first; i < first + count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "img%03d.jpg", i);
      fs::copy_file(at / ("v" + std::to_string(i % 3) + ".jpg"), folder / name,
                    fs::copy_options::overwrite_existing);
      made.push_back(folder / name);
    }
    return made;
  }

  // Catalogues the files through the hub's items as a scan does (the record, then its file's
  // times and size); their asset ids.
  std::vector<std::int64_t> Catalogue(const std::vector<fs::path>& files) {
    std::vector<std::int64_t> ids;
    for (const fs::path& f : files) {
      DirEntryRefCountPtr item = hub->GetItem(f.string());
      const std::int64_t id = item ? item->GetAssetId(2) : 0;
      EXPECT_GT(id, 0) << f;
      if (id > 0 && item->ReadFileData()) item->WriteAssetRecordLocked(false);
      ids.push_back(id);
    }
    return ids;
  }
  // The file changed at `when`, as the time-stamp tool sets it: on disk and in the catalog.
  void Touch(const fs::path& file, const FILETIME& when) {
    DirEntryRefCountPtr item = hub->GetItem(file.string());
    ASSERT_TRUE(item && item->GetAssetId(2) > 0) << file;
    ASSERT_TRUE(item->SetModifiedTime(catalog::DBDateTime(when), 0)) << file;
  }

  std::vector<catalog::CDBBackupRec> Units() const {
    catalog::CLocalDatabase db(catalogFolder);
    std::vector<catalog::CDBBackupRec> units;
    catalog::DBGetBackupList(&db, &units);
    return units;
  }

  // The files of a unit as the catalog recorded them: location below the backup folder (empty
  // when nothing was stored) by the file's path now.
  std::map<std::string, std::string> UnitFiles(std::int64_t unitId) const {
    catalog::CLocalDatabase db(catalogFolder);
    catalog::CDBIDVector ids;
    ids.Add(unitId);
    std::vector<catalog::CDBJoinBackupAssetRec> rows;
    EXPECT_EQ(catalog::DBGetRestoreAssets(&db, &ids, &rows), catalog::kClientOk);
    std::map<std::string, std::string> out;
    for (const auto& r : rows) out[r.restoreTarget] = r.location;
    return out;
  }

  static std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> out;
    if (!fs::is_directory(folder)) return out;
    for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
    return out;
  }

  bool Boxed(unsigned id) const {
    const std::string text = resources::LoadString(id);
    for (const std::string& box : boxes)
      if (box.rfind(text, 0) == 0) return true;
    return false;
  }

  fs::path root, home;
};

}  // namespace maintenance_test
