// The backup to discs on a real catalog, recorded to libburn pseudo-drives on files of the
// test's own that stand for small discs, and read back with xorriso: a backup that spans two
// discs (the test takes each disc out when it is ejected and puts a blank one in), a disc with
// an earlier session that takes the backup as a new session, and the runs that fail, which
// leave the catalog as it was.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "catalog/services/catalog_files.h"
#include "catalog/storage/result_codes.h"
#include "dialog_script.h"
#include "disc/recording/burner_wrapper.h"
#include "disc/recording/recorder_devices.h"
#include "maintenance/backup/backup_descriptor.h"
#include "maintenance/backup/backup_disc_dialogs.h"
#include "maintenance/backup/backup_engine.h"
#include "maintenance/restore/restore_engine.h"
#include "maintenance_fixture.h"
#include "model/photo_disc_folder.h"
#include "platform/disc_drives.h"
#include "test_env.h"
#include "ui/controls/combo_box.h"
#include "ui/dialog.h"

namespace {

namespace fs = std::filesystem;
using namespace maintenance;
using maintenance_test::Bytes;
using maintenance_test::RecordingProgress;
using maintenance_test::Shell;

// Sectors of the small "discs": room for about ten megabytes of pictures beside the room
// every disc keeps for the catalog.
constexpr DWORD kSmallDisc = 12500;

// The drive is an ordinary file, drive.iso under the test's root. An eject renames it to
// disc1.iso, disc2.iso and so on and adds that path to `ejected`, so index 0 is the disc recorded
// first. After a run the tests read the recorded discs from `ejected`, because drive.iso is by
// then the new blank disc.
class BackupDisc : public maintenance_test::MaintenanceFixture {
 protected:
  void SetUp() override {
    MaintenanceFixture::SetUp();
    drive = root / "drive.iso";
    // The "stdio:" prefix is how libburn addresses a plain file as a drive. The lambda reads
    // `capacity` when it is called, so a test can still give the drive a larger disc after SetUp,
    // as long as it does so before the engine scans for recorders.
    disc::SetRecorderScanner([this] {
      return std::vector<disc::RecorderAddress>{
          {"stdio:" + drive.string(), "Test Writer", capacity}};
    });
    // Ejecting takes the disc out of the drive and puts a blank one in.
    disc::SetPseudoDiscChanger([this](const std::string&) {
      // The count of discs already out gives the name: with none ejected this is disc1.iso, then
      // disc2.iso. A test that clears `ejected` starts again at disc1.iso and has to remove the
      // old images first.
      const fs::path out = root / ("disc" + std::to_string(ejected.size() + 1) + ".iso");
      std::error_code ec;
      // The error_code form keeps a failed rename from throwing through the code that ejects. The
      // path is recorded either way, so a failed rename shows up when the test reads the disc.
      fs::rename(drive, out, ec);
      ejected.push_back(out);
      // Opening the stream creates an empty file, which the pseudo-drive takes as a blank disc.
      // Without it a second disc of the span would have no medium to go to.
      std::ofstream(drive, std::ios::binary).flush();
    });
  }
  void TearDown() override {
    // Both hooks are global and capture `this`, so they are cleared before the base class tears
    // down and the fixture goes away. Otherwise a later test could call into a destroyed object.
    disc::SetPseudoDiscChanger({});
    disc::SetRecorderScanner({});
    MaintenanceFixture::TearDown();
  }

  // A new set of the catalogued pictures to the test's writer, its write page prepared.
  std::unique_ptr<BackupEngine> NewDiscBackup(const std::string& name = "Trips") {
    // The steps build on one another: the catalog is opened, the set is built, the locations are
    // listed and one of them is applied to the set. The checks are EXPECTs because a gtest ASSERT
    // cannot be used in a function that returns a value, so the engine is returned even when one
    // of them fails.
    auto engine = std::make_unique<BackupEngine>();
    EXPECT_TRUE(engine->Open(catalogFolder, app::kRegistryRoot, hub.get(), true));
    BackupTypeChoices c;
    c.backUpFiles = true;
    c.thumbnails = 2;
    c.images = true;
    engine->BuildNewSet(c);
    // An entry with a non-zero `data` stands for a recorder; with no recorder found, the entries
    // have 0 there, which WithoutAWriterTheWritePageRefuses checks. `places` has to stay alive
    // until ApplyLocation has been given the pointer into it.
    const std::vector<BackupLocationEntry> places = engine->FillLocationList();
    const auto writer = std::find_if(places.begin(), places.end(),
                                     [](const BackupLocationEntry& e) { return e.data != 0; });
    EXPECT_NE(writer, places.end());
    // The EXPECT above does not stop the function, so this return keeps the end iterator from
    // being dereferenced below.
    if (writer == places.end()) return engine;
    EXPECT_NE(writer->text.find("Test Writer"), std::string::npos) << writer->text;
    EXPECT_EQ(engine->ApplyLocation(&*writer, name), 0);
    EXPECT_TRUE(engine->IsDiscBackup());
    EXPECT_EQ(engine->CheckFolderTarget(), 0);
    return engine;
  }
  // Answers what InitWritePage answers: 1 when the page is ready, 0 when it refuses. The question
  // about a disc that is not empty comes up during this call, so a test has to queue its dialog
  // steps before calling it.
  int PrepareWritePage(BackupEngine& engine) {
    BackupWriteOptions options;
    const int ready = engine.InitWritePage(options);
    if (ready) {
      EXPECT_FALSE(options.speeds.empty());
      // The first speed offered is taken. The 0 is a fallback that lets the helper go on after the
      // EXPECT above has already failed the test.
      engine.ReadWriteOptions(options.speeds.empty() ? 0 : options.speeds.front().data, false);
    }
    return ready;
  }
  // Pictures of more than a megabyte each (bytes after the picture's end, as some cameras
  // leave them), catalogued.
  std::vector<fs::path> BigPictures(const fs::path& folder, int count) {
    // The padding is appended before Catalogue runs, so the pictures are catalogued at their final
    // size. Sixteen of them come to more than 19,200,000 bytes, while a disc of 12500 sectors of
    // 2048 bytes holds 25,600,000 including the room kept for the catalog.
    std::vector<fs::path> made = MakePictures(folder, count);
    for (const fs::path& p : made)
      std::ofstream(p, std::ios::binary | std::ios::app) << std::string(1200000, '\0');
    Catalogue(made);
    return made;
  }
  // Answers `count` name reminders with OK, keeping the names they showed. An erase dialog
  // seen on the way (it closes by itself) is tried with Cancel, which it must ignore.
  void AnswerNameReminders(picora::test::DialogScript& script, int count) {
    // The steps are queued, not run: the script plays one for a modal dialog that opens later.
    // Names are added to `reminded` in the order the dialogs appear.
    for (int i = 0; i < count; ++i) script.Then(Reminder(script));
  }
  // The erase dialog uses up a queued step, so the step queues itself again and the number of
  // reminders answered stays the one asked for. The returned function holds `script` by reference,
  // so the script has to outlive the run.
  picora::test::DialogScript::Step Reminder(picora::test::DialogScript& script) {
    return [this, &script](QWidget* modal) {
      if (auto* erase = dynamic_cast<CBackupEraseDlg*>(modal)) {
        erase->OnCancel();
        script.Then(Reminder(script));
        return;
      }
      auto* dialog = dynamic_cast<CNameDiscReminderDlg*>(modal);
      ASSERT_NE(dialog, nullptr);
      reminded.push_back(dialog->GetDlgItemText(CNameDiscReminderDlg::kName));
      dialog->EndDialog(ui::IDOK);
    };
  }

