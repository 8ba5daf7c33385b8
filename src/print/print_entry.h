#pragma once
// The ways into printing: each entry point runs the print dialog modally in its mode over
// the items (or the pictures in memory) it is given, then brings the owner window back to
// the front. RegisterPrintDialogs puts them in the slot the windows and the command line use.
#include <vector>

#include "frames/print_request.h"

namespace plugins {
class Image;
}

namespace print {

int ShowPrintDialog(const PrintRequest& request, DataManager* hub,
                    const std::vector<DirEntryRefCountPtr>* items);
int ShowPrintImagesDialog(const PrintRequest& request, DataManager* hub,
                          const std::vector<DirEntryRefCountPtr>* items);
int ShowPrintContactSheetDialog(const PrintRequest& request, DataManager* hub,
                                const std::vector<DirEntryRefCountPtr>* items);
int ShowCreateContactSheetDialog(const PrintRequest& request, DataManager* hub,
                                 const std::vector<DirEntryRefCountPtr>* items);
int ShowPrintDialogForImages(const PrintRequest& request,
                             const std::vector<plugins::Image*>* images);

void RegisterPrintDialogs();

}  // namespace print
