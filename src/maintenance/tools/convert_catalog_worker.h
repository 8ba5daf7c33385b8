#pragma once
// The conversion of an older catalog as the maintenance wizard's worker runs it: the older
// catalog converted into a fresh temporary catalog, that catalog imported into the open one
// and deleted, then optionally the converted local images catalogued again (their thumbnails
// and EXIF data read from the files), the open catalog optimised and the older version's
// albums turned into categories.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "maintenance/tools/maintenance_worker.h"

namespace maintenance {

// The temporary catalog (a fresh folder made with mkdtemp in the program's per-user cache
// folder) and the conversion's IDs; for kind 2 the category root of the converted
// categories, and the source path and extended folder; kind 2 without its "ExtendedDB"
// folder becomes kind 1. 0 when no temporary catalog could be made.
int PrepareConversion(MaintenanceWizardData& data);

// What the conversion request's callbacks hand the worker: the album files the older
// catalog named.
struct ConversionMeeting {
  explicit ConversionMeeting(RequestMeeting& m) : meeting(m) {}
  RequestMeeting& meeting;
  std::mutex lock;
  std::vector<std::string> albums;
};

// The callback of the conversion request; `context` is the ConversionMeeting.
std::int32_t ConversionCallback(void* context, const catalog::AsyncQueryStatus* status,
                                void* payload, std::int32_t count, const char* text,
                                std::int32_t done);

// The rebuild's batch for `count` assets to catalogue again: a hundredth of them, at least one
// and at most 500.
std::size_t RescanBatchSize(std::size_t count);

// Always 1: the result is the state's status and error text. The temporary catalog is
// deleted whatever failed.
int ConvertCatalogWorker(MaintenanceWizardData& data, RequestMeeting& meeting);

}  // namespace maintenance
