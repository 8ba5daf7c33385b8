// The plug-in host driven through real plug-in files: loading and its failure results, the
// call wrappers, registration with the information cache, ordering, lookups and the decoder
// choice, result texts and the fault paths with the quarantine.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/messages.h"
#include "platform/registry.h"
#include "plugins/plugin_manager.h"
#include "plugins/result_texts.h"
#include "test_env.h"

namespace picora::test {
namespace {

namespace fs = std::filesystem;
using plugins::ID_PlugIn;
using plugins::PlugIn;
using plugins::PlugInManager;

fs::path TestPlugIn(const std::string& name) {
  return fs::path(PICORA_TEST_PLUGIN_DIR) / (name + ".apl");
}

// Records the questions of the fault handling and answers as told.
struct ScriptedPrompts : plugins::FaultPrompts {
  bool quarantineAnswer = false;
  plugins::FaultDialogAnswer dialogAnswer;
  std::vector<std::string> questions;
  std::vector<std::string> dialogs;
  bool AskQuarantine(const std::string& caption, const std::string& text) override {
    questions.push_back(caption + ": " + text);
    return quarantineAnswer;
  }
  plugins::FaultDialogAnswer ShowFaultDialog(PlugIn& plugIn, const std::string& message) override {
    dialogs.push_back(plugIn.FileName() + ": " + message);
    return dialogAnswer;
  }
};

// A manager over an in-memory registry and a plug-in folder of copies of the test files.
class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTempDir("apl");
    appFolder_ = MakeTempDir("app");
    manager_ = std::make_unique<PlugInManager>(&store_, &prompts_);
  }

  void Install(const std::string& plugIn, const std::string& asName = {}) {
    fs::copy_file(TestPlugIn(plugIn), folder_ / (asName.empty() ? plugIn + ".apl" : asName),
                  fs::copy_options::overwrite_existing);
  }

  void Start() {
    store_.Key(plugins::kSettingsKeyPath)->SetString("PIFolderV2", folder_.string());
    plugins::InitRecord record;
    record.applicationFolder = appFolder_.string();
    manager_->Initialize(record);
  }

  // A fresh manager over the same registry, as at the next start of the program.
  void Restart() {
    manager_.reset();
    manager_ = std::make_unique<PlugInManager>(&store_, &prompts_);
    Start();
  }

  ID_PlugIn* Decoder(const std::string& fileName) {
    plugins::PlugInTable decoders;
    manager_->GetDecoderPlugIns(decoders);
    for (PlugIn* p : decoders)
      if (p->FileName() == fileName) return static_cast<ID_PlugIn*>(p);
    return nullptr;
  }

  plugins::MemorySettingsStore store_;
  ScriptedPrompts prompts_;
  fs::path folder_;
  fs::path appFolder_;
  std::unique_ptr<PlugInManager> manager_;
};

// A picture of the test decoders' own format: "TST1", width, height, grey pixels.
std::string TestPicture() {
  return std::string("TST1\x02\x01\x10\x20", 8);
}

struct Request {
  explicit Request(std::string bytes, std::string name = {})
      : bytes_(std::move(bytes)), name_(std::move(name)) {
    request.data = reinterpret_cast<const uint8_t*>(bytes_.data());
    request.size = bytes_.size();
    request.name = name_.empty() ? nullptr : name_.c_str();
  }
  IDP_OpenRequestS request{};

 private:
  std::string bytes_;
  std::string name_;
};

