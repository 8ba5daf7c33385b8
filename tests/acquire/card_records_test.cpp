// A memory card's records in a real catalog: the card is known again by the volume serial of
// a FAT image made with a chosen volume ID, its rules come back as stored, a record whose
// rules are damaged leaves the card new, and the files taken in one run are not new in the
// next unless the camera wrote them again.
#include "acquire/sync/card_records.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "acquire_fixture.h"
#include "browser_window_fixture.h"
#include "catalog/storage/records.h"
#include "model/database_session.h"
#include "platform/volume_serial.h"

namespace {

namespace fs = std::filesystem;
using acquire_test::Quoted;

class CardRecordsTest : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    session = hub->GetDatabase();
    ASSERT_TRUE(session);
  }
  CDatabaseSession* session = nullptr;
};

TEST_F(CardRecordsTest, ACardIsKnownAgainByItsVolumeSerialWithItsRules) {
  const fs::path image = picora::test::MakeTempDir("card") / "card.img";
  ASSERT_EQ(acquire_test::Run("mkfs.vfat -C -i 1A2B3C4D -n CARD " + Quoted(image) + " 2048"), 0);
  const std::optional<DWORD> serial = platform::ProbeVolumeSerial(image.string());
  ASSERT_TRUE(serial);
  EXPECT_FALSE(acquire::FindSyncDevice(session, *serial)) << "a new card";

  acquire::SyncRules rules = acquire::SyncRules::NewCard("/home/u/Pictures");
  rules.storageChoice = acquire::kStorageCustom;
  rules.removalOption = acquire::kDoNotRemove;
  const auto id = acquire::AddSyncDevice(session, "Camera card", *serial, rules);
  ASSERT_TRUE(id);

  catalog::CollectionClass<catalog::CDBSyncDeviceRec> devices;
  ASSERT_TRUE(session->GetSyncDeviceList(devices));
  catalog::CDBSyncDeviceRec* stored = devices.GetFirst();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->identity, "439041101");
  EXPECT_EQ(stored->push, 255);
  EXPECT_EQ(stored->pull, 255);
  EXPECT_EQ(stored->SyncRulesSize(), 864);

  auto known = acquire::FindSyncDevice(session, *serial);
  ASSERT_TRUE(known);
  EXPECT_EQ(known->id, *id);
  EXPECT_EQ(known->name, "Camera card");
  EXPECT_EQ(known->rules, rules);
  EXPECT_FALSE(acquire::FindSyncDevice(session, *serial + 1));

  // Rules edited for good are what the next run reads.
  rules.removalOption = acquire::kRemoveAutomatically;
  rules.freePercentage = 30;
  ASSERT_TRUE(acquire::SaveSyncRules(session, *id, rules));
  known = acquire::FindSyncDevice(session, *serial);
  ASSERT_TRUE(known);
  EXPECT_EQ(known->rules, rules);
}

TEST_F(CardRecordsTest, ACardWhoseRulesAreDamagedIsNew) {
  const DWORD serial = 0x1A2B3C4D;
  for (const std::string& blob : {std::string(863, 'x'), std::string(864, 'x'), std::string()}) {
    catalog::CDBSyncDeviceRec record;
    record.name = "damaged " + std::to_string(blob.size());
    record.identity = "439041101";
    record.push = 255;
    record.pull = 255;
    record.SetSyncRules(blob.data(), std::uint32_t(blob.size()));
    ASSERT_TRUE(session->AddSyncDevice(record));
  }
  EXPECT_FALSE(acquire::FindSyncDevice(session, serial));
  EXPECT_FALSE(acquire::SaveSyncRules(session, 12345, acquire::SyncRules()));
  // A good record after the damaged ones is the card's.
  const auto id = acquire::AddSyncDevice(session, "good", serial, acquire::SyncRules());
  ASSERT_TRUE(id);
  const auto known = acquire::FindSyncDevice(session, serial);
  ASSERT_TRUE(known);
  EXPECT_EQ(known->id, *id);
}

TEST_F(CardRecordsTest, FilesTakenInOneRunAreNotNewInTheNextUnlessWrittenAgain) {
  const auto id = acquire::AddSyncDevice(session, "card", 7, acquire::SyncRules());
  ASSERT_TRUE(id);
  const fs::path card = picora::test::MakeTempDir("dcim");
  const char* names[] = {"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG"};
  std::vector<acquire::CardFile> files;
  for (const char* name : names) {
    picora::test::WriteFile(card / name, std::string("picture ") + name);
    acquire::CardFile file;
    ASSERT_TRUE(acquire::ReadCardFile((card / name).string(), name, file));
    files.push_back(file);
  }
  EXPECT_EQ(files[0].size, 20u);
  EXPECT_FALSE(acquire::ReadCardFile((card / "none.jpg").string(), "none.jpg", files[0]));
  acquire::RecordTakenFile(session, *id, files[0]);
  acquire::RecordTakenFile(session, *id, files[1]);
  acquire::RecordTakenFile(session, *id + 1, files[2]);  // another card's

  std::vector<acquire::TakenFileRecord> taken = acquire::ReadTakenFiles(session, *id);
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(acquire::SelectNewFiles(files, taken), (std::vector<bool>{false, false, true}));

  // The camera writes IMG_0002.JPG again: a new time makes it new.
  const fs::path again = card / names[1];
  struct timespec times[2] = {{0, UTIME_OMIT}, {1700000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, again.c_str(), times, 0), 0);
  ASSERT_TRUE(acquire::ReadCardFile(again.string(), names[1], files[1]));
  EXPECT_EQ(acquire::SelectNewFiles(files, taken), (std::vector<bool>{false, true, true}));

  acquire::DropTakenRecords(session, {taken[0].id});
  taken = acquire::ReadTakenFiles(session, *id);
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].name, "IMG_0002.JPG");
}

}  // namespace
