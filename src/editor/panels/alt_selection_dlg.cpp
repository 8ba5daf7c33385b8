/*
 * Presents the filter groups as links of an HTML page in a text browser and opens the one clicked.
 * The page's elements are the working state: methods change their text and colours, and Show
 * renders them to HTML and hands that to the browser. Hover and click signals come back as
 * addresses, which IdOf turns into element ids. IsSupported, fed by the pixel format and the edit
 * manager, decides the colour, description and cursor of a link and whether a click goes through.
 */
#include "editor/panels/alt_selection_dlg.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>
#include <array>

#include "editor/manager/edit_mgr.h"
#include "resources/html_pages.h"
#include "resources/menus.h"
#include "resources/strings.h"
#include "ui/accelerators.h"
#include "ui/app.h"
#include "ui/draw.h"
#include "ui/messages.h"

namespace editor {

namespace {

constexpr UINT kIdsWrongDepth = 26662;
constexpr UINT kIdsEditPanel = 26652;
constexpr UINT kIdsMainMenu = 26653;
constexpr int kRgb24 = 40;
constexpr COLORREF kGrey = 0x808080;
// A COLORREF holds blue in its high byte, so 0xFF0000 is pure blue, not red.
constexpr COLORREF kHoverColour = 0xFF0000;

struct Link {
  const char* id;
  UINT text;
  UINT description;
};

// The order counts: RefreshLinks walks the array and each link overwrites the same name and
// description elements, so the last link that the page contains leaves its text there.
constexpr std::array<Link, 11> kLinks{{
    {"EXPOSURE", 26620, 26610},
    {"REDEYE", 26621, 26611},
    {"NOISE", 26622, 26612},
    {"CROP", 26623, 26613},
    {"EFFECTS", 26624, 26614},
    {"COLOR", 26625, 26615},
    {"SHARPNESS", 26626, 26616},
    {"RESIZE", 26627, 26617},
    {"ROTATE", 26628, 26618},
    {"BUBBLETEXT", 26651, 26619},
    {"photowizard", 26708, 26619},
}};

const Link* LinkOf(const std::string& id) {
  for (const Link& link : kLinks)
    if (id == link.id) return &link;
  return nullptr;
}

// Element texts go into the page's markup, where a bare "&" or "<" from a string resource would be
// read as HTML.
std::string Escaped(const std::string& text) {
  return QString::fromStdString(text).toHtmlEscaped().toStdString();
}

// The element id of a link's address ("filter:<id>"); empty for any other.
std::string IdOf(const QUrl& url) {
  if (url.scheme() != QLatin1String(SelectionPage::kLinkScheme)) return {};
  return url.path().toStdString();
}

}  // namespace

CAltSelectionDlg::CAltSelectionDlg(QWidget* parent, const std::string& html)
    : ui::Dialog(ui::tpl::Template(kTemplateId).Child(), parent), browser(new QTextBrowser(this)) {
  page.Load(html.empty() ? resources::LoadHtmlPage(kPageId) : html);
  css = resources::LoadCustomResource("2110", "SELECTION_STYLE.CSS");
  // Without this the browser would try to load a "filter:" address as a document; now a click just
  // arrives as anchorClicked.
  browser->setOpenLinks(false);
  browser->setOpenExternalLinks(false);
  browser->setFrameShape(QFrame::NoFrame);
  browser->setContextMenuPolicy(Qt::NoContextMenu);  // the page switches its menu off
  browser->setAcceptDrops(false);                    // nor is the page a drop target
  browser->viewport()->setAcceptDrops(false);
  // Qt applies the default style sheet to HTML set afterwards, so this has to precede the first
  // Show.
  browser->document()->setDefaultStyleSheet(QString::fromStdString(css));
  browser->installEventFilter(this);
  browser->viewport()->installEventFilter(this);
  connect(browser, qOverload<const QUrl&>(&QTextBrowser::highlighted), this,
          [this](const QUrl& url) { OnHighlighted(url); });
  connect(browser, &QTextBrowser::anchorClicked, this,
          [this](const QUrl& url) { OnLinkClick(IdOf(url)); });
}

CAltSelectionDlg::~CAltSelectionDlg() = default;

bool CAltSelectionDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  Show();
  // TranslateAccelerator dereferences the table on the strength of this flag, without testing the
  // pointer again.
  acceleratorsLoaded = resources::FindAccelerators(kAcceleratorTable) != nullptr;
  OnDocumentComplete();
  return true;
}

void CAltSelectionDlg::resizeEvent(QResizeEvent* event) {
  ui::Dialog::resizeEvent(event);
  browser->setGeometry(rect());
}

void CAltSelectionDlg::Show() {
  std::string html = page.Render(ui::GetSysColor(ui::COLOR_BTNFACE));
  // Hovering and refreshing call this often; unchanged markup returns here and spares the browser
  // a reload.
  if (html == shownHtml) return;
  shownHtml = std::move(html);
  // Setting new HTML puts the browser back at the top, so the scroll position is carried over by
  // hand.
  const int scrolled = browser->verticalScrollBar()->value();
  browser->setHtml(QString::fromStdString(shownHtml));
  browser->verticalScrollBar()->setValue(scrolled);
}

void CAltSelectionDlg::SetEditMgr(CEditMgr* manager) {
  editMgr = manager;
  supportCache.Forget();
}

