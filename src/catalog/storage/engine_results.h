#pragma once
// What the table engine's answers mean to the catalog: the one reading of every engine
// answer as a result code. Navigation outcomes are success; a refused unique key, a lock
// refused after its attempts, a missing tag and a file that cannot be opened have codes of
// their own; every error (a negative answer) is an engine error, whose number and text the
// connection core stores (CDBConnectionCore::CheckError).
namespace catalog {

// What the engine was asked. An open that another handle refuses (the engine's busy answer)
// means the file cannot be opened, 1056; the same answer to an operation on an open table
// (a pack or structure change while another handle has the table open) means another user
// holds it, 1027. An open knows no navigation outcome: any other positive answer to it is a
// file that could not be opened.
enum class EngineCall { kOperation, kOpen };

// The result code of `engineResult`; kDbEngineError for a negative answer.
int EngineResultCode(int engineResult, EngineCall call = EngineCall::kOperation);

}  // namespace catalog
