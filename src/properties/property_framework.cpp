/*
 * Builds the parts of the Properties pane and hands them over in one PropertyPageSet. The set owns
 * the pages through its page list, while the tabs and the named page members hold plain pointers
 * to the same objects. The order of the page list and the order within a tab are independent of
 * each other.
 */
#include "properties/property_framework.h"

#include "properties/catalog_page.h"
#include "properties/file_page.h"
#include "properties/image_page.h"
#include "properties/media_pages.h"
#include "properties/metadata_page.h"
#include "properties/no_selection_page.h"
#include "properties/property_tab_ctrl.h"
#include "properties/props_scrolling_wnd.h"

PropertyPageSet MakePropertyFrame(CPropertyPageHost& host, QWidget* parent) {
  PropertyPageSet set;
  set.tabStrip = std::make_unique<CPropertyTabCtrl>(parent);
  set.scroller = std::make_unique<CPropsScrollingWnd>(host, parent);
  return set;
}

PropertyPageSet MakePropertyPageSet(CPropertyPageHost& host, QWidget* parent, IBrowser* browser) {
  PropertyPageSet set = MakePropertyFrame(host, parent);
  // The pages become children of the scroller's inner window, so the frame has to be made before
  // them.
  QWidget* stack = set.scroller->GetWindow();
  auto file = std::make_unique<CPropsFileDlg>(host, stack);
  auto image = std::make_unique<CPropsImageDlg>(host, stack);
  auto none = std::make_unique<CPropsNoSel>(host, stack);
  auto audio = std::make_unique<CPropsAudioDlg>(host, stack);
  auto mediaAudio = std::make_unique<CPropsMediaAudioDlg>(host, stack);
  auto mediaVideo = std::make_unique<CPropsMediaVideoDlg>(host, stack);
  auto catalog = std::make_unique<CPropsDatabaseDlg>(host, browser, stack);
  // The tabs take their pointers before the moves further down, which leave the local unique_ptrs
  // null. Moving does not relocate the pages, so these pointers stay valid as long as the set owns
  // them.
  set.tabs[kPropertyTabDatabase] = {catalog.get()};
  set.databasePage = catalog.get();
  set.tabs[kPropertyTabNoSelection] = {none.get()};
  set.tabs[kPropertyTabFile] = {file.get(), image.get(), audio.get(), mediaAudio.get(),
                                mediaVideo.get()};
  // ---- the metadata pages: the tab "EXIF" and the summary under the file tab
  auto metadata =
      std::make_unique<CPropsMetadataDlg>(host, browser, stack, CPropsMetadataDlg::kFullMode);
  auto summary =
      std::make_unique<CPropsMetadataDlg>(host, browser, stack, CPropsMetadataDlg::kSummaryMode);
  set.tabs[kPropertyTabExif] = {metadata.get()};
  // Appended last, which puts the summary below the other pages of the file tab.
  set.tabs[kPropertyTabFile].push_back(summary.get());
  set.metadataPages = {metadata.get(), summary.get()};
  // The refresh order: the annotation page first lets go of its sound before anything else.
  set.pages.push_back(std::move(audio));
  set.pages.push_back(std::move(catalog));
  set.pages.push_back(std::move(metadata));
  set.pages.push_back(std::move(file));
  set.pages.push_back(std::move(image));
  set.pages.push_back(std::move(mediaAudio));
  set.pages.push_back(std::move(mediaVideo));
  set.pages.push_back(std::move(none));
  set.pages.push_back(std::move(summary));
  return set;
}

void RegisterPropertyPageFramework() {
  // The slot passes the browser before the parent and MakePropertyPageSet takes it after, so the
  // arguments are reordered here.
  PropertyPageFrameworkSlot() = [](CPropertyPageHost& host, IBrowser* browser, QWidget* parent) {
    return MakePropertyPageSet(host, parent, browser);
  };
}
