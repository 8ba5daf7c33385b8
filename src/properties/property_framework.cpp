#include "properties/property_framework.h"

#include "properties/file_page.h"
#include "properties/image_page.h"
#include "properties/no_selection_page.h"
#include "properties/property_tab_ctrl.h"
#include "properties/props_scrolling_wnd.h"

PropertyPageSet MakePropertyFrame(CPropertyPageHost& host, QWidget* parent) {
  PropertyPageSet set;
  set.tabStrip = std::make_unique<CPropertyTabCtrl>(parent);
  set.scroller = std::make_unique<CPropsScrollingWnd>(host, parent);
  return set;
}

PropertyPageSet MakePropertyPageSet(CPropertyPageHost& host, QWidget* parent) {
  PropertyPageSet set = MakePropertyFrame(host, parent);
  QWidget* stack = set.scroller->GetWindow();
  auto file = std::make_unique<CPropsFileDlg>(host, stack);
  auto image = std::make_unique<CPropsImageDlg>(host, stack);
  auto none = std::make_unique<CPropsNoSel>(host, stack);
  set.tabs[kPropertyTabNoSelection] = {none.get()};
  set.tabs[kPropertyTabFile] = {file.get(), image.get()};
  // The refresh order.
  set.pages.push_back(std::move(file));
  set.pages.push_back(std::move(image));
  set.pages.push_back(std::move(none));
  return set;
}

void RegisterPropertyPageFramework() {
  PropertyPageFrameworkSlot() = [](CPropertyPageHost& host, IBrowser*, QWidget* parent) {
    return MakePropertyPageSet(host, parent);
  };
}
