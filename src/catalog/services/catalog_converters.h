#pragma once
// The converters of older catalogs as the maintenance service sees them. The jobs themselves
// belong to the catalog maintenance subsystem, which stands above the catalog: it installs
// them here at start-up (RegisterCatalogConverters), and the maintenance service makes one
// job per request, runs it once and destroys it. A converter left out answers
// kDbNotSupported.
//
// Request kinds: 1 the catalog store converter, 2 the previous catalog reader (the store
// with its extended database), 3 the schema upgrader (the previous generation's catalog
// folder); the photo-disc form of the store converter has its own slot. The schema patch
// brings a catalog of the current major version whose Config patch level is negative up
// to date.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace xbase {
class Context;
}

namespace catalog {

class CDBAssetTable;
class CDBConnectionCore;
class CDBConvertParamsRec;
class QueryResultQueue;

// The text lines a conversion collects for its caller (the paths the caller must handle
// afterwards) and who holds them. Without a queue they go into the caller's list. With a
// queue the service gives the job a list of its own, which reaches the reader with the
// job's final message: PostDone hands it over only when the queue takes the message, so on
// every path exactly one side frees it (this object, or the reader).
class ConversionLines {
 public:
  // The caller's list (null for none); it stays the caller's.
  explicit ConversionLines(std::vector<std::string>* callers) : list_(callers) {}
  // A list of this object's own, until PostDone hands it over.
  ConversionLines();
  ConversionLines(const ConversionLines&) = delete;
  ConversionLines& operator=(const ConversionLines&) = delete;
  ~ConversionLines();

  // Where the job adds its lines; null when there is nowhere to put them.
  std::vector<std::string>* List() const { return list_; }
  bool OwnsList() const { return own_ != nullptr; }

  // The final message of a job that went well: (text and the lines, 513, 100). On a queue
  // of text-list data it carries a QueryTextsRecord holding the own list (a copy of the
  // caller's list), else no data. False when the queue refused it (the reader closed it);
  // the lines then stay here. No queue: true, nothing posted.
  bool PostDone(QueryResultQueue* queue, const std::string& text);

 private:
  std::unique_ptr<std::vector<std::string>> own_;
  std::vector<std::string>* list_ = nullptr;
};

// What the service hands a job.
struct ConversionJobArgs {
  CDBConnectionCore* core = nullptr;
  std::string sourcePath;        // the store, or the previous generation's catalog folder
  std::string secondSourcePath;  // kind 2: the extended database folder
  const CDBConvertParamsRec* params = nullptr;
  // The photo-disc form: the disc's ID text and name, and the request's value.
  std::string discId, discName;
  std::int32_t discValue = 0;
  QueryResultQueue* queue = nullptr;  // null: the job posts nothing
  ConversionLines* lines = nullptr;   // never null for a job the service makes
};

// One conversion: Run posts its own progress and final message when it has a queue and
// answers kDbOk or its first failure.
class CatalogConversionJob {
 public:
  virtual ~CatalogConversionJob() = default;
  virtual int Run() = 0;
};

using ConversionJobFactory =
    std::function<std::unique_ptr<CatalogConversionJob>(const ConversionJobArgs& args)>;
// The schema patch on the catalog folder (ending in '/'), the connection's engine context
// and the catalog's Asset table object (its files not opened on an upgrade connection):
// negative on failure.
using SchemaPatchFunction =
    std::function<int(const std::string& folder, xbase::Context* context, CDBAssetTable* assets)>;

struct CatalogConverters {
  ConversionJobFactory catalogConverter;       // kind 1
  ConversionJobFactory previousCatalogReader;  // kind 2
  ConversionJobFactory schemaUpgrader;         // kind 3
  ConversionJobFactory photoDiscConverter;     // the photo-disc form of kind 1
  SchemaPatchFunction patchDatabaseSchema;
};

// The registration point; installing replaces what was installed before (tests put the
// previous set back).
void RegisterCatalogConverters(CatalogConverters converters);
// A copy of the installed set.
CatalogConverters RegisteredCatalogConverters();

}  // namespace catalog
