#include "catalog/storage/function_timer.h"

namespace catalog {

TimingLog::TimingLog(const char* /*fileName*/)
    : entries_(foundation::Table<char>::kDefaultCapacity, &foundation::DeleteArrayItem<char>) {
  entries_.ownsItems = 1;
}

CFunctionTimeTable::CFunctionTimeTable() {
  entries_.ownsItems = 1;
}

namespace {
// Made before main and destroyed at exit, as the logs of the whole run.
TimingLog clientLog("Client_BAS_HiRes.txt");
TimingLog localServerLog("DBLocalServerHiRes.txt");
TimingLog serviceLog("DBBizHiRes.txt");
TimingLog communicationLog("DBBizCommunicationLayer.txt");
}  // namespace

TimingLog& ClientTimingLog() {
  return clientLog;
}
TimingLog& LocalServerTimingLog() {
  return localServerLog;
}
TimingLog& ServiceTimingLog() {
  return serviceLog;
}
TimingLog& CommunicationTimingLog() {
  return communicationLog;
}

}  // namespace catalog
