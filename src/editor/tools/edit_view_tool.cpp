/*
 * Makes editing tools from their GUIDs by scanning a fixed table of factories, and has a tool that
 * dies while installed report to its view.
 */
#include "editor/tools/edit_view_tool.h"

#include <cstring>

#include "editor/tools/bubble_text_tool.h"
#include "editor/tools/color_select_tool.h"
#include "editor/tools/crop_tool.h"
#include "editor/tools/point_select_tool.h"
#include "editor/tools/redeye_tool.h"
#include "editor/tools/rotate_angle_tool.h"
#include "editor/views/edit_dib_view.h"

namespace editor {

// The derived part is already gone here, so a virtual call the view makes on the tool reaches only
// the base versions.
CEditViewTool::~CEditViewTool() {
  if (installedIn) installedIn->ToolDestroyed(this);
}

namespace {

template <class Tool>
std::unique_ptr<CEditViewTool> Make() {
  return std::make_unique<Tool>();
}

struct ToolEntry {
  const ToolGuid* guid;
  std::unique_ptr<CEditViewTool> (*make)();
};

// In the order the GUIDs are compared.
const ToolEntry kTools[] = {
    {&kColorSelectToolGuid, &Make<CColorSelectTool>},
    {&kRedeyeToolGuid, &Make<CRedeyeTool>},
    {&kCropToolGuid, &Make<CCropTool>},
    {&kPointSelectToolGuid, &Make<CPointSelectTool>},
    {&kBubbleTextToolGuid, &Make<CBubbleTextTool>},
    {&kRotateAngleToolGuid, &Make<CRotateAngleTool>},
};

}  // namespace

std::unique_ptr<CEditViewTool> CreateEditViewTool(const ToolGuid& guid) {
  // All 16 bytes must match: the colour and point select GUIDs differ only in the last, 07 against
  // 08.
  for (const ToolEntry& e : kTools)
    if (std::memcmp(e.guid->data(), guid.data(), guid.size()) == 0) return e.make();
  return nullptr;
}

}  // namespace editor
