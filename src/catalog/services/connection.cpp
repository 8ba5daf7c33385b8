#include "catalog/services/connection.h"

#include <new>

#include "catalog/services/interfaces.h"
#include "catalog/storage/function_timer.h"
#include "catalog/storage/result_codes.h"

namespace catalog {
namespace {

std::unique_ptr<CDBConnectionCore> MakeCore(CDBConnection* owner) {
  return std::unique_ptr<CDBConnectionCore>(new (std::nothrow) CDBConnectionCore(owner));
}

FunctionTimer Timer(const char* text, int flag = 1) {
  return FunctionTimer(&ServiceTimingLog(), text, flag);
}

}  // namespace

CDBConnection::CDBConnection() : CDBConnection(&MakeCore) {}

CDBConnection::CDBConnection(CoreFactory makeCore) {
  if (makeCore) core_ = makeCore(this);
}

CDBConnection::~CDBConnection() {
  core_.reset();
}

int CDBConnection::Connect(const std::string& folder, int type) {
  const FunctionTimer timer = Timer("CDBConnection::Connect");
  return core_ ? core_->Connect(folder, type, true) : kDbOutOfMemory;
}

int CDBConnection::CreateCatalog(const std::string& folder, bool stayConnected, bool replace) {
  const FunctionTimer timer = Timer("CDBConnection::CreateCatalog");
  return core_ ? core_->CreateCatalog(folder, stayConnected, replace) : kDbOutOfMemory;
}

int CDBConnection::DeleteCatalog(const char* folder) {
  const FunctionTimer timer = Timer("CDBConnection::DeleteCatalog");
  return core_ ? core_->DeleteCatalog(folder) : kDbOutOfMemory;
}

int CDBConnection::Disconnect() {
  const FunctionTimer timer = Timer("CDBConnection::Disconnect");
  return core_ ? core_->Disconnect(true) : kDbOutOfMemory;
}

bool CDBConnection::IsConnected() const {
  const FunctionTimer timer = Timer("CDBConnection::IsConnected", 0);
  return core_ && core_->IsConnected();
}

int CDBConnection::GetType() const {
  return core_ ? core_->GetType() : -1;
}

int CDBConnection::StartOptimization(std::uint32_t flags) {
  const FunctionTimer timer = Timer("CDBConnection::StartOptimization");
  return core_ ? core_->StartOptimization(flags) : kDbOutOfMemory;
}

int CDBConnection::EndOptimization() {
  const FunctionTimer timer = Timer("CDBConnection::EndOptimization");
  return core_ ? core_->EndOptimization() : kDbOutOfMemory;
}

bool CDBConnection::IsOptimizing() const {
  return core_ && core_->IsOptimizing();
}

const char* CDBConnection::GetDBPath() const {
  const FunctionTimer timer = Timer("CDBConnection::GetDBPath", 0);
  return core_ ? core_->GetDBPath() : "";
}

}  // namespace catalog
