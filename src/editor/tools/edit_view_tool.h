#pragma once
// CEditViewTool: an editing tool that a filter page installs in the edit view. The view
// offers it every mouse event, paint and cursor request first; a nonzero answer means the
// tool consumed the event. The tool reports what the user did to the page through its
// CSubject. Tools are made by GUID (CreateEditViewTool); the edit manager deletes them.
#include <array>
#include <memory>

#include "editor/tools/subject.h"
#include "platform/wintypes.h"

namespace editor {

class CEditDIBView;

// Hit-test codes of a cursor request: the pointer over the view's client area, or elsewhere.
inline constexpr int HTNOWHERE = 0;
inline constexpr int HTCLIENT = 1;
// The message a cursor request arrives with: the view asks on every mouse move.
inline constexpr UINT kCursorRequestMessage = 0x0200;

class CEditViewTool : public CSubject {
 public:
  CEditViewTool() = default;
  // A tool deleted while installed leaves its view first: the view drops it and ends a drag
  // it had captured, so no later event reaches a freed tool.
  ~CEditViewTool() override;

  // Attach(IObserver*) of the subject stays reachable beside the view's Attach below.
  using CSubject::Attach;

  // The slots, in order. Coordinates are client pixels of the view; flags are the mouse
  // key flags (MK_LBUTTON ...).
  virtual int Attach(CEditDIBView* /*view*/) { return 0; }
  virtual int OnButtonDown(UINT /*flags*/, int /*x*/, int /*y*/) { return 0; }
  virtual int OnButtonUp(UINT /*flags*/, int /*x*/, int /*y*/) { return 0; }
  virtual int OnDoubleClick(UINT /*flags*/, int /*x*/, int /*y*/) { return 0; }
  virtual int OnMouseMove(UINT /*flags*/, int /*x*/, int /*y*/) { return 0; }
  // Nonzero: the tool painted the whole view (through CEditDIBView::PaintDC).
  virtual int OnPaint() { return 0; }
  // Nonzero: the tool set the cursor.
  virtual int OnSetCursor(CEditDIBView* /*window*/, int /*hitTest*/, UINT /*message*/) { return 0; }
  virtual void SetPickActive(int /*active*/) {}
  virtual void SetPickMode(int /*mode*/) {}
  // The edit manager's image was replaced while the tool is installed (an undo, a redo, an
  // applied step): whatever the tool keeps of the old image is made afresh from the new one.
  virtual void OnImageChanged() {}

  // The view the tool is installed in; null when it is in none.
  CEditDIBView* GetInstalledView() const { return installedIn; }

 private:
  friend class CEditDIBView;
  CEditDIBView* installedIn = nullptr;
};

// A tool's GUID: its 16 bytes in the order the text form writes them.
using ToolGuid = std::array<BYTE, 16>;

// The GUID of text "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
constexpr ToolGuid GuidFromText(const char (&text)[39]) {
  auto hex = [](char c) -> int {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                  : 0;
  };
  ToolGuid g{};
  int n = 0;
  for (int i = 1; i < 37 && n < 16; ++i) {
    if (text[i] == '-') continue;
    g[std::size_t(n++)] = BYTE(hex(text[i]) * 16 + hex(text[i + 1]));
    ++i;
  }
  return g;
}

// The tools' GUIDs, in the order they are compared.
inline constexpr ToolGuid kColorSelectToolGuid =
    GuidFromText("{8E7EA6F1-853E-4320-9CE0-E05188581007}");
inline constexpr ToolGuid kRedeyeToolGuid = GuidFromText("{94B0599A-C9A2-4A0D-B6F4-3D72A1106767}");
inline constexpr ToolGuid kCropToolGuid = GuidFromText("{DD7B12CE-BB99-449C-8416-780FFA7FCA6A}");
inline constexpr ToolGuid kPointSelectToolGuid =
    GuidFromText("{8E7EA6F1-853E-4320-9CE0-E05188581008}");
inline constexpr ToolGuid kBubbleTextToolGuid =
    GuidFromText("{B8AE2CE5-C6A4-4C09-99A3-B878C5930F4D}");
inline constexpr ToolGuid kRotateAngleToolGuid =
    GuidFromText("{42FAE5C0-EED8-46D7-BBE7-692787BC2FB1}");

// A new tool of the class `guid` names; null for a GUID outside the table.
std::unique_ptr<CEditViewTool> CreateEditViewTool(const ToolGuid& guid);

}  // namespace editor