  // xorriso prints a found path in single quotes, such as '/a/b.jpg', which becomes /a/b.jpg here.
  // Lines without both quotes are dropped, so an image that cannot be read gives an empty list.
  static std::vector<std::string> DiscFiles(const fs::path& file) {
    std::vector<std::string> out;
    std::istringstream lines(
        Shell("xorriso -indev '" + file.string() + "' -find / -type f 2>/dev/null"));
    for (std::string line; std::getline(lines, line);) {
      if (line.size() > 2 && line.front() == '\'' && line.back() == '\'')
        out.push_back(line.substr(1, line.size() - 2));
    }
    // The callers look paths up with std::binary_search, which needs this order.
    std::sort(out.begin(), out.end());
    return out;
  }
  // Counts the lines of the table of contents that begin with "ISO session". An image that cannot
  // be read gives 0.
  static int Sessions(const fs::path& file) {
    std::istringstream lines(Shell("xorriso -indev '" + file.string() + "' -toc 2>/dev/null"));
    int sessions = 0;
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("ISO session", 0) == 0) ++sessions;
    return sessions;
  }
  // sed prints just the part after "Volume Id :", and nothing when that line is missing, so an
  // unreadable disc does not match an expected label.
  static std::string VolumeId(const fs::path& file) {
    return Shell("xorriso -indev '" + file.string() +
                 "' -pvd_info 2>/dev/null | sed -n 's/^Volume Id *: //p'");
  }
  // Copies a file of the disc out.
  fs::path Extract(const fs::path& file, const std::string& inDisc) {
    // relative_path() drops the leading slash; joining an absolute path would replace `root`
    // altogether. The target depends on the path in the disc alone, so the same path taken from
    // two discs lands on the same file: read the first copy before extracting the second.
    const fs::path out = root / "out" / fs::path(inDisc).relative_path();
    fs::create_directories(out.parent_path());
    Shell("xorriso -osirrox on -indev '" + file.string() + "' -extract '" + inDisc + "' '" +
          out.string() + "' 2>/dev/null");
    return out;
  }
  // Finds the backup folder by the descriptor in it: "/X/<descriptor>" gives "/X". The result is
  // empty when no descriptor is on the disc, which the callers test before using it.
  static std::string Prefix(const std::vector<std::string>& files) {
    for (const std::string& f : files)
      if (f.ends_with(std::string("/") + kDescriptorName)) return f.substr(0, f.rfind('/'));
    return {};
  }

  fs::path drive;
  // In sectors of 2048 bytes. The scanner reports it as the size of the disc in the drive.
  DWORD capacity = kSmallDisc;
  std::vector<fs::path> ejected;
  std::vector<std::string> reminded;
};

