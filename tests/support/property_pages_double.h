#pragma once
// A page framework for the Properties pane's tests, registered in the page-framework slot
// (frames/property_pages.h) in place of the real one until the double goes: the real strip
// and scroller with pages of the test's own in the database, file and EXIF tabs, each
// offered when its `offered` flag says.
#include <QWidget>
#include <memory>
#include <utility>

#include "properties/property_framework.h"
#include "ui/window.h"

namespace browser_test {

class TestPropertyPage : public PropertyPage {
 public:
  explicit TestPropertyPage(QWidget* parent) : window_(new ui::Wnd(parent)) {
    window_->setMinimumHeight(300);
  }
  QWidget* GetWindow() override { return window_; }
  bool HasDataFor(const CDirRefTable& items) override { return offered && !items.empty(); }
  void Refresh() override { ++refreshes; }
  int GetPageHeight() override { return height; }
  QWidget* GetKeywordsEdit() override { return keywords; }
  bool offered = true;
  int height = 300;
  QWidget* keywords = nullptr;
  int refreshes = 0;

 private:
  ui::Wnd* window_;
};

struct TestPageFramework {
  TestPropertyPage* database = nullptr;
  TestPropertyPage* file = nullptr;
  TestPropertyPage* exif = nullptr;

  // Registers the framework for the bars made from now on; the pages of the last bar made
  // are the ones above.
  void Register() {
    PropertyPageFrameworkSlot() = [this](CPropertyPageHost& bar, IBrowser*, QWidget* parent) {
      PropertyPageSet set = MakePropertyFrame(bar, parent);
      QWidget* scroller = set.scroller->GetWindow();
      for (auto [slot, tab] :
           {std::pair{&database, kPropertyTabDatabase}, std::pair{&file, kPropertyTabFile},
            std::pair{&exif, kPropertyTabExif}}) {
        auto page = std::make_unique<TestPropertyPage>(scroller);
        *slot = page.get();
        set.tabs[tab].push_back(page.get());
        set.pages.push_back(std::move(page));
      }
      set.databasePage = database;
      return set;
    };
  }
  ~TestPageFramework() { PropertyPageFrameworkSlot() = std::move(saved_); }

 private:
  PropertyPageFrameworkMaker saved_ = PropertyPageFrameworkSlot();
};

}  // namespace browser_test
