// The browser's Organise commands: the category tree's commands and its match modes, the
// calendar's views and steps, the selective-browsing scope, the image basket, the items'
// audio annotations, excluding folders from the catalog and the external editors. Almost
// all hand the work to the pane that owns the data; the audio annotations play through the
// window's player.
#include <QPointer>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/settings/options.h"
#include "app/settings/photo_editors.h"
#include "browser/browser_frame.h"
#include "browser/browser_messages.h"
#include "browser/nav_bars.h"
#include "browser/selective/selective_browsing_pane.h"
#include "filelist/file_list_controller.h"
#include "frames/audio_editor.h"
#include "model/category_tree.h"
#include "model/dir_entry.h"
#include "model/item_audio.h"
#include "model/virtual_folder.h"
#include "panes/calendar/calendar_view.h"
#include "panes/image_basket.h"
#include "panes/pane_bars.h"
#include "platform/text_case.h"
#include "plugins/view/mci_player.h"
#include "resources/strings.h"
#include "trees/category_tree_ctrl.h"
#include "trees/folder_tree_ctrl.h"
#include "trees/folder_tree_main.h"
#include "ui/cmd_ui.h"
#include "ui/message_box.h"
#include "ui/messages.h"
#include "ui/wait_cursor.h"

namespace {

// The scope bit each selective-browsing command of a pane stands for.
unsigned ScopeBitOf(UINT id) {
  // The in-scope and the clear-all command of a pane give the same bit. Whatever is not listed
  // here falls to the calendar's bit, so a command of a further pane needs a case of its own.
  switch (id) {
    case SBPANE_FOLDER_INSCOPE:
    case SBPANE_FOLDER_CLEARALL:
      return CViewFilter::kModeFolders;
    case SBPANE_ORGANIZE_INSCOPE:
    case SBPANE_ORGANIZE_CLEARALL:
      return CViewFilter::kModeCategories;
    default:
      return CViewFilter::kModeCalendar;
  }
}

// Callers pass the focused item without testing it, so a null item reaches HasAudioAnnotation as
// it is.
bool HasAnnotation(const DirEntryRefCountPtr& item) {
  return HasAudioAnnotation(item);
}

// Whether the item's folder takes dropped files (an annotation can be written beside it).
// A folder of the file system is catalogued and can be left out; files, virtual folders and
// archives cannot.
bool CanExcludeFolder(const DirEntryRefCountPtr& item) {
  // The null test comes first, so callers may hand in an empty pointer and get false. Whether the
  // folder is already excluded is not asked here; each caller tests that itself.
  return item && item->IsFolder() && item->IsFileSystem() && item->GetFolder();
}

// Asks the folder that holds the item, not the item. A null item gives an empty folder pointer and
// so false, as does an item without a parent folder.
bool FolderAcceptsDrop(const DirEntryRefCountPtr& item) {
  FolderPtr folder = item ? item->GetParentFolder() : FolderPtr();
  return folder && folder->AcceptsDrop();
}

}  // namespace