TEST_F(HostTest, LoadReportsEachFailureAndSetsFlags) {
  Start();
  struct Case {
    const char* file;
    int result;
    uint16_t flags;
  };
  const Case cases[] = {
      {"id_good", 0, PlugIn::kValid | PlugIn::kEnabled | PlugIn::kHasDialog | PlugIn::kHasHelp},
      {"id_missing", 2, PlugIn::kEnabled},
      {"id_initfail", 3, PlugIn::kEnabled},
      {"no_such_file", 1, PlugIn::kEnabled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ID_PlugIn decoder(manager_.get());
    decoder.path = TestPlugIn(c.file).string();
    EXPECT_EQ(decoder.Load(), c.result);
    EXPECT_EQ(decoder.flags, c.flags);
    EXPECT_EQ(decoder.ready, c.result == 0);
    EXPECT_EQ(decoder.module != nullptr, c.result == 0);
  }
  ID_PlugIn good(manager_.get());
  good.path = TestPlugIn("id_good").string();
  ASSERT_EQ(good.Load(), 0);
  EXPECT_EQ(good.Load(), 0);  // already loaded and ready
  EXPECT_EQ(good.Info()->Description(), "Test decoder");
  EXPECT_EQ(good.GetDisplayText(PlugIn::kFileTypesColumn), "TST");
  good.Unload();
  EXPECT_EQ(good.module, nullptr);
  EXPECT_NE(good.Info(), nullptr);  // the information stays
}

TEST_F(HostTest, WrappersRefuseDisabledAndReportMissingEntries) {
  Start();
  ID_PlugIn decoder(manager_.get());
  decoder.path = TestPlugIn("id_good").string();
  decoder.flags &= uint16_t(~PlugIn::kEnabled);
  Request r(TestPicture(), "/pictures/a.tst");
  IDP_HIMAGE handle = nullptr;
  EXPECT_EQ(decoder.OpenImage(&r.request, &handle), IDP_ERR_DISABLED);
  EXPECT_EQ(decoder.module, nullptr);  // nothing was loaded
  EXPECT_EQ(decoder.Init(true), -4);   // forced: the test passes, but nothing is resolved yet

  decoder.flags |= PlugIn::kEnabled;
  ASSERT_EQ(decoder.OpenImage(&r.request, &handle), 0);
  IDP_ExtractRequestS audio{IDP_EXTRACT_AUDIO, "/nowhere", 0};
  EXPECT_EQ(decoder.GetAudio(handle, &audio), IDP_ERR_NOT_IMPLEMENTED);
  IDP_ImageInfoS info{};
  EXPECT_EQ(decoder.GetImageInfo(handle, &info), 0);
  EXPECT_EQ(info.width, 2);
  EXPECT_EQ(decoder.CloseImage(handle), 0);
}

// Each kind's wrappers reach the entry they are named after (and report the optional entries
// the file does not export as missing).
TEST_F(HostTest, EveryKindsWrappersReachTheirEntries) {
  Install("all_kinds");
  Start();
  ASSERT_EQ(manager_->RegisterPlugIns(-1), 5);
  plugins::PlugInTable table;

  manager_->GetEncoderPlugIns(table);
  auto* encoder = static_cast<plugins::IE_PlugIn*>(table.at(0));
  uint32_t formats[30];
  uint32_t count = 30;
  EXPECT_EQ(
      encoder->GetValidPixelFormats(PI_FORMAT_ID('T', 'S', 'T', '1'), nullptr, &count, formats), 0);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(formats[0], 40u);
  const IEP_TargetS target{0, PI_FORMAT_ID('T', 'S', 'T', '1'), "/tmp/x.tst"};
  const IEP_PageS page{};
  EXPECT_EQ(encoder->ImageEncode(&target, nullptr, nullptr, &page, nullptr), 0);
  IEP_HENCODE handle = nullptr;
  EXPECT_EQ(encoder->ImageEncodeStart(1, &target, nullptr, &handle), -4);  // one page per file
  EXPECT_EQ(encoder->JpegTransform(), nullptr);

  manager_->GetArchivePlugIns(table);
  auto* archive = static_cast<plugins::AM_PlugIn*>(table.at(0));
  const AMP_OpenRequestS open{1, "/p/archive.zip", nullptr, nullptr};
  AMP_HARCHIVE opened = nullptr;
  EXPECT_EQ(archive->OpenArchive(&open, &opened), 0);
  uint8_t zeroed[12] = {};
  EXPECT_EQ(archive->CloseArchive(opened, zeroed), 0);
  AMP_HDECODE decode = nullptr;
  EXPECT_EQ(archive->FileDecodeStart(opened, &decode, nullptr, nullptr), AMP_ERR_NOT_IMPLEMENTED);
  std::string text;
  EXPECT_EQ(plugins::GetArchiveErrorText(archive, -1000, text), 0);  // no GetError entry
  EXPECT_EQ(text, "發生一個內部錯誤。");

  manager_->GetCameraPlugIns(table);
  auto* camera = static_cast<plugins::DC_PlugIn*>(table.at(0));
  uint32_t zero = 0;
  DCP_HCONNECT connection = nullptr;
  EXPECT_EQ(camera->Connect(&zero, &connection), 0);
  EXPECT_EQ(camera->Disconnect(connection), 0);
  EXPECT_EQ(camera->DeleteFile(connection, 1), DCP_ERR_NOT_IMPLEMENTED);
  EXPECT_EQ(camera->ShowPlugInDialog(nullptr), DCP_ERR_NOT_IMPLEMENTED);

  manager_->GetCommandPlugIns(table);
  auto* command = static_cast<plugins::CX_PlugIn*>(table.at(0));
  CXP_InvocationS invocation{};
  invocation.magic = 2047;
  uint32_t result = 0;
  EXPECT_EQ(command->InvokeCommand(&invocation, &result), 0);
  EXPECT_EQ(result, 3u);

  manager_->GetPanePlugIns(table);
  auto* pane = static_cast<plugins::PX_PlugIn*>(table.at(0));
  EXPECT_EQ(pane->Info()->Description(), "Test panes");
  ASSERT_EQ(pane->Info()->records.size(), 1u);
  EXPECT_EQ(pane->Info()->records[0].size(), 16u);  // copied with the length its first field gives
  PXP_StartS start{};
  start.magic = 4095;
  EXPECT_EQ(pane->StartPane(&start), 0);
  EXPECT_EQ(pane->Help(nullptr, 1, 0), -4);

  // A disabled plug-in of any kind is refused with its kind's code.
  command->flags &= uint16_t(~PlugIn::kEnabled);
  EXPECT_EQ(command->InvokeCommand(&invocation, &result), CXP_ERR_DISABLED);
  pane->flags &= uint16_t(~PlugIn::kEnabled);
  EXPECT_EQ(pane->StartPane(&start), PXP_ERR_DISABLED);
}

TEST_F(HostTest, ResultTextsPerKindAndFromThePlugIn) {
  Start();
  struct Case {
    int (*lookup)(PlugIn*, int, std::string&);
    int code;
    const char* text;
  };
  const Case cases[] = {
      {plugins::GetDecoderErrorText, 0, "操作成功完成。"},
      {plugins::GetDecoderErrorText, -7, "原始資料流已破壞"},
      {plugins::GetDecoderErrorText, -14, "發生一個內部錯誤。"},
      {plugins::GetEncoderErrorText, -5, "當嘗試寫入到目標地時發生一個錯誤。目標盤已滿或寫保護。"},
      {plugins::GetEncoderErrorText, -13, "指定音效檔案不存在或無效。"},
      {plugins::GetArchiveErrorText, -10, "發生一個內部錯誤。"},
      {plugins::GetArchiveErrorText, -6, "因為密碼無效或沒有輸入, 資料不能解壓縮。"},
      {plugins::GetCommandErrorText, -5, "插件不支援請求命令。"},
      {plugins::GetCommandErrorText, -1000, "發生一個內部錯誤。"},
  };
  for (const Case& c : cases) {
    std::string text;
    EXPECT_EQ(c.lookup(nullptr, c.code, text), 0);
    EXPECT_EQ(text, c.text) << c.code;
  }
  ID_PlugIn decoder(manager_.get());
  decoder.path = TestPlugIn("id_good").string();
  std::string text;
  EXPECT_EQ(plugins::GetDecoderErrorText(&decoder, -1000, text), 0);
  EXPECT_EQ(text, "the test decoder's own trouble");
  EXPECT_EQ(plugins::GetDecoderErrorText(&decoder, -1001, text),
            0);  // the plug-in has no text for it
  EXPECT_EQ(text, "發生一個內部錯誤。");
}

TEST_F(HostTest, RegistrationOrdersCachesAndKeepsPlugInsUnloaded) {
  Install("id_good", "b_good.apl");
  Install("id_good", "A_good.apl");
  Install("id_crash");
  Install("id_missing");
  Install("id_initfail");
  Install("all_kinds");
  Start();
  EXPECT_EQ(manager_->RegisterPlugIns(-1), 8);  // three decoders, five kinds of all_kinds

  plugins::PlugInTable decoders;
  manager_->GetDecoderPlugIns(decoders);
  std::vector<std::string> order;
  for (PlugIn* p : decoders) {
    order.push_back(p->FileName() + "=" + std::to_string(p->priority));
    EXPECT_EQ(p->module, nullptr);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"A_good.apl=0", "b_good.apl=1", "id_crash.apl=2"}));
  plugins::PlugInTable commands;
  manager_->GetCommandPlugIns(commands);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0]->priority, 0x8000);
  // The short command record is copied with its last 40 bytes zeroed.
  EXPECT_STREQ(commands[0]->Info()->Command(0).name, "Do the test thing");
  EXPECT_EQ(commands[0]->Info()->Command(0).selection, 0u);
  std::string version;
  EXPECT_TRUE(store_.Key(std::string(plugins::kSettingsKeyPath) + "\\all_kinds")
                  ->GetString("version", version));
  EXPECT_EQ(version, "2.3.4.0005");

  // The next start takes everything from the cache: nothing is loaded, the order stays.
  Restart();
  EXPECT_EQ(manager_->RegisterPlugIns(plugins::kDecoder), 3);
  ID_PlugIn* a = Decoder("A_good.apl");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->module, nullptr);
  EXPECT_EQ(a->Info()->formats.at(0).ExtensionList(), (std::vector<std::string>{"tst", "test"}));
  EXPECT_EQ(manager_->GetDecoderFormatColor(PI_FORMAT_ID('T', 'S', 'T', '1')), 0x00123456);
  // First use loads it.
  Request r(TestPicture(), (folder_ / "x.tst").string());
  IDP_HIMAGE handle = nullptr;
  EXPECT_EQ(manager_->FindDecoderForFile(&r.request, nullptr, &handle, true), a);
  EXPECT_NE(a->module, nullptr);
  a->CloseImage(handle);
}

