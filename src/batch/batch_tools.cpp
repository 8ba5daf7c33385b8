/*
 * Connects the batch tools to the program: one object takes every request for a batch tool, picks
 * the tool class by the kind asked for and runs its wizard. RunWizard builds the tool on the stack
 * and gives it the addresses of the caller's result lists, so whatever the tool reports lands
 * straight in the result. RegisterBatchTools puts that object in the slot through which it is
 * reached, so it has to run before the slot is used.
 */
#include "batch/batch_tools.h"

#include "app/settings/options_template.h"
#include "batch/convert_tool.h"
#include "batch/copy_exif_tool.h"
#include "batch/exposure_tool.h"
#include "batch/rename_tool.h"
#include "batch/resize_tool.h"
#include "batch/rotate_tool.h"
#include "batch/set_exif_tool.h"
#include "batch/time_stamp_tool.h"
#include "frames/batch_tools.h"
#include "frames/browser.h"
#include "ui/frame/frame_wnd.h"

namespace batch {

namespace {

class InstalledBatchTools : public BatchTools {
 public:
  void RunWizard(const BatchToolRequest& request, BatchToolResult& result) override {
    // A kind not offered or an empty selection returns with the result untouched. The check also
    // lets the code after the last branch assume the one remaining kind.
    if (!Offers(request.kind) || request.items.empty()) return;
    QWidget* owner = request.browser ? request.browser->GetFrameWnd() : nullptr;
    // A window made outside the program has no application to name the root.
    const std::string root =
        request.registryRoot.empty() ? app::kRegistryRoot : request.registryRoot;
    if (request.kind == BatchToolKind::kConvert) {
      BatchToolConvert tool(request.browser, &result.overwritten, &result.created, &result.removed,
                            request.helpFile);
      tool.RunWizard(root, request.destination, &request.items, owner);
      return;
    }
    if (request.kind == BatchToolKind::kRename) {
      CBatchRename tool(request.browser, &result.overwritten, &result.created, &result.removed,
                        request.helpFile);
      tool.RunWizard(root, request.destination, &request.items, owner);
      return;
    }
    if (request.kind == BatchToolKind::kTimeStamp) {
      BatchToolTimeStamp tool(request.browser, &result.overwritten, &result.created,
                              &result.removed, request.helpFile);
      tool.RunWizard(root, request.destination, &request.items, owner);
      return;
    }
    if (request.kind == BatchToolKind::kCopyExif) {
      BatchToolCopyExif tool(request.browser, &result.overwritten, &result.created, &result.removed,
                             request.helpFile);
      tool.RunWizard(root, request.destination, &request.items, owner);
      return;
    }
    if (request.kind == BatchToolKind::kSetExif) {
      BatchToolSetExif tool(request.browser, &result.overwritten, &result.created, &result.removed,
                            request.helpFile);
      tool.RunWizard(root, request.destination, &request.items, owner);
      return;
    }
    if (request.kind == BatchToolKind::kExposure) {
      BatchToolExposure tool(request.browser, &result.overwritten, &result.created, &result.removed,
                             request.helpFile);
      // An empty filter name becomes "EXPOSURE"; a name that is given goes through unchanged.
      tool.RunWizard(root, request.destination, &request.items, owner,
                     request.filterName.empty() ? std::string("EXPOSURE") : request.filterName);
      return;
    }
    if (request.kind == BatchToolKind::kRotate) {
      BatchToolRotate tool(request.browser, &result.overwritten, &result.created, &result.removed,
                           request.helpFile);
      tool.RunWizard(root, request.destination, &request.items, owner);
      return;
    }
    // Reached only for kResize: Offers admits eight kinds and the branches above return for the
    // other seven.
    BatchToolResize tool(request.browser, &result.overwritten, &result.created, &result.removed,
                         request.helpFile);
    tool.RunWizard(root, request.destination, &request.items, owner);
  }
  // Keep this list in step with the branches of RunWizard. A kind added here without a branch
  // there would open the resize wizard.
  bool Offers(BatchToolKind kind) const override {
    return kind == BatchToolKind::kResize || kind == BatchToolKind::kConvert ||
           kind == BatchToolKind::kRename || kind == BatchToolKind::kRotate ||
           kind == BatchToolKind::kTimeStamp || kind == BatchToolKind::kCopyExif ||
           kind == BatchToolKind::kSetExif || kind == BatchToolKind::kExposure;
  }
};

}  // namespace

void RegisterBatchTools() {
  // Static, because the slot keeps a plain pointer that must stay valid after this call. A second
  // call stores the same address again.
  static InstalledBatchTools tools;
  BatchToolsSlot() = &tools;
}

}  // namespace batch