// Follows one span through what it leaves behind: the files and labels on the two discs, the
// descriptors, and the units and rows in the catalog. The values read from the discs are then
// compared with those in the catalog.
TEST_F(BackupDisc, AFullBackupSpansTwoDiscsWithTheCatalogOnEach) {
  const std::vector<fs::path> pictures = BigPictures(home / "Pictures" / "Trip", 16);
  std::uint64_t total = 0;
  for (const fs::path& p : pictures) total += fs::file_size(p);
  // Checks the test's own premise. If the reserve or the picture size changed so that one disc was
  // enough, the test would stop here with a clear reason and not fail later on the number of
  // discs.
  ASSERT_GT(total, std::uint64_t(kSmallDisc - BackupEngine::kArchiveReserve) * 2048)
      << "the pictures must not fit one disc";

  std::unique_ptr<BackupEngine> engine = NewDiscBackup();
  picora::test::DialogScript script;
  // Two discs mean two reminders. They are queued before the write page is prepared because a
  // modal dialog blocks the code that opened it until a step answers it.
  AnswerNameReminders(script, 2);
  ASSERT_EQ(PrepareWritePage(*engine), 1) << ::testing::PrintToString(boxes);
  RecordingProgress progress;
  ASSERT_EQ(engine->RunBackup(progress), 1) << ::testing::PrintToString(boxes);
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
  // The first disc keeps the plain name and the second gets its number in brackets. The order of
  // the vector also shows that the discs were named in the order they were recorded.
  EXPECT_EQ(reminded, (std::vector<std::string>{"Trips", "Trips(2)"}));
  ASSERT_EQ(ejected.size(), 2u) << "each disc was ejected once recorded";

  // Both discs: the backup folder with the descriptor and the archive; the thumbnail tables
  // only on the last; every picture on exactly one of them.
  const std::vector<std::string> first = DiscFiles(ejected[0]), last = DiscFiles(ejected[1]);
  const std::string folder1 = Prefix(first), folder2 = Prefix(last);
  ASSERT_FALSE(folder1.empty()) << ::testing::PrintToString(first);
  ASSERT_FALSE(folder2.empty()) << ::testing::PrintToString(last);
  EXPECT_EQ(folder1.rfind("/PicoraBK_", 0), 0u) << folder1;
  EXPECT_EQ(folder1, folder2) << "each disc has its own backup folder of the day";
  auto count = [](const std::vector<std::string>& files, const std::string& what) {
    return std::count_if(files.begin(), files.end(),
                         [&](const std::string& f) { return f.find(what) != std::string::npos; });
  };
  EXPECT_EQ(count(first, std::string("/") + BackupEngine::kArchiveName), 1);
  EXPECT_EQ(count(last, std::string("/") + BackupEngine::kArchiveName), 1);
  EXPECT_EQ(count(first, "/Thumb"), 0) << ::testing::PrintToString(first);
  EXPECT_GT(count(last, "/Thumb"), 0) << ::testing::PrintToString(last);
  std::size_t onFirst = 0, onLast = 0;
  // `a` and `b` differ only when the picture is on one disc and not the other, so a lost picture
  // and one written twice both fail. The two sums then make sure that neither disc holds the
  // catalog alone.
  for (const fs::path& p : pictures) {
    const std::string at = folder1 + "/Pictures/Trip/" + p.filename().string();
    const bool a = std::binary_search(first.begin(), first.end(), at);
    const bool b = std::binary_search(last.begin(), last.end(), at);
    EXPECT_NE(a, b) << p;
    onFirst += a;
    onLast += b;
  }
  EXPECT_GT(onFirst, 0u);
  EXPECT_GT(onLast, 0u);
  EXPECT_EQ(VolumeId(ejected[0]), "Trips");
  EXPECT_EQ(VolumeId(ejected[1]), "Trips(2)");
  // The catalog's files on the last disc: the archive of exactly its tables, and its
  // thumbnail tables beside it.
  std::vector<catalog::CatalogFile> tables;
  ASSERT_EQ(catalog::ListCatalogFiles(catalogFolder, tables), catalog::kDbOk);
  std::set<std::string> packed, thumbnails, onDisc;
  // The thumbnail flag decides where a table belongs: flagged tables are expected as files beside
  // the archive, the others inside it.
  for (const catalog::CatalogFile& t : tables) (t.thumbnail ? thumbnails : packed).insert(t.name);
  std::istringstream zipped(
      Shell("unzip -Z1 '" +
            Extract(ejected[1], folder2 + "/" + BackupEngine::kArchiveName).string() + "'"));
  std::set<std::string> inZip;
  for (std::string line; std::getline(zipped, line);)
    if (!line.empty()) inZip.insert(line);
  EXPECT_EQ(inZip, packed);
  // Keeps the files that lie directly in the backup folder. After the folder and its slash no
  // further slash may follow, so "/X/a" counts as "a", while "/X/Pictures/Trip/p.jpg" is left out.
  for (const std::string& f : last)
    if (f.rfind(folder2 + "/", 0) == 0 && f.find('/', folder2.size() + 1) == std::string::npos)
      onDisc.insert(f.substr(folder2.size() + 1));
  // The sets are compared for equality, so a stray file in the backup folder fails the test just
  // as a missing one does.
  std::set<std::string> expectedTop = thumbnails;
  expectedTop.insert(kDescriptorName);
  expectedTop.insert(BackupEngine::kArchiveName);
  EXPECT_EQ(onDisc, expectedTop);

  // The descriptors: one span ID, "Master" only on the closing disc.
  CDBBackupRec d1, d2;
  // The two backup folders have the same name, so both descriptors are extracted to the same path.
  // d1 has to be read before the second extraction replaces the file.
  ASSERT_EQ(ReadDescriptorFile(Extract(ejected[0], folder1 + "/" + kDescriptorName).string(), d1),
            1);
  ASSERT_EQ(ReadDescriptorFile(Extract(ejected[1], folder2 + "/" + kDescriptorName).string(), d2),
            1);
  EXPECT_NE(d1.span, 0);
  EXPECT_EQ(d1.span, d2.span);
  EXPECT_EQ(d1.span, d1.unitId) << "the first disc's unit heads the span";
  EXPECT_FALSE(IsMaster(d1));
  EXPECT_TRUE(IsMaster(d2));
  EXPECT_EQ(UpdateNumber(d1), 1);
  EXPECT_EQ(UpdateNumber(d2), 2);
  // Takes the last picture to be on the closing disc. The comparison covers the padding too, so a
  // file cut off at the end of its picture data would be noticed.
  const fs::path picture =
      Extract(ejected[1], folder2 + "/Pictures/Trip/" + pictures.back().filename().string());
  EXPECT_EQ(Bytes(picture), Bytes(pictures.back()));

  // The catalog: one unit per disc, the span ID on both, each picture recorded once at its
  // place relative to its disc's folder.
  const std::vector<CDBBackupRec> units = Units();
  ASSERT_EQ(units.size(), 2u);
  std::set<std::int64_t> ids;
  std::map<std::string, std::string> rows;
  // Gathers the rows of both units in one map. emplace reports false for a path that is already
  // there, which would be a picture recorded in two units.
  for (const CDBBackupRec& u : units) {
    EXPECT_EQ(u.span, d1.span);
    ids.insert(u.unitId);
    for (const auto& [path, location] : UnitFiles(u.unitId)) {
      EXPECT_TRUE(rows.emplace(path, location).second) << path;
    }
  }
  EXPECT_EQ(ids, (std::set<std::int64_t>{d1.unitId, d2.unitId}));
  // Each unit knows its disc's serial, which the restore finds the disc by.
  for (const CDBBackupRec& u : units) {
    // The unit ID tells which image belongs to the unit, so the check does not depend on the order
    // in which Units() lists them. An image without a readable serial counts as 0, which cannot
    // match because the unit's serial was just checked to be non-zero.
    const fs::path& disc = u.unitId == d1.unitId ? ejected[0] : ejected[1];
    EXPECT_NE(u.serial, 0);
    EXPECT_EQ(std::uint32_t(u.serial), platform::IsoVolumeSerial(disc.string()).value_or(0));
  }
  EXPECT_NE(units[0].serial, units[1].serial);
  ASSERT_EQ(rows.size(), pictures.size());
  // The location in the catalog leaves out the backup folder: a picture at
  // "/X/Pictures/Trip/p.jpg" on the disc is recorded as "/Pictures/Trip/p.jpg".
  for (const fs::path& p : pictures)
    EXPECT_EQ(rows[p.string()], "/Pictures/Trip/" + p.filename().string());
  EXPECT_TRUE(engine->FailedFiles().empty());
  // Nothing of the staging is left in the cache folder.
  const fs::path cache = fs::path(std::getenv("XDG_CACHE_HOME")) / "picora";
  // rfind with position 0 looks at the start of the name alone, and 0 would mean that the name
  // begins with "Zav-".
  for (const auto& e : fs::directory_iterator(cache))
    EXPECT_NE(e.path().filename().string().rfind("Zav-", 0), 0u) << e.path();
}

