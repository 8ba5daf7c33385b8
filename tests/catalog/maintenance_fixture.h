#pragma once
// The maintenance service's tests: a catalog reached through its services, its assets
// described row by row (path, keywords, categories), a user's documents and desktop folders
// set for a scope, and an operation run on a worker while this thread reads its queue.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "catalog/services/maintenance_interface.h"
#include "catalog/storage/folder_caches.h"
#include "catalog/storage/query_result_queue.h"
#include "platform/folders.h"
#include "service_fixture.h"

namespace catalog::test {

// A user's home with its documents and desktop folders, made below the test's root and set
// as the XDG user folders while the object lives.
class TestUser {
 public:
  explicit TestUser(const std::string& name)
      : home_(picora::test::MakeTempDir(name).string()),
        saved_{Saved("XDG_DOCUMENTS_DIR"), Saved("XDG_DESKTOP_DIR")} {
    setenv("XDG_DOCUMENTS_DIR", (home_ + "/Documents").c_str(), 1);
    setenv("XDG_DESKTOP_DIR", (home_ + "/Desktop").c_str(), 1);
  }
  ~TestUser() {
    Restore("XDG_DOCUMENTS_DIR", saved_[0]);
    Restore("XDG_DESKTOP_DIR", saved_[1]);
  }
  TestUser(const TestUser&) = delete;
  TestUser& operator=(const TestUser&) = delete;

  const std::string& Home() const { return home_; }
  // The folders as the program finds them (the XDG user folders).
  static std::string Documents() {
    return platform::GetUserFolder(platform::UserFolder::kDocuments);
  }
  static std::string Desktop() { return platform::GetUserFolder(platform::UserFolder::kDesktop); }

 private:
  static std::pair<bool, std::string> Saved(const char* name) {
    const char* v = getenv(name);
    return {v != nullptr, v ? v : ""};
  }
  static void Restore(const char* name, const std::pair<bool, std::string>& saved) {
    if (saved.first)
      setenv(name, saved.second.c_str(), 1);
    else
      unsetenv(name);
  }
  std::string home_;
  std::pair<bool, std::string> saved_[2];
};

struct MaintenanceCatalog : ServiceCatalog {
  explicit MaintenanceCatalog(std::string f = NewCatalog("maint"), int type = kConnExclusive)
      : ServiceCatalog(std::move(f), type) {}
  CDBMaintenanceInterface* Maintenance() const { return conn.GetMaintenanceInterface(); }

  // The folder of a native path on the catalog's "/" root, made with its folder entries.
  std::int64_t FolderAt(const std::string& path) const {
    bool created = false;
    std::int64_t id = 0;
    EXPECT_EQ(Folders()->FindByFullPath(path, true, false, created, id, AssetRows()), kDbOk)
        << path;
    return id;
  }
  std::string CategoryName(std::int64_t id) const {
    CDBCategoryRec rec;
    rec.id = id;
    EXPECT_EQ(Table<CDBCategoryTable>(TableSlot::kCategory)->ReadByID(rec), kDbOk);
    return rec.name;
  }
  std::string ItemValue(std::int64_t id) const {
    CDBLookupListItemRec rec;
    EXPECT_EQ(Table<CDBLookupListItemTable>(TableSlot::kLookupListItem)->ReadByID(id, rec), kDbOk);
    return rec.value;
  }
  // "<folder path><name> | <keywords> | <categories>" of every live asset that is not a
  // folder entry; `place` rewrites the folder path first.
  std::set<std::string> Describe(
      const std::function<std::string(const std::string&)>& place = nullptr) const {
    struct Row {
      std::int64_t id, folder;
      std::string name;
    };
    std::vector<Row> rows;
    AssetRows()->ForEachWhere("", [&] {
      if (AssetRows()->GetInt64("FILE_TP_ID") != CDBFolderTable::kFolderFileType)
        rows.push_back({AssetRows()->GetInt64("ASSET_ID"), AssetRows()->GetInt64("FOLDER_ID"),
                        AssetRows()->GetString("NAME")});
      return true;
    });
    FolderPathCache paths(conn.Core());
    std::set<std::string> out;
    for (const Row& r : rows) {
      std::string path;
      EXPECT_EQ(paths.GetPath(r.folder, path), kDbOk);
      if (place) path = place(path);
      std::vector<std::string> words, cats;
      for (std::int64_t item : Keywords(r.id)) words.push_back(ItemValue(item));
      foundation::CollectionClass<CDBJoinCategoryAssetRec> links;
      Table<CDBJoinCategoryAssetTable>(TableSlot::kJoinCategoryAsset)->GetByAsset(r.id, links);
      for (auto* l = links.GetFirst(); l; l = links.GetNext())
        cats.push_back(CategoryName(l->categoryId));
      std::sort(words.begin(), words.end());
      std::sort(cats.begin(), cats.end());
      std::string text = path + r.name + " |";
      for (const std::string& w : words) text += " " + w;
      text += " |";
      for (const std::string& c : cats) text += " " + c;
      out.insert(text);
    }
    return out;
  }
};

// `path` with the whole-component prefix `from` replaced by `to`; other paths unchanged.
inline std::string MovedPlace(const std::string& path, const std::string& from,
                              const std::string& to) {
  if (path.compare(0, from.size(), from) == 0 &&
      (path.size() == from.size() || path[from.size()] == '/'))
    return to + path.substr(from.size());
  return path;
}

// One message an operation posted, as its reader saw it.
struct QueueMessage {
  int status = 0;
  int percent = 0;
  std::string text;  // the text of a text queue
  int entries = -1;  // the size of an orphan map
};

// Takes a message's data: keeps what a test looks at and frees the rest.
using TakeData = std::function<void(QueueMessage&, void* data)>;

inline void TakeText(QueueMessage& m, void* data) {
  std::unique_ptr<std::string> text(static_cast<std::string*>(data));
  if (text) m.text = *text;
}

// Runs op(&queue) on a worker thread and reads the queue on this one until the producer has
// ended, or until `closeAt` says to close it (the reader then reads no more, as a cancelling
// client does). The operation's answer goes to `result`.
inline std::vector<QueueMessage> RunReading(
    QueryResultQueue& queue, const std::function<int(QueryResultQueue*)>& op, int& result,
    const TakeData& take = TakeText,
    const std::function<bool(const QueueMessage&)>& closeAt = nullptr) {
  std::thread worker([&] {
    result = op(&queue);
    queue.EndProducer();
  });
  std::vector<QueueMessage> got;
  void* data = nullptr;
  int status = 0, percent = 0;
  while (queue.Remove(data, status, percent)) {
    QueueMessage m;
    m.status = status;
    m.percent = percent;
    take(m, data);
    got.push_back(m);
    if (closeAt && closeAt(m)) {
      queue.Close();
      break;
    }
  }
  worker.join();
  return got;
}

// The final messages (status other than 0) among `messages`.
inline std::vector<QueueMessage> Finals(const std::vector<QueueMessage>& messages) {
  std::vector<QueueMessage> out;
  for (const QueueMessage& m : messages)
    if (m.status != 0) out.push_back(m);
  return out;
}

}  // namespace catalog::test
