#pragma once
// CAltSelectionDlg: the HTML form of the edit panel's main menu, used by hosts of kind 1
// (this program's viewer attaches as kind 0 and so shows CSelectionDlg). The program's page
// (HTML 26206 with the style sheet "SELECTION_STYLE.CSS") shows a link per filter group and
// one to the photo-correction wizard in a text browser; the panel fills in the link texts,
// greys the links whose group refuses the image's pixel format, names and describes the link
// under the pointer and opens the clicked group through the edit manager.
#include <QPointer>
#include <string>

#include "editor/manager/edit_panel_seams.h"
#include "editor/panels/group_support_cache.h"
#include "editor/panels/selection_page.h"
#include "platform/wintypes.h"
#include "ui/dialog.h"

class QTextBrowser;
class QUrl;

namespace editor {

class CEditMgr;

class CAltSelectionDlg : public ui::Dialog, public IGroupSelectionPage {
 public:
  static constexpr UINT kTemplateId = 26024;
  static constexpr UINT kPageId = 26206;
  static constexpr UINT kAcceleratorTable = 2;
  // Sent to the main window by the photo-correction link (24-bit images only).
  static constexpr UINT kPhotoWizardCommand = 1190;

  // The page of the program's resources, or `page` when given (a host's own).
  explicit CAltSelectionDlg(QWidget* parent = nullptr, const std::string& page = {});
  ~CAltSelectionDlg() override;

  bool OnInitDialog() override;

  // ---- IGroupSelectionPage
  void SetEditMgr(CEditMgr* manager) override;
  void SetHostKind(int kind) override { hostKind = kind; }
  void SetImageFormat(int format) override { SetImageFormat(format, 1); }
  void UpdateGroupButtons() override { RefreshLinks(); }

  // Stores the format; with `refresh` the links are refreshed (their result answered).
  int SetImageFormat(int format, int refresh);
  int RefreshLinks();
  // Names and describes the link in FILTER_NAME and FILTER_DESCRIPTION and colours it by
  // whether its group takes the image; answers that.
  int ShowLinkInfo(PageElement& link, PageElement& name, UINT textId, PageElement& description,
                   UINT descriptionId);
  void OnDocumentComplete();
  void OnLinkMouseOver(const std::string& id);
  void OnLinkMouseOut();
  void OnLinkClick(const std::string& id);
  void UpdateCaption();

  // ---- state the tests read
  SelectionPage& GetPage() { return page; }
  QTextBrowser* GetBrowser() const { return browser; }
  int GetHostKind() const { return hostKind; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Offers a key to accelerator table 2 on behalf of the main window; true when it ran.
  bool TranslateAccelerator(const QKeyEvent& key);
  void Show();
  int IsSupported(const std::string& id);
  void OnHighlighted(const QUrl& url);

  QTextBrowser* browser;
  SelectionPage page;
  std::string css;
  std::string shownHtml;  // what the browser shows
  bool acceleratorsLoaded = false;
  CEditMgr* editMgr = nullptr;
  int hostKind = 0;
  int pixelFormat = 0;
  std::string hovered;
  GroupSupportCache supportCache;
};

}  // namespace editor
