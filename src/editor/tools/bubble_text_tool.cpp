#include "editor/tools/bubble_text_tool.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "editor/edit_view_manager.h"
#include "editor/views/edit_dib_view.h"
#include "ui/draw.h"

namespace editor {
namespace {

imaging::Dib* Blank(int w, int h, int bits) {
  auto* dib = new imaging::Dib;
  if (bits == 8) {
    imaging::RGBQUAD table[256];
    for (int i = 0; i < 256; ++i) table[i] = imaging::RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    dib->Create(w, h, 8, 256, table);
  } else {
    dib->Create(w, h, 24);
  }
  if (dib->IsEmpty()) {
    delete dib;
    return nullptr;
  }
  std::memset(dib->bits, 0, std::size_t(dib->GetImageSize()));
  return dib;
}

}  // namespace

void CBubbleTextTool::ClampToVisible(RECT* rect) const {
  if (!rect || !view) return;
  const RECT v = view->GetVisibleImageRect();
  if (rect->left < v.left || rect->left > v.right) rect->left = v.left;
  if (rect->right < v.left || rect->right > v.right) rect->right = v.right;
  if (rect->top < v.top || rect->top > v.bottom) rect->top = v.top;
  if (rect->bottom < v.top || rect->bottom > v.bottom) rect->bottom = v.bottom;
}

int CBubbleTextTool::Attach(CEditDIBView* v) {
  if (v) view = v;
  if (!view) return 0;
  IEditViewManager* m = view->GetManager();
  if (!m) return 0;
  fromSelection = restored = 0;
  POINT pos{};
  CLayer* old = CLayerContent::layer;
  if (old && old->list && old->list == m->GetToolLayers()) {
    // Attached again (the page re-places its bubble): the bubble keeps its place, cut to the
    // part of the image now visible.
    const RECT r = GetBubbleRect();
    RECT c = r;
    ClampToVisible(&c);
    pos = POINT{r.left, r.top};
    if (c != r) {
      pos = POINT{c.left, c.top};
      width = std::max<int>(1, c.Width());
      height = std::max<int>(1, c.Height());
      restored = 1;
    }
  }
  if (view->HasSelection()) {
    const RECT s = view->GetSelection();
    view->ClearSelection();
    pos = POINT{s.left, s.top};
    width = s.Width();
    height = s.Height();
    fromSelection = 1;
  }
  Place(pos, true);
  return 1;
}

void CBubbleTextTool::Place(POINT pos, bool report) {
  CLayer* l = AddLayerAt(pos);
  if (!l) return;
  RenderBubble(false);
  Track(l);
  if (view->isVisible()) view->repaint();
  l->list->Composite();
  if (report) {
    RECT r = GetBubbleRect();
    // Last: the page may release (delete) the tool while it hears the report.
    Notify(0, &r);
  }
}

void CBubbleTextTool::OnImageChanged() {
  // The list showed the image that went; it is made again over the new one, the bubble
  // where it was.
  if (view) Place(lastPosition, false);
}

bool CBubbleTextTool::RenderBubble(bool fit) {
  CLayer* l = CLayerContent::layer;
  if (placing || !l) return false;
  lastPosition = l->GetPosition();
  RECT r = GetBubbleRect();
  if (!bubble) {
    // 1. Nothing described yet: an empty picture and mask of the layer's size.
    l->SetImages(Blank(r.Width(), r.Height(), 24), Blank(r.Width(), r.Height(), 8));
    return false;
  }
  bool report = false;
  if (fromSelection) {
    // 2. The selection gave the size: the first description takes it.
    fromSelection = 0;
    fit = false;
  }
  if (restored) {
    restored = 0;
    bubble->rect = r;
  } else if (fit && view) {
    view->SetFrameRect(nullptr, false);
    view->InvalidateImageRectWithMargin(&r, false);
    RECT d = bubble->rect;
    ClampToVisible(&d);
    width = std::max<int>(1, d.Width());
    height = std::max<int>(1, d.Height());
    l->SetPosition(d.left, d.top);
    lastPosition = l->GetPosition();
    r = GetBubbleRect();
    bubble->rect = r;
    view->SetFrameRect(&r, (l->flags & CLayer::kFlagHandles) != 0);
    view->InvalidateFrame(false);
    report = true;
  } else {
    bubble->rect = r;
  }
  // 3. The picture, the mask and the opacity from the description.
  std::unique_ptr<imaging::Dib> picture, mask;
  RenderTextBubbleAndMask(*bubble, &picture, &mask);
  l->SetOpacity(std::clamp(bubble->opacity, 0, 100));
  l->SetImages(picture.release(), mask.release());
  return report;
}

void CBubbleTextTool::SetSize(int w, int h) {
  w = std::max(w, 1);
  h = std::max(h, 1);
  if (w == width && h == height) return;
  width = w;
  height = h;
  RenderBubble(false);
}

void CBubbleTextTool::Render() {
  RenderBubble(false);
}

void CBubbleTextTool::SetBubble(TextBubble* newBubble) {
  bubble.reset(newBubble);
  const bool report = RenderBubble(true);
  Recomposite();
  if (report) {
    RECT r = GetBubbleRect();
    Notify(0, &r);
  }
}

void CBubbleTextTool::OnMoveEnd(RECT* rect) {
  if (rect) Notify(0, rect);
}

void CBubbleTextTool::OnResizeEnd(RECT* rect) {
  if (rect) Notify(0, rect);
}

}  // namespace editor