TEST_F(HostTest, CacheRefreshesChangedFileButKeepsItsPlace) {
  Install("id_good", "a.apl");
  Install("id_good", "b.apl");
  Start();
  manager_->RegisterPlugIns(plugins::kDecoder);
  // The user moved b before a.
  Decoder("a.apl")->priority = 1;
  Decoder("b.apl")->priority = 0;
  Decoder("b.apl")->flags &= uint16_t(~PlugIn::kEnabled);
  manager_->SaveAllInfoToCache(-1);

  Restart();
  const fs::file_time_type later =
      fs::last_write_time(folder_ / "b.apl") + std::chrono::seconds(10);
  fs::last_write_time(folder_ / "b.apl", later);  // b was replaced by a newer build
  manager_->RegisterPlugIns(plugins::kDecoder);
  plugins::PlugInTable decoders;
  manager_->GetDecoderPlugIns(decoders);
  ASSERT_EQ(decoders.size(), 2u);
  EXPECT_EQ(decoders[0]->FileName(), "b.apl");         // the stored place survives
  EXPECT_TRUE(decoders[0]->flags & PlugIn::kEnabled);  // but its stored flags do not
  EXPECT_TRUE(Decoder("a.apl")->flags & PlugIn::kEnabled);
}

TEST_F(HostTest, RegistrationMaskAndFilesThatImplementNothing) {
  Install("id_missing");
  Install("all_kinds");
  Start();
  EXPECT_EQ(manager_->RegisterPlugIns(plugins::kEncoder | plugins::kPane), 2);
  plugins::PlugInTable all;
  manager_->GetAllPlugIns(all);
  ASSERT_EQ(all.size(), 2u);
  // The decoder file without a required entry is remembered as not valid for its kind.
  std::vector<uint8_t> value;
  ASSERT_TRUE(
      manager_->CacheKey(plugins::kEncoder)->GetData((folder_ / "all_kinds.apl").string(), value));
  Restart();
  EXPECT_EQ(manager_->RegisterPlugIns(plugins::kDecoder), 0);
  ASSERT_TRUE(
      manager_->CacheKey(plugins::kDecoder)->GetData((folder_ / "id_missing.apl").string(), value));
  EXPECT_EQ(value.size(), 20u);  // the header chunk alone
}

