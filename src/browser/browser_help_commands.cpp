// The browser's Help menu (help pages per focused pane, quick start, what's new, tip of the
// day, technical support, contact information), the news and update pages, the plug-in help
// lists, and the two command ranges plug-ins add to the window: command extensions, enabled
// by their requirement words, and pane extensions, floated in bars of their own.
#include <algorithm>
#include <string>

#include "app/extensions/cmd_ext_table.h"
#include "app/extensions/pane_extensions.h"
#include "browser/browser_frame.h"
#include "browser/database_commands.h"
#include "browser/viewfilter/view_filter.h"
#include "foundation/controls/my_hyperlink.h"
#include "foundation/util/message_box.h"
#include "frames/help_file.h"
#include "frames/window_host.h"
#include "model/dir_entry.h"
#include "panes/pane_bars.h"
#include "plugins/plugin.h"
#include "plugins/plugin_abi.h"
#include "plugins/plugin_help_lists.h"
#include "resources/strings.h"
#include "ui/cmd_ui.h"
#include "ui/help.h"

namespace {

constexpr UINT kStringNoPlugInHelp = 714;
constexpr UINT kStringNoHelpCaption = 715;
constexpr UINT kStringSupportAddress = 599;
constexpr UINT kWhatsNewContext = 13;
constexpr UINT kContactContext = 300;
constexpr int kPlugInHelpAnswerNone = -4;
constexpr int kPaneExtMaxWidth = 800;
constexpr int kPaneExtMaxHeight = 600;

// The help context of the focused pane; 0 for the table of contents.
UINT PaneHelpContext(int pane, bool selective) {
  switch (pane) {
    case kPaneFolders:
      return 21;
    case kPaneCategories:
      return 22;
    case kPaneCalendar:
      return 23;
    case kPaneImageBasket:
      return 27;
    case kPaneFileList:
      return selective ? 28 : 20;
    case kPaneSearch:
      return 24;
    case kPaneProperties:
      return 26;
    default:
      return 0;
  }
}

// The news page of each command: the page kind and the mode the client is asked with.
struct NewsPage {
  UINT id;
  int kind;
  int mode;
};
constexpr NewsPage kNewsPages[] = {
    {HELP_ZAVNEWSGATE, 0, 2},   {HELP_NEWSGATE, 0, 3},   {UPDATES_CHECKFORUPDATES, 3, 2},
    {UPDATES_SUBSCRIBE, 10, 2}, {HELP_USERGUIDE, 15, 2},
};

}  // namespace

const ui::MessageMap& CBrowser::HelpMap() {
  static const auto map =
      ui::MessageMap::For<CBrowser>(DatabaseMap())
          .Command(HELP_CONTENTS, &CBrowser::OnHelpContents)
          .Command(HELP_TOPICS, &CBrowser::OnHelpTopics)
          .Command(HELP_QUICKSTART, &CBrowser::OnHelpQuickStart)
          .Command(HELP_WHATSNEW, &CBrowser::OnHelpWhatsNew)
          .Command(HELP_TIPOFDAY, &CBrowser::OnHelpTipOfDay)
          .Command(HELP_TECHNICALSUPPORT, &CBrowser::OnHelpTechnicalSupport)
          .Command(HELP_CONTACTZAV, &CBrowser::OnHelpContact)
          .CommandRange(HELP_ZAVNEWSGATE, HELP_NEWSGATE, &CBrowser::OnNewsPage)
          .CommandRange(UPDATES_CHECKFORUPDATES, UPDATES_CHECKFORUPDATES, &CBrowser::OnNewsPage)
          .CommandRange(UPDATES_SUBSCRIBE, UPDATES_SUBSCRIBE, &CBrowser::OnNewsPage)
          .CommandRange(HELP_USERGUIDE, HELP_USERGUIDE, &CBrowser::OnNewsPage)
          .CommandRange(PLUGIN_HELP_FIRST, PLUGIN_HELP_LAST, &CBrowser::OnPlugInHelp)
          .CommandRange(app::CMDEXT_START, app::CMDEXT_END, &CBrowser::OnCommandExtensionRange)
          .UpdateRange(app::CMDEXT_START, app::CMDEXT_END, &CBrowser::OnUpdateCommandExtensionRange)
          .CommandRange(app::PANEEXT_START, app::PANEEXT_END, &CBrowser::OnPaneExtension);
  return map;
}

// ---------------------------------------------------------------- help pages

void CBrowser::OnHelpContents() {
  const bool selective = viewFilter_ && viewFilter_->IsSelectiveMode();
  const UINT context = PaneHelpContext(GetFocusedPane(), selective);
  if (context == 0)
    ui::HtmlHelp(this, app::kHelpFileName, ui::HH_DISPLAY_TOC, 0);
  else
    ui::HtmlHelp(this, app::kHelpFileName, ui::HH_HELP_CONTEXT, context);
}

void CBrowser::OnHelpTopics() {
  ui::HtmlHelp(this, app::kHelpFileName, ui::HH_DISPLAY_TOC, 0);
}

void CBrowser::OnHelpQuickStart() {
  ui::HtmlHelp(this, kQuickStartHelpFile, ui::HH_DISPLAY_TOPIC, 0);
}

void CBrowser::OnHelpWhatsNew() {
  ui::HtmlHelp(this, app::kHelpFileName, ui::HH_HELP_CONTEXT, kWhatsNewContext);
}

void CBrowser::OnHelpTipOfDay() {
  // The same tips and the same show-at-start-up option as the start-up tip.
  ShowTipOfTheDay();
}

void CBrowser::OnHelpTechnicalSupport() {
  foundation::OpenUrl(resources::LoadString(kStringSupportAddress));
}

