#pragma once
// The picture lists of the creation tools (the slide-show and PDF wizards' picture pages, the
// screen saver's set-up): which items they take, the thumbnail list put where the dialog
// template holds a placeholder, and the pictures the user adds through the select-items
// dialog.
#include <QSize>
#include <memory>
#include <string>

#include "model/item_fwd.h"
#include "ui/dialog_template.h"

class DataManager;
class IBrowser;
class QWidget;
struct SelectItemsRequest;

namespace create {

class CKespaFileList;

// Whether the item's file is a still image (its local copy, for a member of an archive).
bool IsStillImageItem(const DirEntryRefCountPtr& item);

// Whether `items` holds an entry of the same file as `item`.
bool HoldsItem(const CDirRefTable& items, const DirEntryRefCountPtr& item);

// The control class of a placeholder that keeps the place of a list made later, at least
// `minimum` large and growing with the dialog.
ui::ControlFactory ListPlaceholder(QSize minimum);

// Puts `control` where `placeholder` stands in its parent's layout and hides the placeholder.
void ReplacePlaceholder(QWidget* placeholder, QWidget* control);

// The thumbnail list of `owner`, put where `placeholder` stands and as large as it is at the
// least; `reorder` as CKespaFileList takes it.
std::unique_ptr<CKespaFileList> MakePictureList(IBrowser* browser, QWidget* owner,
                                                QWidget* placeholder, bool reorder);

// The select-items dialog with `request`; the still images chosen that `held` does not hold
// yet go into `added`, in the order chosen. When other files were chosen too, the message that
// they are not supported shows once, with `caption`. False when the dialog did not end with OK
// (or there is none).
bool ChooseMorePictures(QWidget* owner, IBrowser* browser, DataManager* hub,
                        const SelectItemsRequest& request, const CDirRefTable& held,
                        const std::string& caption, CDirRefTable& added);

}  // namespace create