TEST_F(HostTest, DecoderChoiceByPreferenceExtensionAndFallback) {
  Install("id_crash");  // lists "tst" too, but opens nothing it can read
  Install("id_good");
  Start();
  manager_->RegisterPlugIns(plugins::kDecoder);
  ID_PlugIn* good = Decoder("id_good.apl");
  ID_PlugIn* other = Decoder("id_crash.apl");
  ASSERT_TRUE(good && other);

  struct Case {
    const char* name;
    bool noFallback;
    ID_PlugIn* preferred;
    ID_PlugIn* expected;
  };
  const Case cases[] = {
      {nullptr, false, nullptr, nullptr},           // nameless: only loaded decoders are tried
      {"/p/photo.TST", true, nullptr, good},        // extension without case
      {"/p/archive.tar.tst", true, nullptr, good},  // the last extension counts
      {"/p/photo.jpg", true, nullptr, nullptr},     // nobody lists it: no fallback for a name
      {"/p/photo.jpg", false, good, good},          // the preferred decoder comes first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(nameless)");
    Request r(TestPicture(), c.name ? c.name : "");
    EXPECT_EQ(manager_->FindDecoderForFile(&r.request, c.preferred, nullptr, c.noFallback),
              c.expected);
  }
  // Once a decoder is loaded, a nameless stream falls back to it.
  Request nameless(TestPicture());
  ASSERT_NE(good->module, nullptr);
  IDP_HIMAGE handle = nullptr;
  EXPECT_EQ(manager_->FindDecoderForFile(&nameless.request, nullptr, &handle, false), good);
  ASSERT_NE(handle, nullptr);
  good->CloseImage(handle);
  // A disabled decoder is passed over.
  good->flags &= uint16_t(~PlugIn::kEnabled);
  Request named(TestPicture(), "/p/photo.tst");
  EXPECT_EQ(manager_->FindDecoderForFile(&named.request, nullptr, nullptr, true), nullptr);
}

