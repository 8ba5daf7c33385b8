#pragma once
// CColorSelectTool: picks the colour of the image point under the mouse and reports it to the
// page as three bytes blue, green, red (code 0), on a press and while the left button drags.
// The page's mode chooses the cursor (the black-, grey- or white-point dropper) and whether
// a drag is the tool's alone.
#include <QCursor>

#include "editor/tools/edit_view_tool.h"

namespace editor {

class CColorSelectTool : public CEditViewTool {
 public:
  // The droppers' icons; each cursor's hot spot is the dropper's tip.
  static constexpr UINT kBlackPointIcon = 26100;
  static constexpr UINT kWhitePointIcon = 26101;
  static constexpr UINT kGreyPointIcon = 26104;
  static constexpr int kHotSpotX = 5, kHotSpotY = 25;

  CColorSelectTool();
  ~CColorSelectTool() override;

  using CEditViewTool::Attach;  // the subject's, for the page
  int Attach(CEditDIBView* view) override;
  int OnButtonDown(UINT flags, int x, int y) override;
  int OnMouseMove(UINT flags, int x, int y) override;
  int OnSetCursor(CEditDIBView* window, int hitTest, UINT message) override;
  void SetPickMode(int newMode) override { mode = newMode; }

  int GetPickMode() const { return mode; }

 private:
  void Pick(int x, int y);

  CEditDIBView* view = nullptr;
  int mode = 0;
  QCursor blackCursor, greyCursor, whiteCursor;
};

}  // namespace editor
