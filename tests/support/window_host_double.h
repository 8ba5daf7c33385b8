#pragma once
// A program for windows made in a test: it answers the Options and colour-management dialogs
// with what the test sets, makes a lone viewer's browser as the test sets, and records the new
// browser windows asked for; every other request does nothing.
#include <functional>
#include <string>
#include <vector>

#include "frames/window_host.h"

namespace picora::test {

class WindowHostDouble : public WindowHost {
 public:
  std::function<OptionsDialogResult(const OptionsDialogRequest&)> answerOptions;
  std::function<int(QWidget*, app::COptions*)> answerColorManagement;
  std::function<BrowserWindow*(const WindowParts&, const std::string&)> makeBrowserForViewer;
  std::vector<std::string> newWindows;  // each request's folder, "(none)" without one

  BrowserWindow* NewBrowserWindow(const std::string* folder) override {
    newWindows.push_back(folder ? *folder : "(none)");
    return nullptr;
  }
  BrowserWindow* MakeBrowserForViewer(const WindowParts& parts,
                                      const std::string& folder) override {
    return makeBrowserForViewer ? makeBrowserForViewer(parts, folder) : nullptr;
  }
  OptionsDialogResult RunOptionsDialog(const OptionsDialogRequest& request) override {
    return answerOptions ? answerOptions(request) : OptionsDialogResult{};
  }
  int RunColorManagementDialog(QWidget* owner, app::COptions* options) override {
    return answerColorManagement ? answerColorManagement(owner, options) : 0;
  }
};

}  // namespace picora::test