// Takes the place of the restore's progress page without showing anything. SetPos answers true
// whatever the position, and the test using it expects the run to go through to its end.
class QuietRestoreProgress : public RestoreProgress {
 public:
  void SetRange(int, int) override {}
  bool SetPos(int) override { return true; }
  void DisableSheetCancel() override {}
  void SetStepIcon(int control, int icon) override { icons[control] = icon; }
  std::map<int, int> icons;
};

// The span is restored from its discs, each asked for by its label and put into the drive by
// the test when the prompt asks: the drive then lists the disc's files under a mount point
// and its image file as its device, whose descriptor gives the serial the disc is known by.
TEST_F(BackupDisc, ASpanIsRestoredFromItsDiscsAskedForOneByOne) {
  // The bytes are kept in memory because the pictures are deleted before the restore; they are
  // what the restored files are compared with.
  const std::vector<fs::path> pictures = BigPictures(home / "Pictures" / "Trip", 16);
  std::map<fs::path, std::string> before;
  for (const fs::path& p : pictures) before[p] = Bytes(p);
  std::unique_ptr<BackupEngine> engine = NewDiscBackup();
  {
    // The block ends the backup's script before the restore's script is created, so the two sets
    // of dialog steps do not mix.
    picora::test::DialogScript script;
    AnswerNameReminders(script, 2);
    ASSERT_EQ(PrepareWritePage(*engine), 1) << ::testing::PrintToString(boxes);
    RecordingProgress progress;
    ASSERT_EQ(engine->RunBackup(progress), 1) << ::testing::PrintToString(boxes);
  }
  // The backup's engine is gone before the restore works on the same catalog folder.
  engine.reset();
  ASSERT_EQ(ejected.size(), 2u);
  const std::vector<CDBBackupRec> unitsBefore = Units();
  ASSERT_EQ(unitsBefore.size(), 2u);
  std::map<std::int64_t, std::map<std::string, std::string>> rowsBefore;
  // Kept per unit, so that the check at the end can tell whether a picture moved from one unit to
  // the other.
  for (const CDBBackupRec& u : unitsBefore) rowsBefore[u.unitId] = UnitFiles(u.unitId);
  std::map<std::string, fs::path> mountOf, imageOf;
  // Unpacks each image into mnt/<label>, which plays the part of the mounted disc. The label is
  // read from the image and not assumed; two entries in the map then prove that the labels differ.
  for (std::size_t i = 0; i < ejected.size(); ++i) {
    const std::string label = VolumeId(ejected[i]);
    const fs::path at = root / "mnt" / label;
    fs::create_directories(at);
    Shell("xorriso -osirrox on -indev '" + ejected[i].string() + "' -extract / '" + at.string() +
          "' 2>/dev/null");
    mountOf[label] = at;
    imageOf[label] = ejected[i];
  }
  ASSERT_EQ(mountOf.size(), 2u);

  // Afterwards the pictures are lost and the catalog holds more.
  fs::remove_all(home / "Pictures" / "Trip");
  Catalogue(MakePictures(home / "Pictures" / "Later", 2));

  // At first the drive has neither a label nor a device, so the restore cannot find its disc and
  // has to ask for it.
  std::vector<platform::DiscDrive> drives = {
      {(root / "mnt" / "none").string(), "", platform::DRIVE_CDROM, "", 0}};
  // The lister reads `drives` afresh at each call. Assigning to that vector is therefore how the
  // test changes the disc in the drive.
  platform::SetDiscDriveLister([&] { return drives; });
  std::vector<std::string> asked;
  picora::test::DialogScript script;
  // A std::function and not a plain lambda, because the step has to name itself to be queued
  // again. It refers to locals of the test, which outlive the restore run.
  std::function<void(QWidget*)> insert = [&](QWidget* modal) {
    auto* prompt = dynamic_cast<CInsertDisc*>(modal);
    ASSERT_NE(prompt, nullptr);
    const std::string label = prompt->GetDlgItemText(CInsertDisc::kLabel);
    asked.push_back(label);
    ASSERT_TRUE(mountOf.contains(label)) << label;
    // The wrong disc first: the prompt stays.
    const std::string other = label == "Trips" ? "Trips(2)" : "Trips";
    // The drive shows the label asked for but the files and image of the other disc. Only the
    // serial read from the image can tell them apart, so a match by label alone would close the
    // prompt here.
    drives = {{mountOf[other].string(), imageOf[other].string(), platform::DRIVE_CDROM, label, 0}};
    NotifyDiscMediaInserted();
    EXPECT_TRUE(prompt->isVisible()) << "a disc of that label but another serial";
    drives = {{mountOf[label].string(), imageOf[label].string(), platform::DRIVE_CDROM, label, 0}};
    NotifyDiscMediaInserted();
    // A prompt left open would block the run for good. The failure is noted and the prompt
    // cancelled, so that the test can end.
    if (prompt->isVisible()) {
      ADD_FAILURE() << "the disc asked for was not taken: " << label;
      prompt->OnCancel();
      return;
    }
    // Queued once more because the restore may ask again. The test does not fix how often it does,
    // which is why the labels are compared as a set below.
    script.Then(insert);
  };
  script.Then(insert);

  // The order follows the restore's own steps: the list is loaded, the entry is selected, the
  // selection is checked and then the run starts. Two units of one span have to appear as a single
  // name with a single date.
  RestoreEngine restore(catalogFolder);
  restore.LoadBackupList();
  int selected = 0;
  const std::vector<RestoreListEntry> names = restore.NameEntries(&selected);
  ASSERT_EQ(names.size(), 1u);
  ASSERT_EQ(restore.DateEntries(names[0].id).size(), 1u) << "one entry for the span";
  ASSERT_TRUE(restore.CheckSelection(nullptr)) << ::testing::PrintToString(boxes);
  QuietRestoreProgress progress;
  ASSERT_EQ(restore.Run(progress), 1) << ::testing::PrintToString(boxes);
  // The lister refers to `drives`, a local of this test, so it is removed before that vector goes
  // out of scope. The checks below read the folders directly and need no drive.
  platform::SetDiscDriveLister({});
  EXPECT_FALSE(restore.HasErrors()) << Bytes(restore.ErrorLogPath());
  std::set<std::string> labels(asked.begin(), asked.end());
  EXPECT_EQ(labels, (std::set<std::string>{"Trips", "Trips(2)"}))
      << ::testing::PrintToString(asked);

  for (const auto& [path, bytes] : before) EXPECT_EQ(Bytes(path), bytes) << path;
  // The thumbnail tables of the closing disc are the catalog's again.
  fs::path closing;
  // The folder's name contains the date, so it is found by its fixed beginning and not built from
  // today's date, which could have changed since the backup.
  for (const auto& e : fs::directory_iterator(mountOf["Trips(2)"]))
    if (e.path().filename().string().rfind("PicoraBK_", 0) == 0) closing = e.path();
  const ThumbnailTables thumbnails = FindThumbnailTables(closing.string());
  EXPECT_FALSE(thumbnails.names.empty()) << closing;
  for (const std::string& name : thumbnails.names)
    EXPECT_EQ(Bytes(fs::path(catalogFolder) / name), Bytes(closing / name)) << name;
  const std::vector<CDBBackupRec> unitsAfter = Units();
  ASSERT_EQ(unitsAfter.size(), 2u);
  // The units have to keep their IDs: under a new ID the lookup in `rowsBefore` would give an
  // empty map, which does not match the restored rows.
  for (const CDBBackupRec& u : unitsAfter) {
    EXPECT_EQ(UnitFiles(u.unitId), rowsBefore[u.unitId]) << u.unitId;
    EXPECT_NE(u.serial, 0);
  }
}