// Adds the Organise commands to those of FileEditMap. The handlers registered through CommandRange
// take the command's id and those registered through Command take none, which is why a single id
// that shares a handler is entered as a range with the same first and last id.
const ui::MessageMap& CBrowser::OrganiseMap() {
  // Built once, on the first call, and shared by all browser windows. It must not depend on the
  // state of one window, and the reference returned stays valid afterwards.
  static const auto map =
      ui::MessageMap::For<CBrowser>(FileEditMap())
          // ---- categories: the Categories pane's tree
          .CommandRange(CT_NEWCATEGORY, CT_ASSIGNITEMS, &CBrowser::OnCategoryTreeCommand)
          .CommandRange(CT_REMOVECATEGORY, CT_REMOVECATEGORY, &CBrowser::OnCategoryTreeCommand)
          .CommandRange(CTM_EMPTYCATEGORY, CTM_EMPTYCATEGORY, &CBrowser::OnCategoryTreeCommand)
          .Update(CT_NEWCATEGORY, &CBrowser::OnUpdateCategoryTreeCommand)
          .Update(CT_REMOVECATEGORY, &CBrowser::OnUpdateCategoryTreeCommand)
          .CommandRange(CTM_MATCHALL, CTM_MATCHANY, &CBrowser::OnMatchMode)
          .UpdateRange(CTM_MATCHALL, CTM_MATCHANY, &CBrowser::OnUpdateMatchMode)
          .Command(CTM_INCLUDESUBFOLDERS, &CBrowser::OnIncludeSubcategories)
          .Update(CTM_INCLUDESUBFOLDERS, &CBrowser::OnUpdateIncludeSubcategories)
          .Command(CTM_OPTIONS, &CBrowser::OnCategoryOptions)
          .UpdateRange(kCategoryMenuFirstId, kCategoryMenuLastId,
                       &CBrowser::OnUpdateCategoryMenuCommand)
          .Update(kUncategorizeCommand, &CBrowser::OnUpdateUncategorizeCommand)
          // ---- the calendar
          .CommandRange(CALENDAR_YEAR_VIEW, CALENDAR_DAY_VIEW, &CBrowser::OnCalendarView)
          .CommandRange(CAL_MOVETO_PREV_DATE, CAL_MOVETO_NEXT_DATE, &CBrowser::OnCalendarStep)
          // ---- selective browsing
          .Command(SELECTIVE_BROWSING, &CBrowser::OnSelectiveBrowsing)
          .Update(SELECTIVE_BROWSING, &CBrowser::OnUpdateSelectiveBrowsing)
          .CommandRange(SBPANE_FOLDER_INSCOPE, SBPANE_FOLDER_INSCOPE, &CBrowser::OnScopeBit)
          .CommandRange(SBPANE_ORGANIZE_INSCOPE, SBPANE_ORGANIZE_INSCOPE, &CBrowser::OnScopeBit)
          .CommandRange(SBPANE_CALENDAR_INSCOPE, SBPANE_CALENDAR_INSCOPE, &CBrowser::OnScopeBit)
          .Update(SBPANE_FOLDER_INSCOPE, &CBrowser::OnUpdateScopeBit)
          .Update(SBPANE_ORGANIZE_INSCOPE, &CBrowser::OnUpdateScopeBit)
          .Update(SBPANE_CALENDAR_INSCOPE, &CBrowser::OnUpdateScopeBit)
          .CommandRange(SBPANE_FOLDER_CLEARALL, SBPANE_FOLDER_CLEARALL, &CBrowser::OnScopeClearAll)
          .CommandRange(SBPANE_ORGANIZE_CLEARALL, SBPANE_ORGANIZE_CLEARALL,
                        &CBrowser::OnScopeClearAll)
          .CommandRange(SBPANE_CALENDAR_CLEARALL, SBPANE_CALENDAR_CLEARALL,
                        &CBrowser::OnScopeClearAll)
          .Update(SBPANE_FOLDER_CLEARALL, &CBrowser::OnUpdateScopeClearAll)
          .Update(SBPANE_ORGANIZE_CLEARALL, &CBrowser::OnUpdateScopeClearAll)
          .Update(SBPANE_CALENDAR_CLEARALL, &CBrowser::OnUpdateScopeClearAll)
          .CommandRange(SBPANE_SHOWFOLDERSPANE, SBPANE_SHOWFOLDERSPANE, &CBrowser::OnShowScopePane)
          .CommandRange(SBPANE_SHOWORGANIZEPANE, SBPANE_SHOWORGANIZEPANE,
                        &CBrowser::OnShowScopePane)
          .CommandRange(SBPANE_SHOWCALENDARPANE, SBPANE_SHOWCALENDARPANE,
                        &CBrowser::OnShowScopePane)
          .Update(SBPANE_SHOWFOLDERSPANE, &CBrowser::OnUpdateAlwaysEnabled)
          .Update(SBPANE_SHOWORGANIZEPANE, &CBrowser::OnUpdateAlwaysEnabled)
          .Update(SBPANE_SHOWCALENDARPANE, &CBrowser::OnUpdateAlwaysEnabled)
          .CommandRange(SBPANE_FOLDER_CLEAR, SBPANE_RATING_CLEAR, &CBrowser::OnRemoveFromScope)
          .CommandRange(SBPANE_GROUP_CATEGORY_CLEAR, SBPANE_CALENDAR_CLEAR,
                        &CBrowser::OnRemoveFromScope)
          .UpdateRange(SBPANE_FOLDER_CLEAR, SBPANE_RATING_CLEAR, &CBrowser::OnUpdateAlwaysEnabled)
          .UpdateRange(SBPANE_GROUP_CATEGORY_CLEAR, SBPANE_CALENDAR_CLEAR,
                       &CBrowser::OnUpdateAlwaysEnabled)
          .CommandRange(SBPANE_CATEGORY_MATCHALL, SBPANE_CATEGORY_MATCHANY,
                        &CBrowser::OnSelectiveMatchMode)
          .UpdateRange(SBPANE_CATEGORY_MATCHALL, SBPANE_CATEGORY_MATCHANY,
                       &CBrowser::OnUpdateSelectiveMatchMode)
          // ---- the image basket
          .Command(EDIT_ADDTOIMAGEBASKET, &CBrowser::OnAddToImageBasket)
          .Update(EDIT_ADDTOIMAGEBASKET, &CBrowser::OnUpdateAddToImageBasket)
          .Command(EDIT_CLEAR_IMAGEBASKET, &CBrowser::OnClearImageBasket)
          .Update(EDIT_CLEAR_IMAGEBASKET, &CBrowser::OnUpdateClearImageBasket)
          .Command(IMAGEBASKET_REMOVE, &CBrowser::OnRemoveFromImageBasket)
          .Update(IMAGEBASKET_REMOVE, &CBrowser::OnUpdateRemoveFromImageBasket)
          // ---- image audio
          .CommandRange(IMAGEAUDIO_PLAY, IMAGEAUDIO_PLAY, &CBrowser::OnImageAudio)
          .CommandRange(IMAGEAUDIO_STOP, IMAGEAUDIO_STOP, &CBrowser::OnImageAudio)
          .CommandRange(IMAGEAUDIO_TOGGLE, IMAGEAUDIO_TOGGLE, &CBrowser::OnImageAudio)
          .Update(IMAGEAUDIO_PLAY, &CBrowser::OnUpdateImageAudioPlay)
          .Update(IMAGEAUDIO_STOP, &CBrowser::OnUpdateImageAudioStop)
          .Update(IMAGEAUDIO_TOGGLE, &CBrowser::OnUpdateImageAudioToggle)
          .Command(IMAGEAUDIO_EDIT, &CBrowser::OnImageAudioEdit)
          .Command(IMAGEAUDIO_DELETE, &CBrowser::OnImageAudioDelete)
          .Update(IMAGEAUDIO_EDIT, &CBrowser::OnUpdateImageAudioChange)
          .Update(IMAGEAUDIO_DELETE, &CBrowser::OnUpdateImageAudioChange)
          // ---- catalog exclusion
          .Command(EXCLUDE_FROMDATABASE, &CBrowser::OnExcludeFromDatabase)
          .Update(EXCLUDE_FROMDATABASE, &CBrowser::OnUpdateExcludeFromDatabase)
          // ---- the external editors
          .CommandRange(EDITORS_FIRST, EDITORS_LAST, &CBrowser::OnEditorCommand)
          .UpdateRange(EDITORS_FIRST, EDITORS_LAST, &CBrowser::OnUpdateEditorCommand);
  return map;
}