// A nameless stream's search reads which decoders have their entries while another thread
// loads one of them: the entries are read under the lock the load writes them under (the
// thread sanitizer's preset reports the race the search had).
TEST_F(HostTest, ANamelessSearchMeetsALoadOnAnotherThread) {
  Install("id_good");
  Start();
  manager_->RegisterPlugIns(plugins::kDecoder);
  ID_PlugIn* good = Decoder("id_good.apl");
  ASSERT_NE(good, nullptr);
  Request nameless(TestPicture());
  for (int round = 0; round < 20; ++round) {
    good->Unload();
    std::atomic<bool> loaded{false};
    std::thread loader([&] {
      EXPECT_EQ(good->Load(), 0);
      loaded = true;
    });
    ID_PlugIn* found = nullptr;
    while (!found) {
      const bool wasLoaded = loaded;
      IDP_HIMAGE handle = nullptr;
      found = manager_->FindDecoderForFile(&nameless.request, nullptr, &handle, false);
      if (found) found->CloseImage(handle);
      if (wasLoaded && !found) break;
    }
    loader.join();
    EXPECT_EQ(found, good) << round;
  }
}

TEST_F(HostTest, LookupsAndFilterTexts) {
  Install("id_good");
  Install("all_kinds");
  Start();
  manager_->RegisterPlugIns(-1);
  int index = -5;
  EXPECT_NE(manager_->FindDecoderByExtension("TEST", &index), nullptr);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(manager_->FindDecoderByExtension("jpg", &index), nullptr);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(manager_->GetDecoderFormatForFile("a.b.tst"), PI_FORMAT_ID('T', 'S', 'T', '1'));
  EXPECT_EQ(manager_->GetDecoderFormatForFile("noextension"), PI_FORMAT_UNKNOWN);
  EXPECT_TRUE(manager_->IsDecoderFile("x.Tst"));
  std::string name;
  EXPECT_TRUE(manager_->GetDecoderFormatName(name, PI_FORMAT_ID('T', 'S', 'T', '1'), false));
  EXPECT_EQ(name, "tst");
  EXPECT_EQ(manager_->GetDecoderFormatColor(99), -1);

  std::string filter;
  const size_t written = manager_->BuildOpenFilter(filter, true);
  EXPECT_EQ(written, filter.size());
  EXPECT_EQ(filter, std::string("TST Test pictures (*.tst;*.test)\0*.tst;*.test\0", 46));
  manager_->BuildOpenFilter(filter, false);
  EXPECT_EQ(filter, std::string("全部圖像檔案\0*.tst;*.test\0", 32));
  EXPECT_EQ(manager_->OpenNameFilters(true),
            (std::vector<std::string>{"TST Test pictures (*.tst *.test)"}));

  EXPECT_EQ(manager_->BuildSaveFilter(filter, PI_FORMAT_ID('T', 'S', 'T', '1')), 1);
  EXPECT_EQ(filter,
            std::string("AAA - Another format\0*.aaa\0tst - Test pictures\0*.tst\0\0\0", 55));
  EXPECT_EQ(manager_->BuildSaveFilter(filter, 12345), 0);
  std::string extension;
  EXPECT_TRUE(manager_->GetEncoderExtension(PI_FORMAT_ID('T', 'S', 'T', '1'), &extension));
  EXPECT_EQ(extension, "tst");
  EXPECT_FALSE(manager_->GetEncoderExtension(PI_FORMAT_ID('T', 'S', 'T', '1'), nullptr));

  // Encoders: by id only enabled ones, by extension disabled ones too.
  plugins::PlugInTable encoders;
  manager_->GetEncoderPlugIns(encoders);
  ASSERT_EQ(encoders.size(), 1u);
  encoders[0]->flags &= uint16_t(~PlugIn::kEnabled);
  EXPECT_EQ(manager_->FindEncoderById(PI_FORMAT_ID('A', 'A', 'A', 0), &index), nullptr);
  // The extension as a file name carries it, in any case ("photo.JPG").
  for (const char* extension : {"aaa", "AAA", "Aaa"}) {
    index = -1;
    EXPECT_EQ(manager_->FindEncoderByExtension(extension, &index), encoders[0]) << extension;
    EXPECT_EQ(index, 1);
  }
  EXPECT_EQ(manager_->FindEncoderByExtension("aa", &index), nullptr);

  EXPECT_TRUE(manager_->IsArchiveFile("backup.ZIP"));
  EXPECT_NE(manager_->FindArchiveHandler("/p/backup.zip"), nullptr);
  EXPECT_NE(manager_->FindArchiveHandler("/p/archive"), nullptr);  // probed: the plug-in opens it
  EXPECT_EQ(manager_->FindArchiveHandler("/p/other"), nullptr);
  EXPECT_NE(manager_->FindCameraPlugIn("test camera", &index), nullptr);
  EXPECT_EQ(manager_->FindCameraPlugIn("Another", &index), nullptr);
}