// With `refresh` 0 the page keeps its old colours until the next RefreshLinks, though clicks
// already follow the new format.
int CAltSelectionDlg::SetImageFormat(int format, int refresh) {
  pixelFormat = format;
  supportCache.SetFormat(format);
  return refresh ? RefreshLinks() : 0;
}

int CAltSelectionDlg::IsSupported(const std::string& id) {
  // The wizard is not a filter group, so the format alone decides and no manager is needed.
  if (id == "photowizard") return pixelFormat == kRgb24 ? 1 : 0;
  return supportCache.IsSupported(editMgr, id, pixelFormat);
}

void CAltSelectionDlg::OnDocumentComplete() {
  for (const Link& link : kLinks)
    if (PageElement* e = page.Find(link.id)) e->text = Escaped(resources::LoadString(link.text));
  Show();
  UpdateCaption();
}

// Changes the elements but does not render them: the caller has to call Show afterwards. An
// unsupported link keeps its name, turns grey and gets the wrong-depth text in place of its
// description.
int CAltSelectionDlg::ShowLinkInfo(PageElement& link, PageElement& name, UINT textId,
                                   PageElement& description, UINT descriptionId) {
  name.text = Escaped(resources::LoadString(textId));
  const int supported = IsSupported(link.id);
  description.text = Escaped(resources::LoadString(supported ? descriptionId : kIdsWrongDepth));
  link.hasColour = true;
  link.colour = supported ? 0 : kGrey;
  return supported;
}

int CAltSelectionDlg::RefreshLinks() {
  PageElement* name = page.Find("FILTER_NAME");
  PageElement* description = page.Find("FILTER_DESCRIPTION");
  // A host's own page may lack these elements; then nothing is recoloured and the answer is 0.
  if (!name || !description) return 0;
  int supported = 0;
  for (const Link& link : kLinks)
    if (PageElement* e = page.Find(link.id))
      supported = ShowLinkInfo(*e, *name, link.text, *description, link.description);
  Show();
  return supported;
}

void CAltSelectionDlg::OnHighlighted(const QUrl& url) {
  const std::string id = IdOf(url);
  // The browser reports an empty address when the pointer leaves a link. An address of another
  // scheme takes the same path.
  if (id.empty()) {
    hovered.clear();
    browser->viewport()->unsetCursor();
    OnLinkMouseOut();
  } else {
    hovered = id;
    OnLinkMouseOver(id);
  }
}

void CAltSelectionDlg::OnLinkMouseOver(const std::string& id) {
  PageElement* name = page.Find("FILTER_NAME");
  PageElement* description = page.Find("FILTER_DESCRIPTION");
  PageElement* link = page.Find(id);
  if (!name || !description || !link) return;
  // An id that the page has but kLinks lacks counts as supported: it gets the hover colour, while
  // name and description keep their text.
  int supported = 1;
  if (const Link* known = LinkOf(id))
    supported = ShowLinkInfo(*link, *name, known->text, *description, known->description);
  link->cursor = supported ? "hand" : "default";
  // Replaces the black that ShowLinkInfo gave a supported link, so this must come after that call.
  link->hasColour = true;
  link->colour = supported ? kHoverColour : kGrey;
  browser->viewport()->setCursor(supported ? Qt::PointingHandCursor : Qt::ArrowCursor);
  Show();
}

void CAltSelectionDlg::OnLinkMouseOut() {
  // Recolouring all the links takes the hover colour off the one just left.
  RefreshLinks();
}

void CAltSelectionDlg::OnLinkClick(const std::string& id) {
  if (id.empty()) return;
  if (id == "photowizard") {
    if (pixelFormat != kRgb24) return;
    ui::App* app = ui::App::Instance();
    if (ui::Window* main = app ? ui::Window::FromWidget(app->GetMainWnd()) : nullptr)
      main->SendMessage(ui::WM_COMMAND, kPhotoWizardCommand, 0);
    return;
  }
  // Grey links still send clicks, so support is tested here again and an unsupported group stays
  // closed.
  if (editMgr && IsSupported(id)) editMgr->OpenFilter(id.c_str(), -1);
}

void CAltSelectionDlg::UpdateCaption() {
  if (!editMgr || !editMgr->captionWindow) return;
  editMgr->captionWindow->setWindowTitle(QString::fromStdString(
      resources::LoadString(kIdsEditPanel) + " : " + resources::LoadString(kIdsMainMenu)));
  editMgr->captionWindow->update();
}

bool CAltSelectionDlg::TranslateAccelerator(const QKeyEvent& key) {
  if (!acceleratorsLoaded) return false;
  ui::App* app = ui::App::Instance();
  ui::Window* main = app ? ui::Window::FromWidget(app->GetMainWnd()) : nullptr;
  if (!main) return false;
  // Holds the key together with its modifiers, so Ctrl+Z does not match an entry for plain Z. The
  // first matching entry wins.
  const QKeySequence pressed(key.keyCombination());
  for (const resources::Accelerator& a : resources::FindAccelerators(kAcceleratorTable)->entries)
    if (ui::KeySequenceOf(a) == pressed) {
      main->SendMessage(ui::WM_COMMAND, a.command, 0);
      return true;
    }
  return false;
}

bool CAltSelectionDlg::eventFilter(QObject* watched, QEvent* event) {
  // Answering true keeps a key that ran a command from reaching the browser as well.
  if (event->type() == QEvent::KeyPress && TranslateAccelerator(*static_cast<QKeyEvent*>(event)))
    return true;
  return ui::Dialog::eventFilter(watched, event);
}

}  // namespace editor