// ---------------------------------------------------------------- categories

void CBrowser::OnCategoryTreeCommand(UINT id) {
  // The tree carries these out itself, on its own selection.
  if (CCategoryTreeCtrl* tree = GetCategoryTreeCtrl()) tree->OnCmdMsg(id, ui::CN_COMMAND, nullptr);
}

// The tree sets the state itself when it knows the command. With no tree, or when the tree does
// not handle the id, the command is disabled here.
void CBrowser::OnUpdateCategoryTreeCommand(ui::CmdUI& state) {
  CCategoryTreeCtrl* tree = GetCategoryTreeCtrl();
  if (!tree || !tree->OnCmdMsg(state.Id(), ui::CN_UPDATE_COMMAND_UI, &state)) state.Enable(false);
}

void CBrowser::OnMatchMode(UINT id) {
  CCategoryTreeCtrl* tree = GetCategoryTreeCtrl();
  if (!tree) return;
  // From the pane's menu the categories are browsed again even when the mode stays.
  tree->SetMatchAll(id == CTM_MATCHALL ? 1 : 0);
  // The mode is set first, so that this browse already runs under it.
  tree->BrowseSelection(1);
}

void CBrowser::OnUpdateMatchMode(ui::CmdUI& state) {
  CCategoryTreeCtrl* tree = GetCategoryTreeCtrl();
  if (!tree) return;  // the marks keep their state
  // Marks the entry whose meaning agrees with the tree's mode. With a mode of 1, CTM_MATCHALL
  // compares true with true and is marked, while CTM_MATCHANY compares true with false and is not.
  // A mode other than 1 counts as match any.
  state.SetRadio((tree->GetMatchAll() == 1) == (state.Id() == CTM_MATCHALL));
}

void CBrowser::OnIncludeSubcategories() {
  CCategoryTreeCtrl* tree = GetCategoryTreeCtrl();
  if (!tree) return;
  tree->ToggleIncludeSubcategories();
  // The switch is flipped before this call, so the selection is browsed with the new setting.
  tree->BrowseSelection(1);
}

void CBrowser::OnUpdateIncludeSubcategories(ui::CmdUI& state) {
  CCategoryTreeCtrl* tree = GetCategoryTreeCtrl();
  // Without a tree the mark is cleared; the command itself is not disabled here.
  state.SetCheck(tree && tree->GetIncludeSubcategories() ? 1 : 0);
}