void CBrowser::OnHelpContact() {
  // The contact pages are installed with the program's other help pages.
  ui::HtmlHelp(nullptr, kContactHelpFile, ui::HH_HELP_CONTEXT, kContactContext);
}

// ---------------------------------------------------------------- news and updates

void CBrowser::OnNewsPage(UINT id) {
  const auto page = std::find_if(std::begin(kNewsPages), std::end(kNewsPages),
                                 [id](const NewsPage& p) { return p.id == id; });
  if (page == std::end(kNewsPages) || !application_) return;
  // The application asks its client afresh each time: a failed request leaves nothing
  // behind, and with no service to reach the user is told so.
  std::string answer;
  if (!application_->RequestNewsPage(this, page->kind, page->mode, answer) && !answer.empty())
    foundation::ShowMessageBox(GetSafeHwnd(), answer, {}, foundation::MB_ICONINFORMATION);
}

// ---------------------------------------------------------------- plug-in help

void CBrowser::OnPlugInHelp(UINT id) {
  const plugins::PlugInHelpKind* kind = plugins::FindPlugInHelpKind(id);
  if (!kind || id < kind->firstId) return;  // a placeholder
  // Each kind has its own range: an index past it, or past the kind's table, does nothing.
  const std::size_t index = id - kind->firstId;
  if (index >= kind->Capacity()) return;
  plugins::PlugIn* plugIn = plugins::LoadedPlugInAt(kind->kind, index);
  if (!plugIn) return;
  if (plugIn->Help(static_cast<QWidget*>(this), 1, 0) == kPlugInHelpAnswerNone)
    foundation::ResMessageBox(GetSafeHwnd(), kStringNoPlugInHelp, kStringNoHelpCaption,
                              foundation::MB_OK);
}

// ---------------------------------------------------------------- command extensions

void CBrowser::OnUpdateCommandExtensionRange(ui::CmdUI& state) {
  const CXP_CommandS* descriptor = cmdExtTable_ ? cmdExtTable_->GetDescriptor(state.Id()) : nullptr;
  if (!descriptor) {
    state.Enable(false);
    return;
  }
  // The short form of the record has no requirement word: it asks for nothing.
  const bool longForm = (descriptor->flags & CXP_COMMAND_LONG) != 0;
  const std::uint32_t needs = longForm ? descriptor->selection : 0;
  const CSelectionProperties& s = GetSelectionSummaryTarget();
  bool on = s.itemCount > 0 || (needs & CXP_ALLOWED_WITHOUT_ITEMS);
  if (s.itemCount == 1 && (needs & CXP_NOT_ONE_ITEM)) on = false;
  if (s.itemCount > 1 && (needs & CXP_NOT_SEVERAL_ITEMS)) on = false;
  if (s.anyFile && (needs & CXP_NO_FILES)) on = false;
  if (s.anyFolder && (needs & CXP_NO_FOLDERS)) on = false;
  if (s.anyRoot && (needs & CXP_NO_ROOTS)) on = false;
  if (!s.allPictures && (needs & CXP_IMAGES_ONLY)) on = false;
  if (s.anyReadOnly && (needs & CXP_NO_READ_ONLY)) on = false;
  if (!s.anyFileSystem && (needs & CXP_FILE_SYSTEM_ONLY)) on = false;
  if (s.anyNonWritable && (needs & CXP_WRITABLE_TYPES_ONLY)) on = false;
  if (on && (needs & CXP_NEEDS_LISTED_TYPES)) {
    CDirRefTable items;
    GetSelection(kSelectionActivePart, items, true);
    for (const DirEntryRefCountPtr& item : items) {
      if (!item) break;
      std::int32_t code = 0;
      item->GetImageTypeCode(code, 0);
      const auto* end = std::find(std::begin(descriptor->types), std::end(descriptor->types), 0);
      if (code == 0 || std::find(std::begin(descriptor->types), end, std::uint32_t(code)) == end) {
        on = false;
        break;
      }
    }
  }
  state.Enable(on);
}

void CBrowser::OnCommandExtensionRange(UINT id) {
  // The plug-in refreshes what it changed through the window's IBrowser itself.
  CDirRefTable items;
  GetSelection(kSelectionActivePart, items, true);
  RunCommandExtension(id, items);
}

// ---------------------------------------------------------------- pane extensions

CPicoraPaneExtBar* CBrowser::FindPaneExtBar(UINT id) const {
  for (CPicoraPaneExtBar* bar : paneExtBars_)
    if (bar && bar->GetId() == id) return bar;
  return nullptr;
}

void CBrowser::OnPaneExtension(UINT id) {
  if (CPicoraPaneExtBar* bar = FindPaneExtBar(id)) {
    ShowPane(bar, true, false, true);
    return;
  }
  std::string name;
  if (paneExtensions_) {
    paneExtensions_->CreatePane(id, this);
    for (std::size_t i = 0; i < paneExtensions_->GetCount(); ++i)
      if (paneExtensions_->GetAt(i).id == id) paneExtensions_->GetAt(i).GetName(name);
  }
  // Without a name the bar takes the title "延伸窗格".
  auto* bar = new CPicoraPaneExtBar(id, name, this);
  bar->SetPlugInWindow(paneExtensions_ ? paneExtensions_->FindPaneWindow(id) : nullptr);
  AddPaneExtBar(bar);
  // It floats over the client area's top-left corner, at most 800 by 600.
  QWidget* client = centralWidget() ? centralWidget() : this;
  const QPoint origin = client->mapToGlobal(QPoint(0, 0));
  const int width = std::min(client->width(), kPaneExtMaxWidth);
  const int height = std::min(client->height(), kPaneExtMaxHeight);
  bar->setFloating(true);
  bar->setGeometry(origin.x(), origin.y(), width, height);
  ShowPane(bar, true, false, true);
}
