// The browser's timers: the clipboard watch (6), the rebrowse delay (7), the changed-folder
// batch (8), the task-pane state and title (9) and the one-shot focus to the file list (10).
#include <QApplication>
#include <QClipboard>

#include "browser/browser_frame.h"
#include "browser/browser_messages.h"
#include "browser/nav_bars.h"
#include "browser/task_pane_states.h"
#include "browser/viewfilter/view_filter.h"
#include "filelist/file_list_controller.h"
#include "model/folder_change_monitor.h"
#include "model/selection_properties.h"
#include "panes/pane_bars.h"
#include "panes/taskpane/dynamic_data_bar.h"

namespace {

// Reduces the items' properties to the few facts the task pane chooses its state by. `noEncoder`
// needs both a picture and a non-writable item, so a list of non-writable files without a picture
// does not set it.
TaskPaneSelection Summarize(const CDirRefTable& items) {
  CSelectionProperties facts;
  facts.Compute(items, CSelectionProperties::kFileList);
  TaskPaneSelection s;
  s.count = facts.itemCount;
  s.allImages = facts.allPictures != 0;
  s.withFolder = facts.anyFolder != 0;
  s.inArchive = facts.anyInArchive != 0;
  s.offline = facts.anyOffline != 0;
  s.noEncoder = facts.anyPicture != 0 && facts.anyNonWritable != 0;
  return s;
}

}  // namespace

void CBrowser::OnBrowserTimer(UINT id) {
  switch (id) {
    case kClipboardWatchTimer: {
      const QClipboard* clipboard = QApplication::clipboard();
      const QString text = clipboard ? clipboard->text() : QString();
      // While the clipboard still holds the marked text the timer goes on. Other text, or none at
      // all, ends the watch: the cut marks go, the timer stops and the marker is forgotten.
      if (!text.isEmpty() && text.toStdString() == clipboardMarkerText_) return;
      // The marked cut or copy is no longer what the clipboard holds.
      if (folderBar_) folderBar_->ClearCutMarks();
      KillTimer(kClipboardWatchTimer);
      clipboardMarkerText_.clear();
      clipboardMarkerItem_.reset();
      return;
    }
    case kRebrowseDelayTimer:
      OnRebrowseDelayOver();
      return;
    case kChangedFoldersTimer: {
      KillTimer(kChangedFoldersTimer);
      std::vector<std::string> changed;
      // The list is swapped out before the loop, so a folder reported while OnFolderChanged runs
      // joins a fresh list and does not alter the one being walked.
      changed.swap(changedFolders_);
      for (const std::string& path : changed) OnFolderChanged(path);
      return;
    }
    case kBrowserTitleTimer:
      if (taskPane_) {
        // With the focus outside the panes the pane keeps the state it shows.
        const int state = ComputeTaskPaneStateNow();
        taskPane_->SetContext(state >= 0 ? state : taskPane_->GetStateId());
      }
      UpdateTitle();
      PublishFirstVisibleIndex();
      return;
    case kFocusFileListTimer:
      KillTimer(kFocusFileListTimer);
      // After a browse from the path box the list takes the keys.
      FocusPosition(kPaneFileList);
      return;
    default:
      return;
  }
}

// Collects facts for the focused pane only and lets ComputeTaskPaneState choose; -1 means that it
// found no state. The pane number is stored directly as the context's part, so the two sets of
// constants must agree.
int CBrowser::ComputeTaskPaneStateNow() {
  TaskPaneContext context;
  context.focusedPart = GetFocusedPane();
  switch (context.focusedPart) {
    case TaskPaneContext::kFolders: {
      DirEntryRefCountPtr folder;
      GetFocusedItem(folder, kSelectionFolderTree);
      context.folderSelected = bool(folder);
      if (folder) {
        context.folderIsShortcutOrFile = folder->IsShortcut() || !folder->IsFolder(true);
        context.folderOffline = folder->IsOffline();
      }
      break;
    }
    case TaskPaneContext::kCalendar:
      if (calendarBar_) context.calendarViewMode = calendarBar_->GetCalendarMode();
      break;
    // The properties pane has no selection of its own here: it is described by what the file list
    // has selected.
    case TaskPaneContext::kFileList:
    case TaskPaneContext::kProperties: {
      CDirRefTable selection;
      if (fileList_) fileList_->GetSelection(selection);
      context.fileList = Summarize(selection);
      break;
    }
    case TaskPaneContext::kImageBasket: {
      CDirRefTable items;
      GetSelection(kSelectionImageBasket, items, false);
      context.basket = Summarize(items);
      break;
    }
    default:
      break;
  }
  return ComputeTaskPaneState(context).value_or(-1);
}