void CBrowser::OnCategoryOptions() {
  // The dialog has been answered when this returns, so the focus goes to the tree afterwards,
  // after OK and Cancel alike. The tree is looked up only then, not held across the dialog.
  ShowOptionsDialog(kCategoryOptionsPage);
  if (CCategoryTreeCtrl* tree = GetCategoryTreeCtrl()) tree->setFocus();
}

void CBrowser::OnUpdateCategoryMenuCommand(ui::CmdUI& state) {
  const CSelectionProperties& summary = GetSelectionSummaryTarget();
  // One excluded item among the selected ones is enough to disable the category entries for the
  // whole selection.
  state.Enable(summary.itemCount > 0 && !summary.anyExcluded);
}

void CBrowser::OnUpdateUncategorizeCommand(ui::CmdUI& state) {
  // Starts at 0, so that the command is disabled if the call below leaves the count untouched.
  int count = 0;
  GetSelectionCount(kSelectionActivePart, count);
  state.Enable(count > 0);
}

// ---------------------------------------------------------------- the calendar

void CBrowser::OnCalendarView(UINT id) {
  // The view is the id's distance from CALENDAR_YEAR_VIEW: the year view is 0, the id after it 1.
  // The ids must therefore stay consecutive and in the order of the calendar's views.
  if (CCalendarView* calendar = calendarBar_ ? calendarBar_->GetCalendar() : nullptr)
    calendar->ShowView(int(id - CALENDAR_YEAR_VIEW));
}

void CBrowser::OnCalendarStep(UINT id) {
  CCalendarView* calendar = calendarBar_ ? calendarBar_->GetCalendar() : nullptr;
  if (!calendar) return;
  // True moves forward. The other id of the range, CAL_MOVETO_PREV_DATE, gives false and moves
  // back.
  calendar->MoveToNearestDate(id == CAL_MOVETO_NEXT_DATE);
}

// ---------------------------------------------------------------- selective browsing

void CBrowser::OnSelectiveBrowsing() {
  if (!viewFilter_) return;
  // The toggle comes first: IsSelectiveMode below must report the new state, so that the pane
  // slides open when the mode has just been switched on and not when it has been switched off.
  viewFilter_->ToggleSelectiveBrowsing(true);
  RelayoutFileList();
  if (selectivePane_ && viewFilter_->IsSelectiveMode() && selectivePane_->IsAutoHide())
    selectivePane_->SlideOpen();
}

void CBrowser::OnUpdateSelectiveBrowsing(ui::CmdUI& state) {
  state.Enable(true);
  // A window without a view filter shows the command enabled but unchecked.
  state.SetCheck(viewFilter_ && viewFilter_->IsSelectiveMode() ? 1 : 0);
}

void CBrowser::OnScopeBit(UINT id) {
  if (!viewFilter_) return;
  const unsigned bit = ScopeBitOf(id);
  // The second argument is the state wanted, the opposite of the present one: when the folders are
  // in scope, SBPANE_FOLDER_INSCOPE passes false for their bit.
  viewFilter_->ToggleModeBit(bit, !viewFilter_->IsMode(bit));
}

void CBrowser::OnUpdateScopeBit(ui::CmdUI& state) {
  state.Enable(true);
  state.SetCheck(viewFilter_ && viewFilter_->IsMode(ScopeBitOf(state.Id())) ? 1 : 0);
}

// Each scope is cleared through its owner: the folders through their tree and then the view
// filter, the categories through the category tree, the dates through an event.
void CBrowser::OnScopeClearAll(UINT id) {
  switch (id) {
    case SBPANE_FOLDER_CLEARALL:
      // The Folders pane's tree unchecks its folders and browses none, so that a folder
      // checked later does not bring the others back; the scope's folders go in any case.
      if (CFolderTreeCtrl* folders = FolderPaneTree()) folders->ClearFolderSelection();
      // The count is read after the tree has been cleared. If that has already emptied the scope,
      // it is 0 and the filter is not set a second time.
      if (viewFilter_ && viewFilter_->GetFolderCount() > 0) viewFilter_->SetFolders({}, 0);
      break;
    case SBPANE_ORGANIZE_CLEARALL:
      if (CCategoryTreeCtrl* tree = GetCategoryTreeCtrl()) tree->ClearSelection();
      break;
    default:
      // The Calendar pane clears its checked ranges on this event.
      NotifyEvent37();
      break;
  }
}

void CBrowser::OnUpdateScopeClearAll(ui::CmdUI& state) {
  // The counts below come from the view filter, so without one there is nothing to clear and the
  // command is disabled.
  if (!viewFilter_) {
    state.Enable(false);
    return;
  }
  switch (state.Id()) {
    case SBPANE_FOLDER_CLEARALL:
      state.Enable(viewFilter_->GetFolderCount() > 0);
      break;
    case SBPANE_ORGANIZE_CLEARALL:
      state.Enable(viewFilter_->GetCategoryScopeCount() > 0);
      break;
    default:
      state.Enable(viewFilter_->GetDateRangeCount() > 0);
      break;
  }
}