TEST_F(BackupDisc, ADiscWithAnEarlierSessionTakesTheBackupAsANewSession) {
  const std::vector<fs::path> pictures = MakePictures(root / "trees" / "Alps", 6);
  Catalogue(pictures);
  // An earlier backup of the same day on the disc, made by another program.
  capacity = 40000;
  fs::create_directories(root / "earlier" / "PicoraBK_x");
  std::ofstream(root / "earlier" / "PicoraBK_x" / "old.txt") << "earlier";
  std::unique_ptr<BackupEngine> engine = NewDiscBackup();
  // The name of the day's folder comes from the new set, without its leading slash. That is why
  // the earlier folder is first made under a placeholder name and the image is written after the
  // engine has been set up.
  const std::string today = engine->CurrentSet().location.substr(1);
  fs::rename(root / "earlier" / "PicoraBK_x", root / "earlier" / today);
  int status = -1;
  // --emul-toc keeps a separate record of the first session in the image. Without it a file, which
  // can be overwritten in place, would not show its earlier session once another is added, and the
  // count of sessions below would not hold.
  Shell("xorriso -as mkisofs --emul-toc -J -R -V EARLIER -o '" + drive.string() + "' '" +
            (root / "earlier").string() + "' 2>/dev/null",
        &status);
  ASSERT_EQ(status, 0);

  picora::test::DialogScript script;
  // The disc is not empty: adding the backup is offered first; the test takes it.
  std::vector<int> offered;
  // Option() is read before the dialog closes and without touching the list, so it gives the
  // choice the dialog preselects: 3, adding the backup to the disc. IDOK then accepts it.
  script.Then([&](QWidget* modal) {
    auto* options = dynamic_cast<CBackupLoadDiscOptions*>(modal);
    ASSERT_NE(options, nullptr);
    offered.push_back(options->Option());
    options->EndDialog(ui::IDOK);
  });
  AnswerNameReminders(script, 1);
  ASSERT_EQ(PrepareWritePage(*engine), 1) << ::testing::PrintToString(boxes);
  EXPECT_EQ(offered, std::vector<int>{3});
  RecordingProgress progress;
  ASSERT_EQ(engine->RunBackup(progress), 1) << ::testing::PrintToString(boxes);
  ASSERT_EQ(ejected.size(), 1u);
  EXPECT_EQ(Sessions(ejected[0]), 2);
  const std::vector<std::string> files = DiscFiles(ejected[0]);
  EXPECT_TRUE(std::binary_search(files.begin(), files.end(), "/" + today + "/old.txt"))
      << ::testing::PrintToString(files);
  // The folder of the day is already taken by the earlier session, so the set's location changes
  // from "/<day>" to "/<day>(1)". The old file checked above shows that the first folder was not
  // replaced.
  EXPECT_EQ(engine->CurrentSet().location, "/" + today + "(1)");
  EXPECT_TRUE(std::binary_search(files.begin(), files.end(),
                                 "/" + today + "(1)/" + std::string(kDescriptorName)));
  EXPECT_EQ(VolumeId(ejected[0]), "EARLIER") << "the disc keeps its name";
  ASSERT_EQ(Units().size(), 1u);
  // The unit has to record the name the disc really bears, not the "Trips" the set was given,
  // since the restore asks for a disc by its label.
  EXPECT_EQ(Units()[0].label, "EARLIER");
}

