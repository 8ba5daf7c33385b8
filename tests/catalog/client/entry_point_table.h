#pragma once
// A table of every client entry point, each callable with a handle and default arguments
// (null pointers, zeros), so that the answers of all of them can be checked in one loop.
#include <functional>
#include <string>
#include <vector>

#include "catalog/client/db_entry_points.h"

namespace catalog::test {

struct EntryPoint {
  std::string name;
  bool async;   // posts to the request service
  bool served;  // runs a request now (else it answers 512 with a real handle)
  std::function<int(CLocalDatabase*)> call;
};

template <class... Args>
int CallWithDefaults(CLocalDatabase* db, int (*entry)(CLocalDatabase*, Args...)) {
  return entry(db, Args{}...);
}

const std::vector<EntryPoint>& AllEntryPoints();

}  // namespace catalog::test
