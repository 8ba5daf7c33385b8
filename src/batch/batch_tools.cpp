#include "batch/batch_tools.h"

#include "batch/resize_tool.h"
#include "frames/batch_tools.h"
#include "frames/browser.h"
#include "ui/frame/frame_wnd.h"

namespace batch {

namespace {

class InstalledBatchTools : public BatchTools {
 public:
  void RunWizard(const BatchToolRequest& request, BatchToolResult& result) override {
    if (request.kind != BatchToolKind::kResize || request.items.empty()) return;
    QWidget* owner = request.browser ? request.browser->GetFrameWnd() : nullptr;
    BatchToolResize tool(request.browser, &result.overwritten, &result.created, &result.removed,
                         request.helpFile);
    tool.RunWizard(request.registryRoot, request.destination, &request.items, owner);
  }
  bool Offers(BatchToolKind kind) const override { return kind == BatchToolKind::kResize; }
};

}  // namespace

void RegisterBatchTools() {
  static InstalledBatchTools tools;
  BatchToolsSlot() = &tools;
}

}  // namespace batch