void CBrowser::OnShowScopePane(UINT id) {
  // The casts give the three bars one common pointer type, which the conditional expression needs.
  // A null bar stays null through its cast, so the single test below covers all three.
  ui::DockPane* pane = id == SBPANE_SHOWFOLDERSPANE    ? static_cast<ui::DockPane*>(folderBar_)
                       : id == SBPANE_SHOWORGANIZEPANE ? static_cast<ui::DockPane*>(categoryBar_)
                                                       : static_cast<ui::DockPane*>(calendarBar_);
  if (!pane) return;
  ShowPane(pane, true, false, true);
  pane->raise();
  // Laid out last, when the pane is already shown and raised.
  RelayoutFileList();
}

void CBrowser::OnUpdateAlwaysEnabled(ui::CmdUI& state) {
  // Serves the commands that show a pane and those that remove a node from the scope. Their
  // handlers check for the pane or the node's kind themselves and do nothing when it does not fit.
  state.Enable(true);
}

// Null when the window has no Folders pane; callers test the result before they use it.
CFolderTreeCtrl* CBrowser::FolderPaneTree() const {
  return folderBar_ ? folderBar_->GetTreeMain().GetTree() : nullptr;
}

// Asks the callback that knows which node of the selective-browsing pane the command is meant for.
// Without a callback the result is a default node.
SelectiveContextNode CBrowser::GetSelectiveContextNode() const {
  return selectiveContext_ ? selectiveContext_() : SelectiveContextNode{};
}

// Takes one node out of the scope. The command's id and the node's kind must agree before anything
// happens, and the removal goes to the control that holds the check mark where there is one, so
// that tree and scope do not drift apart.
void CBrowser::OnRemoveFromScope(UINT id) {
  const SelectiveContextNode node = GetSelectiveContextNode();
  CCategoryTreeCtrl* tree = GetCategoryTreeCtrl();
  // A node of another kind than the command's leaves the scope as it is.
  switch (id) {
    case SBPANE_FOLDER_CLEAR:
      if (node.kind == ITEM_FOLDER && node.folder && viewFilter_) {
        // The Folders pane's tree unchecks the folder and browses the folders it keeps
        // checked; otherwise the folder would come back with the next folder checked there.
        CFolderTreeCtrl* tree = FolderPaneTree();
        // This is the Folders pane's tree; inside this block its name hides the category tree
        // declared above. When it reports true it has dealt with the removal, and the break leaves
        // the switch without touching the filter.
        if (tree && tree->RemoveFromFolderSelection(node.folder)) break;
        // A folder the tree does not hold checked (a scope set through the window or
        // restored) leaves the scope here.
        CDirRefTable folders;
        // Works on a list of its own: the filter's folders are fetched, shortened and handed back
        // whole.
        viewFilter_->GetFolders(folders, false);
        const std::string path = node.folder->GetPath();
        // Folders are compared by path, so a different entry object for the same folder is found
        // too, and every entry with that path goes. Null entries are kept. With A, B and C in the
        // scope and B to go, A and C move to the front in their order, `gone` points at the third
        // place and the erase cuts the list there.
        const auto gone = std::remove_if(folders.begin(), folders.end(),
                                         [&](const auto& f) { return f && f->GetPath() == path; });
        // A folder that was not in the scope leaves the list unchanged, and the filter is then not
        // set again.
        if (gone != folders.end()) {
          folders.erase(gone, folders.end());
          viewFilter_->SetFolders(folders, 0);
        }
      }
      break;
    case SBPANE_IMAGEWELL_CLEAR:
      if (node.kind == ITEM_IMAGE_WELL && tree) tree->DeselectSpecial(2, false);
      break;
    case SBPANE_UNCATEGORIZED_CLEAR:
      if (node.kind == ITEM_UNCATEGORIZED && tree) tree->DeselectSpecial(3, false);
      break;
    case SBPANE_GROUP_RATING_CLEAR:
      // The flag is true in the two rating calls and false in the two above, so that the number is
      // read in the right sense: 2 with false is the image well, 2 with true a rating. Here -1
      // stands for the whole rating group instead of a single value.
      if (node.kind == ITEM_GROUP_RATING && tree) tree->DeselectSpecial(-1, true);
      break;
    case SBPANE_RATING_CLEAR:
      if (node.kind == ITEM_RATING && tree) tree->DeselectSpecial(node.rating, true);
      break;
    case SBPANE_GROUP_CATEGORY_CLEAR:
      // A null category stands for the whole group; the next case passes a single one.
      if (node.kind == ITEM_GRUOP_CATEGORY && tree) tree->DeselectCategory(nullptr);
      break;
    case SBPANE_CATEGORY_CLEAR:
      // A node with the id 0 names no category and is left alone. Without this test the call below
      // would be made with an id that matches none.
      if (node.kind == ITEM_CATEGORY && tree && node.categoryId != 0) {
        // A temporary category is enough to carry the node's id to the tree. It lives to the end
        // of this block, just long enough for the call.
        const CCategory category("", 0, node.categoryId, 0);
        tree->DeselectCategory(&category);
      }
      break;
    case SBPANE_CALENDAR_CLEAR:
      if (node.kind == ITEM_CALENDAR && categoryBar_) {
        // The calendar controls drop the range from their checked ones.
        BrowserDateRangeEvent event;
        event.code = kBrowserEventDateRange;
        // The node is const and the event takes a pointer, so it gets the address of this local
        // copy. The copy is gone when the block ends; an observer that needs the range later must
        // copy it.
        catalog::CCalendarDateRange range = node.range;
        event.range = &range;
        NotifyObservers(&event);
      }
      break;
    default:
      break;
  }
}

