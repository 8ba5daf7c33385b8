// The PDF wizard's two pages over its picture list: the pictures in their order, and each
// picture's transition in a slide show.
#include <algorithm>

#include "create/pdf/wizard/pdf_wizard_pages.h"
#include "create/slideshow/glimmerbox_dialogs.h"
#include "create/slideshow/picture_lists.h"
#include "frames/browser.h"

namespace create {

namespace {

constexpr UINT kStringFilesTitle = 10341, kStringFilesSubTitle = 10332;
constexpr UINT kStringTransitionsTitle = 10333, kStringTransitionsSubTitle = 10345;
constexpr const char* kPlaceholderClass = "PDFPlaceholder";

ui::DialogTemplate FilesTemplate() {
  using namespace ui::tpl;
  using P = PDFFilesPage;
  return Template(P::kTemplateId)
      .Row(Group("已選取圖像")
               .Row(Custom(P::kPlaceholder, kPlaceholderClass).Stretch())
               .Row(Push(P::kAdd, "新增(&A)"), Push(P::kRemove, "移除(&R)"), Push(P::kMoveUp, "<<"),
                    Push(P::kMoveDown, ">>"), Stretch())
               .Stretch());
}

ui::DialogTemplate FileSettingsTemplate() {
  using namespace ui::tpl;
  using P = PDFFileSettingsPage;
  return Template(P::kTemplateId)
      .Row(Group("檔案").Row(Custom(P::kPlaceholder, kPlaceholderClass).Stretch()).Stretch());
}

}  // namespace

// ================================================================ files

PDFFilesPage::PDFFilesPage(PDFWizard& wizard)
    : CPictureFilesPage(FilesTemplate(), wizard.files, wizard.GetBrowserWidget(),
                        wizard.GetDataManager()),
      wizard_(wizard) {
  SetHeader(kStringFilesTitle, kStringFilesSubTitle);
}

// The pictures the page starts with: the browser's file selection, less every entry that
// IsStillImageItem refuses. Without a browser the table stays empty, and a selection of three
// stills and one other item gives three entries.
CDirRefTable PDFFilesPage::InitialItems() {
  CDirRefTable items;
  if (IBrowser* browser = Browser()) browser->GetSelection(kSelectionFileList, items, true);
  std::erase_if(items, [](const DirEntryRefCountPtr& item) { return !IsStillImageItem(item); });
  return items;
}

// The move buttons are set on each activation, not once at creation, because the user can go back
// to the intro page and choose another mode. In kDocumentPerPage each picture gets a document of
// its own, so there is no page order to arrange and both buttons are hidden.
bool PDFFilesPage::OnSetActive() {
  const bool moves = wizard_.mode != PDFWizard::kDocumentPerPage;
  ShowDlgItem(kMoveUp, moves);
  ShowDlgItem(kMoveDown, moves);
  return CPictureFilesPage::OnSetActive();
}

// ================================================================ transitions

PDFListBox::PDFListBox(IBrowser* browser, const CGlimmerboxFileTable* files, QWidget* parent,
                       QWidget* page, const QRect& rect)
    : CGlimmerboxListBox(browser, files, parent, page, rect) {
  // Of the three links set here, a PDF record carries just the transition into the build, so sound
  // and caption are switched off. PDFFileSettingsPage::OnLinkClicked relies on the same choice and
  // ignores other links.
  SetLinkEnabled(kSound, false);
  SetLinkEnabled(kCaption, false);
  SetLinkEnabled(kTransition, true);
}

PDFFileSettingsPage::PDFFileSettingsPage(PDFWizard& wizard)
    : CPictureSettingsPage(FileSettingsTemplate(), wizard.files, wizard.GetBrowserWidget(),
                           wizard.GetDataManager()) {
  SetHeader(kStringTransitionsTitle, kStringTransitionsSubTitle);
}

CGlimmerboxListBox* PDFFileSettingsPage::MakeListBox(QWidget* parent, const QRect& rect) {
  return new PDFListBox(Browser(), &Files(), parent, this, rect);
}

// Runs when a link in a picture's row is clicked. A missing list box, another link or an index
// without a record ends it with nothing changed.
LRESULT PDFFileSettingsPage::OnLinkClicked(WPARAM index, LPARAM link) {
  CGlimmerboxListBox* listBox = GetListBox();
  if (!listBox || int(link) != CGlimmerboxListBox::kTransition) return 0;
  CGlimmerboxFile* record = listBox->GetRecord(int(index));
  if (!record) return 0;
  CGlimmerboxTransitionDlg dialog(this, CGlimmerboxTransitionDlg::kPdf);
  // The dialog opens on the picture's present transition, and cancelling leaves the record as it
  // was.
  dialog.transition = record->transition;
  if (dialog.DoModal() != ui::IDOK) return 0;
  // No transition and random have no name of their own: the list shows "<Random>" for one.
  const int chosen = dialog.transition;
  // A negative choice has no entry to look up, so GetTransitionName is called from 0 upwards and
  // an empty name is passed otherwise.
  ApplyTransition(record, dialog, chosen < 0 ? std::string() : dialog.GetTransitionName(chosen));
  return 0;
}

}  // namespace create
