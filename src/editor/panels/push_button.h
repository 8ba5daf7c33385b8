#pragma once
// CPushButton: the filter host's hold-to-compare button. While it is held the host shows the
// unedited image (the view tab); letting it go brings the edited one back (the edit tab).
#include "ui/controls/buttons.h"

namespace editor {

class IFilterCB;

class CPushButton : public ui::Button {
 public:
  explicit CPushButton(const std::string& text = {}, QWidget* parent = nullptr);

  void SetEditMgr(IFilterCB* manager) { editMgr = manager; }
  IFilterCB* GetEditMgr() const { return editMgr; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  IFilterCB* editMgr = nullptr;
};

}  // namespace editor