void CBrowser::OnSelectiveMatchMode(UINT id) {
  CCategoryTreeCtrl* tree = GetCategoryTreeCtrl();
  if (!tree) return;
  const int wanted = id == SBPANE_CATEGORY_MATCHALL ? 1 : 0;
  // Unlike OnMatchMode, this command does nothing when the mode stays: choosing match all while it
  // is already set causes no new browse.
  if (tree->GetMatchAll() == wanted) return;
  tree->SetMatchAll(wanted);
  tree->BrowseSelection(1);
}

void CBrowser::OnUpdateSelectiveMatchMode(ui::CmdUI& state) {
  CCategoryTreeCtrl* tree = GetCategoryTreeCtrl();
  // Without a tree the stored option is shown, and without options 0, which marks match any. With
  // no tree and a stored matchAll of 1, SBPANE_CATEGORY_MATCHALL is checked.
  const int matchAll = tree
                           ? tree->GetMatchAll()
                           : (options_ ? options_->GetCategoryTreeOptions().Access()->matchAll : 0);
  state.Enable(true);
  state.SetCheck((matchAll == 1) == (state.Id() == SBPANE_CATEGORY_MATCHALL) ? 1 : 0);
}

// ---------------------------------------------------------------- the image basket

void CBrowser::OnAddToImageBasket() {
  CDirRefTable selected, images;
  // The selection is taken from the file list, whichever pane has the focus. Null entries and
  // items that are not images are then dropped, so a mixed selection adds just its pictures.
  GetSelection(kSelectionFileList, selected, true);
  for (const DirEntryRefCountPtr& item : selected)
    if (item && item->IsImage()) images.push_back(item);
  AddToImageBasket(images);
}

void CBrowser::OnUpdateAddToImageBasket(ui::CmdUI& state) {
  // The command works on the file list's selection, so it is offered when the focus is in the list
  // or in the Properties pane.
  const int pane = GetFocusedPane();
  if ((pane != kPaneFileList && pane != kPaneProperties) || !fileList_) {
    state.Enable(false);
    return;
  }
  CDirRefTable selected, images;
  GetSelection(kSelectionFileList, selected, true);
  for (const DirEntryRefCountPtr& item : selected)
    if (item && item->IsImage()) images.push_back(item);
  CImageBasket* basket = imageBasketBar_ ? imageBasketBar_->GetBasket() : nullptr;
  // Without an image the command is disabled. With one it stays enabled even when there is no
  // basket to ask.
  state.Enable(!images.empty() && !(basket && basket->ContainsAll(selected)));
}

void CBrowser::OnClearImageBasket() {
  if (CImageBasket* basket = imageBasketBar_ ? imageBasketBar_->GetBasket() : nullptr)
    basket->ClearItems();
}

void CBrowser::OnUpdateClearImageBasket(ui::CmdUI& state) {
  CImageBasket* basket = imageBasketBar_ ? imageBasketBar_->GetBasket() : nullptr;
  state.Enable(basket && basket->GetItemCount(true) > 0);
}

void CBrowser::OnRemoveFromImageBasket() {
  if (CImageBasket* basket = imageBasketBar_ ? imageBasketBar_->GetBasket() : nullptr)
    basket->RemoveSelectedItems();
}