// Runs that fail: a clear message, no unit, the catalog's units as before.
TEST_F(BackupDisc, AFailedRunLeavesNoUnit) {
  // `message` is the string ID of the box the run has to show, and 0 means that no box may appear.
  struct Case {
    const char* name;
    unsigned message;
  };
  const std::vector<fs::path> pictures = BigPictures(home / "Pictures" / "Trip", 16);
  // A stop the user asked for needs no message.
  for (const Case& c : {Case{"stopped while recording the first disc", 0},
                        Case{"stopped while recording the second disc", 0},
                        Case{"source gone while recording", 11488}}) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so the boxes, the lists and the images of the case before are
    // cleared. Removing drive.iso as well keeps a disc that was partly recorded from being taken
    // for the next case's blank one.
    boxes.clear();
    ejected.clear();
    reminded.clear();
    fs::remove(drive);
    for (const auto& e : fs::directory_iterator(root))
      if (e.path().extension() == ".iso") fs::remove(e.path());
    std::unique_ptr<BackupEngine> engine = NewDiscBackup();
    picora::test::DialogScript script;
    // Two answers are queued for all the cases, though fewer are used: the number really shown is
    // checked after the run.
    AnswerNameReminders(script, 2);
    ASSERT_EQ(PrepareWritePage(*engine), 1);
    // The user stops the recording once its bar passed 30 %.
    struct StopAt30 : RecordingProgress {
      // The stop waits for `recording`, because the bar may pass 30 in an earlier stage as well.
      // The base class still gets the position and gives the answer, after `cancelled` has been
      // set.
      bool SetPos(int position) override {
        if (recording && position >= 30) cancelled = true;
        return RecordingProgress::SetPos(position);
      }
      bool recording = false;
    } progress;
    const std::string which = c.name;
    int loads = 0;
    // The texts the engine shows tell the test how far the run has come. `loads` counts how often
    // the text 11501 appeared, so it is 0 while the first disc is being prepared and 2 when the
    // second disc's turn comes.
    progress.onActivity = [&](const std::string& text) {
      // The picture goes once it is in the first disc's image, before the image is made
      // ready: its bytes are read only when the disc is recorded.
      if (which == "source gone while recording" && text == resources::LoadString(11420) &&
          loads == 0)
        fs::rename(pictures[0], root / "aside.jpg");
      if (text != resources::LoadString(11501)) return;
      ++loads;
      if (which == "stopped while recording the first disc") progress.recording = true;
      // At the first disc this case lets the recording run through. The stop is armed at the
      // second, when one disc of the span is already finished and ejected.
      if (which == "stopped while recording the second disc" && loads == 2)
        progress.recording = true;
    };
    EXPECT_EQ(engine->RunBackup(progress), 0);
    // Puts the picture back, so that another case would again find the full set of sources.
    if (fs::exists(root / "aside.jpg")) fs::rename(root / "aside.jpg", pictures[0]);
    if (c.message)
      EXPECT_TRUE(Boxed(c.message)) << ::testing::PrintToString(boxes);
    else
      EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
    // The comparison becomes 1 for the stop on the second disc and 0 for the others: one disc was
    // finished there, none in the other cases.
    EXPECT_EQ(reminded.size(), std::size_t(which == "stopped while recording the second disc"))
        << "a disc is named only once recorded";
    // In the second case the first disc was recorded in full, yet its unit must not stay either,
    // because a span is of use only when it is complete.
    EXPECT_TRUE(Units().empty()) << "no disc of a failed span counts";
  }
}

TEST_F(BackupDisc, AFileLargerThanAnyDiscIsLeftOutAndListed) {
  std::vector<fs::path> pictures = MakePictures(root / "trees" / "Coast", 4);
  // A picture larger than the whole disc.
  const fs::path huge = root / "trees" / "Coast" / "huge.jpg";
  {
    // The block closes the stream, so the whole file is on disk before it is catalogued. The
    // padding alone is 12500 * 2048 = 25,600,000 bytes, the full size of a disc, and the picture
    // in front of it takes it past that.
    std::ofstream out(huge, std::ios::binary);
    out << Bytes(pictures[0]);
    out << std::string(std::size_t(kSmallDisc) * 2048, '\0');
  }
  pictures.push_back(huge);
  Catalogue(pictures);
  std::unique_ptr<BackupEngine> engine = NewDiscBackup();
  picora::test::DialogScript script;
  // One reminder is expected: the four small pictures fit a single disc and the large file must
  // not start another.
  AnswerNameReminders(script, 1);
  ASSERT_EQ(PrepareWritePage(*engine), 1);
  RecordingProgress progress;
  ASSERT_EQ(engine->RunBackup(progress), 1) << ::testing::PrintToString(boxes);
  ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
  // The box names the file and gives the reason on the line below. It is a notice and not a
  // failure, as the run still answers 1.
  EXPECT_EQ(boxes[0], huge.string() + "\n" + resources::LoadString(11481));
  EXPECT_EQ(engine->FailedFiles(), std::vector<std::string>{huge.string()});
  ASSERT_EQ(ejected.size(), 1u) << "one disc: no disc was asked for the file";
  const std::vector<CDBBackupRec> units = Units();
  ASSERT_EQ(units.size(), 1u);
  const std::map<std::string, std::string> rows = UnitFiles(units[0].unitId);
  // A row for the large file is allowed but not required. If there is one, its location has to be
  // empty, so that a restore does not look for the file on the disc.
  for (const auto& [path, location] : rows)
    if (path == huge.string()) {
      EXPECT_EQ(location, "") << "not recorded as backed up";
    }
  for (const std::string& f : DiscFiles(ejected[0])) EXPECT_EQ(f.find("huge"), std::string::npos);
}

TEST_F(BackupDisc, WithoutAWriterTheWritePageRefuses) {
  MakePictures(root / "trees" / "Alps", 2);
  // Builds the engine by hand, because NewDiscBackup expects a recorder and applies it as the
  // location.
  auto engine = std::make_unique<BackupEngine>();
  ASSERT_TRUE(engine->Open(catalogFolder, app::kRegistryRoot, hub.get(), true));
  BackupTypeChoices c;
  c.backUpFiles = true;
  engine->BuildNewSet(c);
  // Replaces the fixture's scanner before the locations are listed, so that no recorder is found.
  // With `data` 0 in all the entries there is nothing to record to, and the write page has to
  // answer 0.
  disc::SetRecorderScanner([] { return std::vector<disc::RecorderAddress>{}; });
  for (const BackupLocationEntry& e : engine->FillLocationList()) EXPECT_EQ(e.data, 0u);
  BackupWriteOptions options;
  EXPECT_EQ(engine->InitWritePage(options), 0);
  EXPECT_TRUE(Units().empty());
}

// The limit covers the number as well. "Picora7_Backup" has 14 characters; with "(3)" that would
// be 17, so the name is cut to 13, and with "(12)" to 12. Unit 1 gets no number. The Chinese names
// show that characters are counted and not UTF-8 bytes: 16 of them stay, or 12 before "(10)".
TEST(BackupDiscNames, LabelsAreCutToSixteenCharacters) {
  struct Case {
    const char* name;
    int unit;
    const char* label;
  };
  for (const Case& c :
       {Case{"Trips", 1, "Trips"}, Case{"Trips", 2, "Trips(2)"},
        Case{"Picora7_Backup", 3, "Picora7_Backu(3)"},
        Case{"Picora7_Backup", 12, "Picora7_Back(12)"},
        Case{"一二三四五六七八九十一二三四五六七", 1, "一二三四五六七八九十一二三四五六"},
        Case{"一二三四五六七八九十一二三四五六七", 10, "一二三四五六七八九十一二(10)"}})
    EXPECT_EQ(BackupEngine::DiscLabel(c.name, c.unit), c.label) << c.name << " " << c.unit;
}