TEST_F(HostTest, FaultInOpenAnsweredYesQuarantinesTheFile) {
  Install("id_crash");
  Install("id_good");
  Start();
  manager_->RegisterPlugIns(plugins::kDecoder);
  prompts_.quarantineAnswer = true;
  const std::string path = (folder_ / "broken.tst").string();
  Request r("CRASH and burn", path);
  EXPECT_EQ(manager_->FindDecoderForFile(&r.request, nullptr, nullptr, true), nullptr);
  ASSERT_EQ(prompts_.questions.size(), 1u);
  EXPECT_NE(prompts_.questions[0].find("broken.tst is corrupt"), std::string::npos);
  EXPECT_TRUE(prompts_.dialogs.empty());
  ID_PlugIn* crash = Decoder("id_crash.apl");
  EXPECT_TRUE(crash->flags & PlugIn::kEnabled);  // the file was blamed, not the plug-in
  EXPECT_EQ(manager_->GetQuarantine().files(), std::vector<std::string>{path});

  // From now on every decoder refuses the file before loading anything.
  crash->Unload();
  IDP_HIMAGE handle = nullptr;
  EXPECT_EQ(crash->OpenImage(&r.request, &handle), IDP_ERR_CORRUPT);
  EXPECT_EQ(crash->module, nullptr);
  // The list lives in the registry: a new start refuses it too; a label never matches.
  Restart();
  EXPECT_TRUE(manager_->GetQuarantine().IsQuarantined(&r.request));
  Request label("CRASH", "broken.tst");
  EXPECT_FALSE(manager_->GetQuarantine().IsQuarantined(&label.request));
  manager_->GetQuarantine().Apply(false);  // quarantine switched off: the file opens normally
  EXPECT_FALSE(manager_->GetQuarantine().IsQuarantined(&r.request));
}

TEST_F(HostTest, FaultAnsweredNoShowsDialogAndDisables) {
  Install("id_crash");
  Start();
  manager_->RegisterPlugIns(plugins::kDecoder);
  prompts_.quarantineAnswer = false;
  prompts_.dialogAnswer = {true, true};
  Request r("CRASH", (folder_ / "broken.tst").string());
  ID_PlugIn* crash = Decoder("id_crash.apl");
  IDP_HIMAGE handle = nullptr;
  EXPECT_EQ(crash->OpenImage(&r.request, &handle), IDP_ERR_DISABLED);
  EXPECT_EQ(prompts_.questions.size(), 1u);
  ASSERT_EQ(prompts_.dialogs.size(), 1u);
  EXPECT_NE(prompts_.dialogs[0].find("偵測到此外掛程式已造成無法復原的錯誤"), std::string::npos);
  EXPECT_FALSE(crash->flags & PlugIn::kEnabled);
  EXPECT_EQ(crash->module, nullptr);
  // "永遠停用(&P)": disabled after a restart too.
  Restart();
  manager_->RegisterPlugIns(plugins::kDecoder);
  EXPECT_FALSE(Decoder("id_crash.apl")->flags & PlugIn::kEnabled);
}

TEST_F(HostTest, FaultOnAnOpenHandleIsBlamedOnItsFile) {
  Install("id_crashinfo");
  Start();
  manager_->RegisterPlugIns(plugins::kDecoder);
  prompts_.quarantineAnswer = true;
  const std::string path = (folder_ / "late.tst").string();
  Request r("CRASH", path);
  ID_PlugIn* decoder = Decoder("id_crashinfo.apl");
  IDP_HIMAGE handle = nullptr;
  ASSERT_EQ(decoder->OpenImage(&r.request, &handle), 0);
  IDP_ImageInfoS info{};
  EXPECT_EQ(decoder->GetImageInfo(handle, &info), IDP_ERR_DISABLED);
  EXPECT_EQ(manager_->GetQuarantine().files(), std::vector<std::string>{path});
  decoder->CloseImage(handle);
}