void CBrowser::OnUpdateRemoveFromImageBasket(ui::CmdUI& state) {
  CImageBasket* basket = imageBasketBar_ ? imageBasketBar_->GetBasket() : nullptr;
  // Needs the focus in the basket as well as a selection there, so that the command is not offered
  // while the user works in another pane.
  state.Enable(basket && GetFocusedPane() == kPaneImageBasket && basket->GetSelectedCount() > 0);
}

// ---------------------------------------------------------------- image audio

DirEntryRefCountPtr CBrowser::FocusedPaneItem() {
  // Stays empty when the active pane has no focused item to give; the callers allow for that.
  DirEntryRefCountPtr item;
  GetFocusedItem(item, kSelectionActivePart);
  return item;
}

void CBrowser::RedrawListItem(std::uint32_t serial) {
  // A serial of 0 stands for no item, which is what callers pass on when nothing was playing.
  if (fileList_ && serial != 0) fileList_->RedrawItem(std::int32_t(serial));
}

bool CBrowser::PlayItemAudio(int how) {
  return PlayItemAudio(how, FocusedPaneItem());
}

// `how` is 1 to play, 0 to stop and -1 to toggle. What was playing is closed in every case once
// there is a player. The result is false when there is no player or when a playback that was asked
// for could not be started.
bool CBrowser::PlayItemAudio(int how, const DirEntryRefCountPtr& item) {
  if (!audioPlayer_) return false;
  // Read before the player is closed, because the item that was playing has to be redrawn after
  // it.
  const std::uint32_t playing = audioPlayer_->GetItemSerial();
  // With nothing to play the player is just closed. Stop and toggle have then done their work and
  // return true; play returns false.
  if (!HasAnnotation(item)) {
    audioPlayer_->Close();
    RedrawListItem(playing);
    return how != 1;
  }
  const std::string path = item->GetPath();
  bool stop = how == 0;
  // A toggle stops only when the sound now playing belongs to this same item. If item A plays and
  // the toggle comes for item B, `stop` stays false, A is closed and B starts. The paths are
  // compared without regard to case.
  if (how == -1)
    stop = audioPlayer_->IsPlaying() && platform::EqualsNoCase(audioPlayer_->GetItemPath(), path);
  // Closed before audioFile_ is replaced below, since that is the file the player plays from.
  audioPlayer_->Close();
  RedrawListItem(playing);
  if (stop) return true;
  // The annotation is first saved to a sound file of its own, and the player is given that file.
  // If the saving fails, the earlier sound has already been stopped and nothing plays.
  if (!plugins::ReplaceSoundFile(audioFile_,
                                 [&](const std::string& to) { return item->SaveAudioAs(to); }))
    return false;
  const std::uint32_t serial = std::uint32_t(item->GetSerial());
  // The player may call back after the window is gone. QPointer turns null when the window is
  // destroyed, and the callback then does nothing. The serial is captured by value for the same
  // reason: it does not depend on the item living on.
  QPointer<CBrowser> self(this);
  const bool started = audioPlayer_->Play(this, audioFile_, path, serial, [self, serial](int) {
    // The overlay of the item follows the player's state.
    if (self) self->RedrawListItem(serial);
  });
  return started;
}

void CBrowser::OnImageAudio(UINT id) {
  // Turns the command into PlayItemAudio's `how`: play is 1, stop is 0 and the remaining command,
  // toggle, is -1.
  PlayItemAudio(id == IMAGEAUDIO_PLAY ? 1 : id == IMAGEAUDIO_STOP ? 0 : -1);
}

void CBrowser::OnUpdateImageAudioPlay(ui::CmdUI& state) {
  state.Enable(HasAnnotation(FocusedPaneItem()));
}

void CBrowser::OnUpdateImageAudioStop(ui::CmdUI& state) {
  // Depends on the player alone: a sound can be stopped after the focus has moved to an item
  // without an annotation.
  state.Enable(audioPlayer_ && audioPlayer_->IsPlaying());
}

void CBrowser::OnUpdateImageAudioToggle(ui::CmdUI& state) {
  // While something plays the toggle is enabled for an item without an annotation too, because
  // PlayItemAudio then closes the player.
  state.Enable((audioPlayer_ && audioPlayer_->IsPlaying()) || HasAnnotation(FocusedPaneItem()));
}

void CBrowser::OnImageAudioEdit() {
  AudioAnnotationEditor* editor = AudioAnnotationEditorSlot();
  const DirEntryRefCountPtr item = FocusedPaneItem();
  if (!editor || !item) return;
  // Playback is stopped before the editor gets audioFile_, the file the player uses as well.
  PlayItemAudio(0);
  // The editor refreshes the item's attributes and audio state after OK.
  editor->EditItemAudio(item, audioFile_, this);
  RedrawListItem(std::uint32_t(item->GetSerial()));
}

