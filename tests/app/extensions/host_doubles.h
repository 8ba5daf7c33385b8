#pragma once
// Doubles of the item model and the browser for the plug-in host tests, and a plug-in folder
// holding copies of the built command and pane test plug-ins under the names a test needs.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QWidget>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/options.h"
#include "browse/metadata_manager.h"
#include "foundation/threads/observer.h"
#include "frames/browser.h"
#include "imaging/dib.h"
#include "model/data_manager.h"
#include "platform/text_case.h"
#include "plugins/plugin_manager.h"
#include "test_env.h"

namespace app::test {

namespace fs = std::filesystem;

// An item with catalog fields in memory. A "slow" item takes a while to extract: it reports
// progress, and a test may have the user press Cancel meanwhile.
class FakeItem : public CDirEntry {
 public:
  explicit FakeItem(std::string path) : CDirEntry(path, nullptr), path(std::move(path)) {}
  bool GetLocalPath(std::string& out, bool extractMembers, ItemProgressProc progress,
                    std::intptr_t context) override {
    extractAsked.push_back(extractMembers);
    for (int step = 0; step < extractionSteps; ++step) {
      if (onExtractStep) onExtractStep(step);
      if (progress && !progress(context, step + 1, extractionSteps)) return false;
    }
    out = localPath.empty() ? path : localPath;
    return true;
  }
  bool IsFile(bool) override { return file; }
  bool IsImage() override { return image; }
  bool IsFolder(bool, bool) override { return folder; }
  bool IsRoot() override { return root; }
  bool IsReadOnly() override { return readOnly; }
  bool GetThumbnail(imaging::Dib& out) override {
    if (thumbnail.IsEmpty()) return false;
    out.Copy(thumbnail);
    return true;
  }
  std::string GetCaption() override { return caption; }
  std::string GetAuthor() override { return author; }
  std::string GetNotes() override { return notes; }
  int GetRating() override { return rating; }
  bool GetDatabaseTime(FILETIME& out) override {
    out = FILETIME::From(date);
    return date != 0;
  }
  std::vector<std::string> GetKeywords() override { return keywords; }
  bool SetCaption(const std::string& text) override { return caption = text, true; }
  bool SetAuthor(const std::string& text) override { return author = text, true; }
  bool SetNotes(const std::string& text) override { return notes = text, true; }
  bool SetRating(int value) override { return rating = value, true; }
  bool SetDatabaseTime(const FILETIME& time) override { return date = time.Value(), true; }
  bool SetKeywords(const std::vector<std::string>& list) override { return keywords = list, true; }

  std::string path;
  std::string localPath;
  bool file = true, image = true, folder = false, root = false, readOnly = false;
  int extractionSteps = 0;
  std::function<void(int)> onExtractStep;
  std::vector<bool> extractAsked;
  imaging::Dib thumbnail;
  std::string caption, author, notes;
  int rating = 0;
  std::uint64_t date = 0;
  std::vector<std::string> keywords;
};

class FakeMetadata : public CMetadataManager {
 public:
  bool GetKeywordList(std::vector<std::string>& out) override {
    out = keywords;
    return true;
  }
  bool AddKeyword(const std::string& keyword, std::int64_t* id) override {
    keywords.push_back(keyword);
    if (id) *id = std::int64_t(keywords.size());
    return true;
  }
  std::vector<std::string> keywords;
};

class FakeHub : public DataManager {
 public:
  DirEntryRefCountPtr LookupItem(const std::string& path) override {
    auto it = items.find(path);
    return it == items.end() ? DirEntryRefCountPtr{} : it->second;
  }
  CCategoryManager* GetCategoryManager() override { return nullptr; }
  void RefreshCataloguedFolderPaths() override {}
  CMetadataManager* GetMetadataManager() override { return withMetadata ? &metadata : nullptr; }

  std::shared_ptr<FakeItem> Add(const std::string& path) {
    auto item = std::make_shared<FakeItem>(path);
    items[path] = item;
    return item;
  }

  std::map<std::string, std::shared_ptr<FakeItem>> items;
  FakeMetadata metadata;
  bool withMetadata = true;
};

// A window with a file list: its selection, focused item, options and event listeners.
class FakeBrowser : public IBrowser {
 public:
  FakeBrowser() : options("Software\\Picora Tests\\Hosts") {}
  DataManager* GetDataManager() override { return &hub; }
  COptions* GetOptions() override { return &options; }
  ui::FrameWnd* GetFrameWnd() override { return nullptr; }
  void GetSelection(int /*source*/, CDirRefTable& items, bool /*selectedOnly*/) override {
    items.insert(items.end(), selection.begin(), selection.end());
  }
  void GetFocusedItem(DirEntryRefCountPtr& item, int /*source*/) override { item = focused; }
  void ItemsChanged(const CDirRefTable& items) override { changed.push_back(items); }
  void TellCurrentItemChanged() {
    BrowserItemEvent event;
    event.code = kBrowserEventCurrentItemChanged;
    event.item = focused;
    NotifyObservers(&event);
  }
  void SetGamma(bool on, double gamma) {
    auto handle = options.GetDisplayOptions();
    auto display = handle.Access();
    display->useGamma = on ? 1 : 0;
    display->gamma = gamma;
  }

  FakeHub hub;
  COptions options;
  CDirRefTable selection;
  DirEntryRefCountPtr focused;
  std::vector<CDirRefTable> changed;
};

// A plug-in folder with copies of the built host test plug-ins, and a manager over it.
class PlugInFolder {
 public:
  PlugInFolder() : folder_(picora::test::MakeTempDir("apl")) {}
  ~PlugInFolder() {
    manager_.reset();
    for (void* handle : own_) dlclose(handle);
  }

  // Copies the built plug-in `built` ("cx_host1") into the folder as `name`.
  void Add(const std::string& built, const std::string& name) {
    fs::copy_file(fs::path(PICORA_TEST_HOST_PLUGIN_DIR) / (built + ".apl"), folder_ / name);
  }
  // A load of our own of a copy, keeping its Test* exports readable after the host unloads
  // it. The host loads the same file, so both see the same library.
  void* Open(const std::string& name) {
    void* handle = dlopen((folder_ / name).c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(handle, nullptr) << dlerror();
    if (handle) own_.push_back(handle);
    return handle;
  }
  // Registers the folder's plug-ins of `mask`; the bundled codecs too when asked.
  plugins::PlugInManager& Start(int mask, bool withCodecs = false) {
    store_.Key(plugins::kSettingsKeyPath)->SetString("PIFolderV2", folder_.string());
    manager_ = std::make_unique<plugins::PlugInManager>(&store_);
    plugins::InitRecord record;
    record.applicationFolder = withCodecs ? picora::test::ExecutableDir().string()
                                          : picora::test::MakeTempDir("app").string();
    record.quiet = true;
    manager_->Initialize(record);
    manager_->RegisterPlugIns(mask | (withCodecs ? plugins::kDecoder | plugins::kEncoder : 0));
    return *manager_;
  }
  const fs::path& folder() const { return folder_; }

 private:
  fs::path folder_;
  plugins::MemorySettingsStore store_;
  std::unique_ptr<plugins::PlugInManager> manager_;
  std::vector<void*> own_;
};

template <typename Fn>
Fn* Export(void* library, const char* name) {
  return reinterpret_cast<Fn*>(dlsym(library, name));
}

}  // namespace app::test
