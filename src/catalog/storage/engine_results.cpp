#include "catalog/storage/engine_results.h"

#include "catalog/storage/result_codes.h"
#include "xbase/codes.h"

namespace catalog {
namespace {

struct EngineAnswer {
  int engine;
  int operation;  // the code of the answer to an operation on an open table
  int open;       // the code of the same answer to an open
};

constexpr EngineAnswer kEngineAnswers[] = {
    {xbase::kSuccess, kDbOk, kDbOk},
    {xbase::kAfter, kDbOk, kDbBusy},
    {xbase::kEof, kDbOk, kDbBusy},
    {xbase::kBof, kDbOk, kDbBusy},
    {xbase::kUnique, kDbUniqueViolation, kDbUniqueViolation},
    {xbase::kLocked, kDbLocked, kDbLocked},
    {xbase::kBusy, kDbLocked, kDbBusy},
    // A file that could not be opened must never read as success.
    {xbase::kNoOpen, kDbBusy, kDbBusy},
    {xbase::kNoTag, kDbNoTag, kDbNoTag},
};

}  // namespace

int EngineResultCode(int engineResult, EngineCall call) {
  if (engineResult < 0) return kDbEngineError;
  for (const EngineAnswer& a : kEngineAnswers)
    if (a.engine == engineResult) return call == EngineCall::kOpen ? a.open : a.operation;
  return call == EngineCall::kOpen ? kDbBusy : kDbOk;
}

}  // namespace catalog