// A fault on a worker thread is answered on the user-interface thread: the worker gets its
// failure code at once, without waiting for the question.
TEST_F(HostTest, FaultOnAWorkerIsHandledOnTheUserInterfaceThread) {
  Install("id_crash");
  Start();
  manager_->RegisterPlugIns(plugins::kDecoder);
  prompts_.quarantineAnswer = true;
  platform::MessageQueue queue;  // this thread is the user-interface thread
  platform::MessageDispatcher* previous = platform::SetMessageDispatcher(&queue);
  const std::string path = (folder_ / "broken.tst").string();
  int result = 0;
  std::thread worker([&] {
    Request r("CRASH", path);
    IDP_HIMAGE handle = nullptr;
    result = Decoder("id_crash.apl")->OpenImage(&r.request, &handle);
  });
  worker.join();  // the worker finished without an answer
  EXPECT_EQ(result, IDP_ERR_DISABLED);
  EXPECT_TRUE(prompts_.questions.empty());
  EXPECT_EQ(queue.Pump(1000), 1u);
  EXPECT_EQ(prompts_.questions.size(), 1u);
  EXPECT_EQ(manager_->GetQuarantine().files(), std::vector<std::string>{path});
  platform::SetMessageDispatcher(previous);
}

TEST_F(HostTest, SuppressedPromptsOnlyTrace) {
  Install("id_crash");
  Start();
  manager_->RegisterPlugIns(plugins::kDecoder);
  manager_->SuppressFaultPrompts();
  Request r("CRASH", (folder_ / "broken.tst").string());
  IDP_HIMAGE handle = nullptr;
  EXPECT_EQ(Decoder("id_crash.apl")->OpenImage(&r.request, &handle), IDP_ERR_DISABLED);
  EXPECT_TRUE(prompts_.questions.empty());
  EXPECT_TRUE(prompts_.dialogs.empty());
  EXPECT_TRUE(Decoder("id_crash.apl")->flags & PlugIn::kEnabled);
}

// Scans that overlap hold the prompts back until the last one ends; a fault met on a worker
// during a scan stays silent when its reaction runs after the scan.
TEST_F(HostTest, TheScanningFlagSilencesFaultsUntilTheLastScanClearsIt) {
  Install("id_crash");
  Start();
  manager_->RegisterPlugIns(plugins::kDecoder);
  prompts_.quarantineAnswer = false;
  const std::string path = (folder_ / "broken.tst").string();
  auto fault = [&] {
    Request r("CRASH", path);
    IDP_HIMAGE handle = nullptr;
    return Decoder("id_crash.apl")->OpenImage(&r.request, &handle);
  };
  manager_->SetScanningFlag();
  manager_->SetScanningFlag();
  EXPECT_EQ(fault(), IDP_ERR_DISABLED);
  manager_->ClearScanningFlag();
  EXPECT_TRUE(manager_->IsScanning()) << "the other scan still runs";
  EXPECT_EQ(fault(), IDP_ERR_DISABLED);
  EXPECT_TRUE(prompts_.questions.empty());

  platform::MessageQueue queue;
  platform::MessageDispatcher* previous = platform::SetMessageDispatcher(&queue);
  std::thread worker([&] { EXPECT_EQ(fault(), IDP_ERR_DISABLED); });
  worker.join();
  manager_->ClearScanningFlag();
  manager_->ClearScanningFlag();  // one too many changes nothing
  EXPECT_FALSE(manager_->IsScanning());
  EXPECT_EQ(queue.Pump(1000), 1u);
  platform::SetMessageDispatcher(previous);
  EXPECT_TRUE(prompts_.questions.empty()) << "met during the scan";
  EXPECT_TRUE(prompts_.dialogs.empty());

  EXPECT_EQ(fault(), IDP_ERR_DISABLED);
  EXPECT_EQ(prompts_.questions.size(), 1u) << "after the scans the user is asked again";
  manager_->SetScanningFlag();
  manager_->StopUserInterface();
  manager_->ClearScanningFlag();
  EXPECT_TRUE(manager_->SuppressingFaultPrompts()) << "the end of a scan keeps a shut-down quiet";
}

TEST_F(HostTest, LegacyFolderIsScannedTooAndOnlyOnce) {
  Install("id_good", "a.apl");
  const fs::path legacy = MakeTempDir("legacy");
  fs::copy_file(TestPlugIn("id_good"), legacy / "a.apl");
  fs::copy_file(TestPlugIn("id_good"), legacy / "b.APL");  // the extension compares without case
  struct Case {
    std::string legacyFolder;
    int registered;
  };
  const Case cases[] = {
      {legacy.string(), 3},         // a file in both folders counts once per path
      {folder_.string() + "/", 1},  // the primary folder again: scanned once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legacyFolder);
    store_.Key(plugins::kLegacyKeyPath)->SetString("PIFolder", c.legacyFolder);
    Restart();
    EXPECT_EQ(manager_->RegisterPlugIns(plugins::kDecoder), c.registered);
  }
}