// MapFilesOnDisc sets the location of each file in place. A name that does not fit is replaced by
// the asset's ID with the old extension, which keeps it unique, and a folder that does not fit is
// replaced by PicoraFiles.
TEST(BackupDiscNames, DiscLocationsFitTheNamesADiscHolds) {
  const std::string folder = "/PicoraBK_2026-12-28";
  const std::string longName(70, 'n');
  std::vector<BackupFileRec> files = {
      {1, "/data/a;b/pic;1.jpg", {}},
      {2, "/data/" + longName + "/x.jpg", {}},
      {3, "/data/ok/" + longName + ".jpeg", {}},
      {4,
       "/data/" + std::string(40, 'a') + "/" + std::string(40, 'b') + "/" + std::string(40, 'c') +
           "/y.png",
       {}},
      {5, "/top.jpg", {}},
  };
  ASSERT_EQ(BackupEngine::MapFilesOnDisc(files, folder, "", {}), 1);
  std::map<std::int64_t, std::string> at;
  // Looked up by asset ID, so the checks do not depend on the order the files are left in.
  for (const BackupFileRec& f : files) at[f.assetId] = f.location;
  // A semicolon is replaced by an underscore in the folder and in the file name alike; on an ISO
  // 9660 disc it separates a name from its version number.
  EXPECT_EQ(at[1], folder + "/data/a_b/pic_1.jpg");
  EXPECT_EQ(at[2], folder + "/PicoraFiles/2.jpg") << "a component too long";
  // Here the folder fits and is kept, and only the name gives way to the ID.
  EXPECT_EQ(at[3], folder + "/data/ok/3.jpeg") << "a name too long";
  // Each component has just 40 characters, but the folder "/data/a.../b.../c..." comes to 128, so
  // the path is too long as a whole.
  EXPECT_EQ(at[4], folder + "/PicoraFiles/4.png") << "a folder too long";
  // A file directly under the root has no folder to keep, so it goes to PicoraFiles too, but under
  // its own name.
  EXPECT_EQ(at[5], folder + "/PicoraFiles/top.jpg");
  std::vector<BackupFileRec> none = {{1, "/a/b.jpg", {}}};
  // When the backup folder itself is too long, shortening the files' names cannot help, and the
  // mapping answers 0.
  EXPECT_EQ(BackupEngine::MapFilesOnDisc(none, "/" + std::string(100, 'x'), "", {}), 0);
}

}  // namespace

namespace {

using maintenance_test::Shell;

// The cases fit 9600 seconds divided by the speed for a full erase and 480 for a quick one: at
// speed 4 that is 2400 and 120. The speeds 0, 80 and 100 give the same times as a speed of 1.
TEST(BackupEraseDlgTiming, TheBarSlowsDownPastTheExpectedEnd) {
  struct Case {
    int quick, speed, expected;
  };
  for (const Case& c :
       {Case{1, 4, 120}, Case{0, 4, 2400}, Case{0, 0, 9600}, Case{0, 80, 9600}, Case{1, 100, 480}})
    EXPECT_EQ(CBackupEraseDlg::ExpectedSeconds(c.quick, c.speed), c.expected)
        << c.quick << " " << c.speed;
  // Position takes `expected` by reference and raises it once it is reached. 5 of 10 seconds give
  // 50; at 10 the estimate grows to 15, so 10/15 gives 66 and 11/15 gives 73.
  int expected = 10;
  EXPECT_EQ(CBackupEraseDlg::Position(5, expected), 50);
  EXPECT_EQ(CBackupEraseDlg::Position(10, expected), 66);
  EXPECT_EQ(CBackupEraseDlg::Position(11, expected), 73);
  EXPECT_EQ(expected, 15);
  // However long it lasts, the bar never reaches its end before the erase does.
  for (int seconds = 12; seconds < 5000; ++seconds) {
    // `expected` is carried from one second to the next, as it is for a running dialog, so the
    // estimate keeps growing ahead of the time.
    const int position = CBackupEraseDlg::Position(seconds, expected);
    ASSERT_LT(position, 100) << seconds;
  }
}

}  // namespace

// The same kind of used disc as in the session test, but here the user picks the erase. The
// earlier session and its files have to be gone, and the disc gets the name of the set.
TEST_F(BackupDisc, AUsedDiscIsErasedWhenTheUserChoosesSo) {
  const std::vector<fs::path> pictures = MakePictures(root / "trees" / "Alps", 3);
  Catalogue(pictures);
  capacity = 40000;
  fs::create_directories(root / "earlier" / "Holiday");
  std::ofstream(root / "earlier" / "Holiday" / "old.txt") << "earlier";
  std::unique_ptr<BackupEngine> engine = NewDiscBackup();
  int status = -1;
  Shell("xorriso -as mkisofs --emul-toc -J -R -V EARLIER -o '" + drive.string() + "' '" +
            (root / "earlier").string() + "' 2>/dev/null",
        &status);
  ASSERT_EQ(status, 0);

  picora::test::DialogScript script;
  script.Then([&](QWidget* modal) {
    auto* options = dynamic_cast<CBackupLoadDiscOptions*>(modal);
    ASSERT_NE(options, nullptr);
    // The dialog preselects adding a session, so the test has to change the selection itself. The
    // fourth entry is the session; its presence shows that the erase was a choice and not the only
    // way.
    auto* combo = options->GetDlgItem<ui::ComboBox>(CBackupLoadDiscOptions::kOptions);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetCount(), 4) << "the disc could take the backup as a session";
    static_cast<QComboBox*>(combo)->setCurrentIndex(1);  // the user picks the quick erase
    EXPECT_EQ(options->Option(), 1);
    options->EndDialog(ui::IDOK);
  });
  // The erase dialog may open before the reminder. The queued step deals with it and waits on for
  // the reminder.
  AnswerNameReminders(script, 1);
  ASSERT_EQ(PrepareWritePage(*engine), 1) << ::testing::PrintToString(boxes);
  RecordingProgress progress;
  ASSERT_EQ(engine->RunBackup(progress), 1) << ::testing::PrintToString(boxes);
  ASSERT_EQ(ejected.size(), 1u);
  EXPECT_EQ(Sessions(ejected[0]), 1) << "the earlier session was erased";
  const std::vector<std::string> files = DiscFiles(ejected[0]);
  EXPECT_FALSE(std::binary_search(files.begin(), files.end(), "/Holiday/old.txt"));
  EXPECT_EQ(engine->CurrentSet().location.rfind("/PicoraBK_", 0), 0u);
  EXPECT_EQ(VolumeId(ejected[0]), "Trips");
}

