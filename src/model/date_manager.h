#pragma once
// CDateManager: the window's date queries against the catalog (which days have pictures, the
// first and last such day, the next and previous one). Each query adds the window's view
// settings to the caller's arguments: which kinds of files the window shows and whether it
// shows hidden files, so the calendar marks exactly the days whose items the list would show.
// The hub makes one on first use (DataManager::GetDateManager).
#include <cstdint>
#include <string>
#include <vector>

#include "catalog/storage/db_datetime.h"
#include "catalog/storage/records.h"
#include "platform/wintypes.h"

class DataManager;
class FunctionTimeTable;
class HubWindow;

class CDateManager {
 public:
  // What a query covers besides the caller's own arguments: the asset types (empty: every
  // kind), the hidden-flag field that leaves hidden items out (0: none), and whether there is
  // anything to ask at all.
  struct Scope {
    std::vector<std::int64_t> assetTypes;
    std::int64_t hiddenField = 0;
    bool empty = false;
  };

  CDateManager(DataManager* hub, FunctionTimeTable* timing, std::string catalogPath);
  virtual ~CDateManager();
  CDateManager(const CDateManager&) = delete;
  CDateManager& operator=(const CDateManager&) = delete;

  // Fills the hub's creation entry.
  static void InstallServices();

  // Each query answers TRUE when the catalog answered, FALSE when the request failed (a
  // closed or unreachable catalog among others). With an empty scope nothing is asked and
  // the answer is TRUE with no dates. `allKinds` asks for pictures and media whatever the
  // window shows; `window` is the one whose settings apply (null: the defaults).
  // The counts per `unit` between `from` and `to`; `rows` is a new[] array the caller frees.
  BOOL GetDateCount(std::int64_t dateField, const catalog::DBDateTime& from,
                    const catalog::DBDateTime& to, std::int32_t unit,
                    catalog::CDBDateCountRec** rows, std::int32_t* count, bool allKinds,
                    HubWindow* window);
  BOOL GetDateRange(std::int64_t dateField, const catalog::DBDateTime& from,
                    const catalog::DBDateTime& to, catalog::DBDateTime* first,
                    catalog::DBDateTime* last, bool allKinds, HubWindow* window);
  BOOL GetNextDate(std::int64_t dateField, const catalog::DBDateTime& start,
                   catalog::DBDateTime* next, bool allKinds, HubWindow* window);
  BOOL GetPreviousDate(std::int64_t dateField, const catalog::DBDateTime& start,
                       catalog::DBDateTime* previous, bool allKinds, HubWindow* window);

  // The scope a query with these settings carries.
  Scope BuildScope(bool allKinds, HubWindow* window);

 private:
  DataManager* hub_;
  FunctionTimeTable* timing_;
  std::string catalogPath_;
};