void CBrowser::OnImageAudioDelete() {
  const DirEntryRefCountPtr item = FocusedPaneItem();
  if (!HasAnnotation(item)) return;
  // Filled in by RemoveAudioAnnotation. When it comes back with a path, that path is taken out of
  // the browsing scope too.
  std::string gone;
  // Stopping the playback is handed over as a callback, so that RemoveAudioAnnotation can do it at
  // the point where it needs the sound released.
  RemoveAudioAnnotation(
      item, this, [this] { PlayItemAudio(0); }, &gone);
  if (!gone.empty()) RemoveFoldersFromScope({gone});
  RedrawListItem(std::uint32_t(item->GetSerial()));
}

void CBrowser::OnUpdateImageAudioChange(ui::CmdUI& state) {
  const int pane = GetFocusedPane();
  int count = 0;
  GetSelectionCount(kSelectionActivePart, count);
  const DirEntryRefCountPtr item = FocusedPaneItem();
  // An annotation is changed for exactly one item, in the file list or the image basket. The null
  // test must stay ahead of the calls on `item` below.
  if ((pane != kPaneFileList && pane != kPaneImageBasket) || count != 1 || !item) {
    state.Enable(false);
    return;
  }
  // Editing needs an editor and an image, but no annotation yet, since it can create one. Deleting
  // needs an existing annotation. Both need a folder that can be written to.
  if (state.Id() == IMAGEAUDIO_EDIT)
    state.Enable(AudioAnnotationEditorSlot() && item->IsImage() && FolderAcceptsDrop(item));
  else
    state.Enable(HasAnnotation(item) && FolderAcceptsDrop(item));
}

// ---------------------------------------------------------------- catalog exclusion

bool CBrowser::CanExcludeListSelection() {
  // All or nothing: of three selected folders, one that is already excluded, or one item that is
  // no file-system folder, makes the result false for all three. An empty selection gives false as
  // well.
  CDirRefTable items;
  GetSelection(kSelectionFileList, items, true);
  if (items.empty()) return false;
  for (const DirEntryRefCountPtr& item : items) {
    if (!item || item->IsExcluded() || !CanExcludeFolder(item)) return false;
  }
  return true;
}

void CBrowser::OnExcludeFromDatabase() {
  switch (GetFocusedPane()) {
    case kPaneFolders:
      // The tree's selected folder goes through the window's exclusion as the list's do.
      if (const DirEntryRefCountPtr item =
              folderBar_ ? folderBar_->GetSelectedFolderItem() : nullptr;
          CanExcludeFolder(item) && !item->IsExcluded())
        SetFolderExcluded(this, true, item, 1);
      break;
    case kPaneFileList:
      // The handler repeats the test of the update handler, as the selection may have changed
      // since the command was last enabled.
      if (CanExcludeListSelection()) {
        CDirRefTable items;
        GetSelection(kSelectionFileList, items, true);
        SetFoldersExcluded(this, true, items, 1);
      }
      break;
    default:
      break;
  }
}

void CBrowser::OnUpdateExcludeFromDatabase(ui::CmdUI& state) {
  // Disabled to begin with, so that it stays so for every pane without a case below.
  state.Enable(false);
  switch (GetFocusedPane()) {
    case kPaneFolders: {
      const DirEntryRefCountPtr item = folderBar_ ? folderBar_->GetSelectedFolderItem() : nullptr;
      // CanExcludeFolder is false for a null item, and so IsExcluded is not reached without one.
      state.Enable(CanExcludeFolder(item) && !item->IsExcluded());
      break;
    }
    case kPaneFileList:
      state.Enable(CanExcludeListSelection());
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- the external editors

void CBrowser::OnEditorCommand(UINT id) {
  // The editor's place in the list is the id's distance from EDITORS_FIRST: the first id gives 0,
  // the third 2. A place without an editor gives null and the command does nothing.
  app::PhotoEditor* editor =
      photoEditors_ ? photoEditors_->GetAt(int(id - EDITORS_FIRST)) : nullptr;
  if (editor) OpenWithEditor(*editor);
}

void CBrowser::OnUpdateEditorCommand(ui::CmdUI& state) {
  const CSelectionProperties& s = GetSelectionSummaryTarget();
  app::PhotoEditor* editor =
      photoEditors_ ? photoEditors_->GetAt(int(state.Id() - EDITORS_FIRST)) : nullptr;
  // The selection must hold at least one file and one picture. The null test belongs here, ahead
  // of EditorTakesSelection, which is then called with an existing editor only.
  if (!(s.itemCount > 0 && s.anyFile && s.anyPicture) || !editor) {
    state.Enable(false);
    return;
  }
  state.Enable(EditorTakesSelection(editor));
}
