/*
 * Registers the factories that build the hot-key control and the page host for dialog templates;
 * the static flag runs the registration once, however often it is called.
 */
#include "ui/control_classes.h"

#include "ui/controls/hot_key.h"
#include "ui/dialog_template.h"
#include "ui/page_host.h"

namespace ui {

void RegisterCommonControlClasses() {
  static const bool once = [] {
    RegisterControlClass(kHotKeyClass, [](QWidget* parent, const ControlTemplate&) -> QWidget* {
      return new HotKeyCtrl(parent);
    });
    RegisterControlClass(kPageHostClass, [](QWidget* parent, const ControlTemplate&) -> QWidget* {
      return new PageHost(parent);
    });
    return true;
  }();
  (void)once;
}

}  // namespace ui
