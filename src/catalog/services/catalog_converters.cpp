/*
 * Keeps the process-wide set of converters behind one lock and delivers a finished job's text
 * lines to its queue. Installing and reading the set both take RegistryLock, and a reader gets a
 * copy, so a converter can run without holding the lock.
 */
#include "catalog/services/catalog_converters.h"

#include <mutex>

#include "catalog/storage/query_result_queue.h"

namespace catalog {
namespace {

std::mutex& RegistryLock() {
  static std::mutex lock;
  return lock;
}

CatalogConverters& Registry() {
  static CatalogConverters installed;
  return installed;
}

}  // namespace

ConversionLines::ConversionLines()
    : own_(std::make_unique<std::vector<std::string>>()), list_(own_.get()) {}

ConversionLines::~ConversionLines() = default;

bool ConversionLines::PostDone(QueryResultQueue* queue, const std::string& text) {
  if (!queue) return true;
  std::unique_ptr<QueryTextsRecord> record;
  if (queue->DataType() == kQueueDataTexts) {
    record = std::make_unique<QueryTextsRecord>();
    record->text = text;
    if (own_)
      record->texts = own_.get();
    else if (list_)
      record->texts = new std::vector<std::string>(*list_);
  }
  // Worked out before Insert, because the reader may free the record as soon as the queue has
  // taken it.
  const bool handsOwn = record && own_ && record->texts == own_.get();
  if (queue->Insert(record.get(), kQueryStatusDone, 100) == 0) {
    // Refused: the record is still ours to free, the own list still this object's.
    if (handsOwn) record->texts = nullptr;
    return false;
  }
  record.release();
  // From here List() answers null and OwnsList() false, so a job must add its lines before this
  // message.
  if (handsOwn) {
    own_.release();
    list_ = nullptr;
  }
  return true;
}

void RegisterCatalogConverters(CatalogConverters converters) {
  std::lock_guard hold(RegistryLock());
  Registry() = std::move(converters);
}

CatalogConverters RegisteredCatalogConverters() {
  std::lock_guard hold(RegistryLock());
  return Registry();
}

}  // namespace catalog