TEST_F(HostTest, OutsideProductChangeRefreshesItsPlugInOnce) {
  Start();
  // Never seen before (-1): the media decoder is asked once, then trusted again.
  EXPECT_TRUE(manager_->NeedsInfoRefresh("/apl/DO_VUZIR.AZU"));
  EXPECT_FALSE(manager_->NeedsInfoRefresh("/apl/do_vuzir.azu"));
  EXPECT_FALSE(manager_->NeedsInfoRefresh("/apl/other.apl"));
  DWORD state = 7;
  ASSERT_TRUE(store_.Key(plugins::kSettingsKeyPath, plugins::Roots::kMachine)
                  ->GetDWORD("LAST-QT-STATE", state));
  EXPECT_EQ(state, 0u);
}

TEST_F(HostTest, SettingsReadAtInitialisation) {
  struct Case {
    std::vector<uint8_t> value;
    bool guarded;
  };
  const Case cases[] = {{{0}, false}, {{1}, true}, {{0, 0, 0, 0}, true}, {{}, true}};
  for (const Case& c : cases) {
    auto* key = store_.Key(plugins::kSettingsKeyPath);
    if (c.value.empty())
      static_cast<plugins::MemorySettingsKey*>(key)->Remove("HandleExceptions");
    else
      key->SetBinary("HandleExceptions", c.value.data(), c.value.size());
    Start();
    EXPECT_EQ(manager_->HandleExceptions(), c.guarded) << c.value.size();
  }
  EXPECT_EQ(manager_->PrimaryFolder(), folder_.string() + "/");
  EXPECT_EQ(std::string(manager_->HostInfo()->productName), "Picora");
}

}  // namespace
}  // namespace picora::test

namespace picora::test {
namespace {

// The settings live in the program's registry store: written to the machine's key when it
// may be written, else to the user's, and read back from whichever holds them.
TEST(RegistrySettings, WritesFallBackToTheUserAndReadsFindThem) {
  plugins::RegistrySettingsStore store;
  plugins::SettingsKey* key = store.Key("Software\\Zav Systems\\PlugIns\\V2\\Test");
  ASSERT_TRUE(key->SetDWORD("value", 7));
  DWORD read = 0;
  ASSERT_TRUE(key->GetDWORD("value", read));
  EXPECT_EQ(read, 7u);

  platform::SetRegistryRootWritable(platform::HKEY_LOCAL_MACHINE, false);
  EXPECT_TRUE(key->SetString("text", "user copy"));
  std::string text;
  EXPECT_TRUE(key->GetString("text", text));
  EXPECT_EQ(text, "user copy");
  EXPECT_FALSE(store.Key("Software\\Zav Systems\\PlugIns\\V2\\Test", plugins::Roots::kMachine)
                   ->GetString("text", text));
  platform::SetRegistryRootWritable(platform::HKEY_LOCAL_MACHINE, true);

  // A later machine-wide write removes the user's copy, so it cannot shadow the new value.
  EXPECT_TRUE(key->SetString("text", "machine copy"));
  EXPECT_FALSE(store.Key("Software\\Zav Systems\\PlugIns\\V2\\Test", plugins::Roots::kUser)
                   ->GetString("text", text));
  EXPECT_TRUE(key->GetString("text", text));
  EXPECT_EQ(text, "machine copy");
}

TEST(RegistrySettings, ManagerRestartsFromTheCacheInTheRegistry) {
  const fs::path folder = MakeTempDir("apl");
  fs::copy_file(TestPlugIn("id_good"), folder / "id_good.apl");
  plugins::RegistrySettingsStore store;
  store.Key(plugins::kSettingsKeyPath)->SetString("PIFolderV2", folder.string());
  plugins::InitRecord record;
  record.applicationFolder = MakeTempDir("app").string();
  {
    PlugInManager first(&store);
    first.Initialize(record);
    ASSERT_EQ(first.RegisterPlugIns(-1), 1);
  }
  PlugInManager second(&store);
  second.Initialize(record);
  ASSERT_EQ(second.RegisterPlugIns(-1), 1);
  plugins::PlugInTable decoders;
  second.GetDecoderPlugIns(decoders);
  ASSERT_EQ(decoders.size(), 1u);
  EXPECT_EQ(decoders[0]->module, nullptr);  // the information came from the cache
  EXPECT_EQ(decoders[0]->Info()->Description(), "Test decoder");
}

}  // namespace
}  // namespace picora::test