namespace {

// A rewritable disc whose erase lasts until the test lets it end.
class HeldErase : public disc::CBurnerWrapper {
 public:
  int Erase(int quick) override {
    std::unique_lock guard(lock_);
    started_ = true;
    quick_ = quick;
    changed_.notify_all();
    // The wait gives up the lock, so Started() and Release() can take it meanwhile. The predicate
    // covers a wake-up without cause and a Release that came before the wait.
    changed_.wait(guard, [this] { return released_; });
    return answer_;
  }
  bool Started() {
    std::lock_guard guard(lock_);
    return started_;
  }
  // The answer is stored under the same lock as the flag, so Erase cannot wake and return an old
  // one.
  void Release(int answer) {
    std::lock_guard guard(lock_);
    answer_ = answer;
    released_ = true;
    changed_.notify_all();
  }
  int Quick() {
    std::lock_guard guard(lock_);
    return quick_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool started_ = false, released_ = false;
  // -1 is neither of the values the test passes, so Quick() also tells whether Erase was called at
  // all.
  int answer_ = 0, quick_ = -1;
};

TEST(BackupEraseDlg, ItCannotBeClosedWhileTheEraseRunsAndAnswersItsResult) {
  struct Case {
    int quick, answer, result;
    const char* message;
  };
  for (const Case& c :
       {Case{1, 1, ui::IDOK, "正在快速清除光碟..."}, Case{0, 1, ui::IDOK, "正在完整清除光碟..."},
        Case{1, 0, ui::IDCANCEL, "正在快速清除光碟..."}}) {
    SCOPED_TRACE(c.quick * 10 + c.answer);
    HeldErase burner;
    CBackupEraseDlg dialog(&burner, c.quick, nullptr);
    // The first values are the ones the checks reject, so the test fails if the timer's look at
    // the dialog did not take place.
    bool stayed = false, cancelShown = true, checked = false;
    std::string message;
    // Looks at the dialog once its erase runs, from the events it lets through meanwhile.
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
      // Waits until this dialog is the active modal one and its erase has begun; before that the
      // attempts to close it would prove nothing. `checked` makes the look happen once.
      if (checked || QApplication::activeModalWidget() != &dialog || !burner.Started()) return;
      checked = true;
      message = dialog.GetDlgItemText(CBackupEraseDlg::kMessage);
      cancelShown = dialog.GetDlgItem(ui::IDCANCEL)->isEnabled();
      // Cancel, Enter and the close box: the dialog stays while the erase runs.
      dialog.OnCancel();
      dialog.OnOK();
      dialog.reject();
      stayed = dialog.isVisible() && !dialog.Finished();
      // Lets the erase end, after which the dialog closes by itself. Without this DoModal would
      // not return.
      burner.Release(c.answer);
    });
    look.start();
    // The erase's answer decides the result: 1 gives IDOK and 0 gives IDCANCEL, although Cancel
    // was pressed in all the cases.
    EXPECT_EQ(dialog.DoModal(), c.result);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(stayed);
    EXPECT_FALSE(cancelShown);
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(burner.Quick(), c.quick);
    EXPECT_TRUE(dialog.Finished());
  }
}

}  // namespace

namespace {

// The disc asked for arrives in a drive while the prompt is open: it closes by itself.
TEST(BackupInsertDisc, ItClosesOnceTheDiscOfItsLabelIsInADrive) {
  std::vector<platform::DiscDrive> drives = {
      {"/media/other", "", platform::DRIVE_CDROM, "OTHER", 1}};
  std::mutex lock;
  // Returns a copy made under the lock. The places below that change the list hold the lock just
  // for the change, because the dialog's own look at the drives takes it too and std::mutex must
  // not be locked twice by one thread.
  platform::SetDiscDriveLister([&] {
    std::lock_guard guard(lock);
    return drives;
  });
  struct Case {
    bool skipAllowed;
    bool insert;  // else the user skips or cancels
    int result;
  };
  for (const Case& c :
       {Case{true, true, ui::IDOK}, Case{false, true, ui::IDOK},
        Case{true, false, int(CInsertDisc::kSkip)}, Case{false, false, ui::IDCANCEL}}) {
    SCOPED_TRACE(c.skipAllowed * 10 + c.insert);
    {
      std::lock_guard guard(lock);
      // Drops the disc that an earlier case put in, so that each case starts with just the wrong
      // disc in a drive.
      drives.resize(1);
    }
    CInsertDisc dialog(nullptr);
    dialog.SetDisc("Trips", "Trips(2)", c.skipAllowed);
    bool skipShown = false, stayedWithOtherDisc = false;
    std::string name, label;
    QTimer act;
    act.setInterval(10);
    QObject::connect(&act, &QTimer::timeout, [&] {
      // `name` also serves as the mark that the step has been done: once it is filled in, later
      // ticks of the timer do nothing.
      if (QApplication::activeModalWidget() != &dialog || !name.empty()) return;
      name = dialog.GetDlgItemText(CInsertDisc::kName);
      label = dialog.GetDlgItemText(CInsertDisc::kLabel);
      skipShown = dialog.GetDlgItem(CInsertDisc::kSkip)->isVisibleTo(&dialog);
      dialog.OnMediaChanged();  // only another disc is in a drive
      stayedWithOtherDisc = dialog.isVisible();
      if (c.insert) {
        // Nothing tells the dialog about the new disc here, so it has to look at the drives again
        // by itself. The lock ends with this block.
        std::lock_guard guard(lock);
        drives.push_back({"/media/trips", "/dev/sr1", platform::DRIVE_CDROM, "Trips(2)", 7});
      } else if (c.skipAllowed) {
        static_cast<QAbstractButton*>(dialog.GetDlgItem(CInsertDisc::kSkip))->click();
      } else {
        dialog.OnCancel();
      }
    });
    act.start();
    EXPECT_EQ(dialog.DoModal(), c.result);
    EXPECT_EQ(name, "Trips");
    EXPECT_EQ(label, "Trips(2)");
    EXPECT_EQ(skipShown, c.skipAllowed);
    EXPECT_TRUE(stayedWithOtherDisc);
    // The root is the mount point of the drive whose label matched, and it stays empty when the
    // user skipped or cancelled.
    EXPECT_EQ(dialog.FoundRoot(), c.insert ? "/media/trips" : "");
  }
  // The lister refers to `drives` and `lock`, which end with this test.
  platform::SetDiscDriveLister({});
}

}  // namespace
