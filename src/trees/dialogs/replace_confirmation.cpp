/*
 * Shows an incoming file beside the existing one it collides with and returns the user's answer:
 * replace, skip, rename or abort. ShowReplaceConfirmation tries to open both files as pictures; if
 * either opens, the dialog uses the large template with two linked previews, otherwise the small
 * one with file facts alone. OnInitDialog fills in the paths, lets Compare write the facts and the
 * line of differences, and starts a timer that later shows the previews. The preview mode and
 * joint scrolling live in the options and are read again at each use, so menu changes need not be
 * passed to the views. Answers close the dialog through EndWith, and an accepted rename first
 * leaves the new path in proposedPath_.
 */
#include "trees/dialogs/replace_confirmation.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPalette>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/settings/options.h"
#include "foundation/util/format_helpers.h"
#include "foundation/util/path_helpers.h"
#include "foundation/util/window_helpers.h"
#include "model/data_manager.h"
#include "model/file_operation_request.h"
#include "plugins/image/image.h"
#include "plugins/view/image_clipboard.h"
#include "resources/icons.h"
#include "resources/strings.h"
#include "ui/controls/buttons.h"
#include "ui/controls/edit.h"
#include "ui/controls/static.h"
#include "ui/dialog_template.h"
#include "ui/help.h"
#include "ui/icons.h"
#include "ui/message_box.h"
#include "ui/wait_cursor.h"

namespace trees {

namespace {

using RC = ReplaceConfirmation;

constexpr UINT kStringCannotRenameCaption = 1109;
constexpr UINT kStringBadCharacters = 1119;
constexpr UINT kStringNameExists = 1137;
constexpr UINT kStringNameMissing = 1142;
constexpr UINT kStringTargetImageLarger = 1143;
constexpr UINT kStringTargetLarger = 1144;
constexpr UINT kStringTargetNewer = 1145;
constexpr UINT kStringAllFactsSame = 1146;
constexpr UINT kStringSameContent = 1147;
constexpr UINT kStringMetadataDiffers = 1148;
constexpr UINT kStringMetadataDiffersOnPage = 1149;
constexpr UINT kStringTagDiffersOnPage = 1150;
constexpr UINT kStringTagDiffers = 1151;
constexpr UINT kStringSizeAndDate = 1152;
constexpr UINT kStringSourceImageLarger = 1153;
constexpr UINT kStringSourceLarger = 1154;
constexpr UINT kStringSourceNewer = 1155;
constexpr UINT kStringTypeDiffers = 1156;

constexpr const char* kHelpFile = "Picora7.chm";
constexpr UINT kHelpTopic = 500;
constexpr int kMaxTypedName = 80;
constexpr std::size_t kMaxTagText = 259;
// A limit beyond which CompareMetadata skips the comparison altogether; it does not compare the
// first 99 and stop.
constexpr int kMaxComparedPages = 99;
constexpr int kMaxComparedTags = 99;
constexpr int kReadFromFile = 5;  // an item's file facts read from the disk now

const QColor kGreen(0, 255, 0);
const QColor kRed(255, 0, 0);
const QColor kCyan(0, 255, 255);

// The control-to-topic map of the context help, ended by two zeros.
const DWORD kHelpIds[] = {3762, 501, 3767, 502, 3754, 501, 3755, 501, 3756, 502,
                          3757, 502, 3764, 504, 3763, 503, 3765, 505, 3766, 506,
                          3747, 508, 3748, 507, 3745, 512, 3746, 513, 3749, 509,
                          2,    514, 3758, 511, 3751, 510, 0,    0};

// The images of the preview buttons: zoom in, zoom out, fit again and the options menu.
constexpr UINT kZoomInIcon = 322;
constexpr UINT kZoomOutIcon = 323;
constexpr UINT kZoomFitIcon = 324;
constexpr UINT kOptionsMenuIcon = 321;

// The static's initialiser runs on the first call only, so the icons are registered once however
// many dialogs are opened.
void RegisterButtonIcons() {
  static const bool once = [] {
    resources::RegisterIcon(kZoomInIcon, {"zoom-in", "+", 0x00806040});
    resources::RegisterIcon(kZoomOutIcon, {"zoom-out", "-", 0x00806040});
    resources::RegisterIcon(kZoomFitIcon, {"zoom-fit-best", "*", 0x00806040});
    resources::RegisterIcon(kOptionsMenuIcon, {"pan-down-symbolic", "▾", 0x00806040});
    return true;
  }();
  (void)once;
}

ui::ControlTemplate PathLabel(UINT id) {
  return ui::tpl::Label("", id).Style(ui::SS_PATHELLIPSIS).Chars(30);
}

// Only a placeholder in the template: the dialog's constructor has the controls with the two box
// ids made as PreviewBox instead of a label.
ui::ControlTemplate Box(UINT id) {
  return ui::tpl::Make(ui::ControlKind::Label, id).Stretch();
}

// One file's column: its folder, its name, the preview box (0: none), its file facts and its
// picture facts (0: none). The caller adds the row of the file's buttons.
ui::ControlTemplate FileColumn(UINT folderId, UINT nameId, UINT factsId, UINT boxId = 0,
                               UINT imageFactsId = 0) {
  auto column = ui::tpl::Make(ui::ControlKind::Column, ui::IDC_STATIC).Stretch();
  column.Row(PathLabel(folderId)).Row(PathLabel(nameId));
  if (boxId) column.Row(Box(boxId));
  column.Row(ui::tpl::Label("", factsId).Stretch());
  if (imageFactsId) column.Row(ui::tpl::Label("", imageFactsId).Stretch());
  return column;
}

// The incoming file's buttons: remove it, or rename it to the name typed beside them.
void AddIncomingButtons(ui::ControlTemplate& column) {
  using namespace ui::tpl;
  column.Row(Push(RC::kDeleteSourceId, "移除(&L)"), Push(RC::kRenameIncomingId, "更名(&N)"),
             Label("為:"), Edit(RC::kIncomingNameId).Chars(20).Stretch());
}

ui::DialogTemplate LargeTemplate() {
  using namespace ui::tpl;
  auto target = FileColumn(RC::kTargetFolderId, RC::kTargetNameId, RC::kTargetFactsId,
                           RC::kTargetBoxId, RC::kTargetImageFactsId);
  target.Row(Push(RC::kDeleteTargetId, "移除(&D) "),
             Make(ui::ControlKind::Stretch, ui::IDC_STATIC));
  auto source = FileColumn(RC::kSourceFolderId, RC::kSourceNameId, RC::kSourceFactsId,
                           RC::kSourceBoxId, RC::kSourceImageFactsId);
  AddIncomingButtons(source);
  // Replace and Skip use their result codes as control ids. GetMessageMap routes those ids and
  // OnInitDialog finds the Replace button by one, so the codes must not clash with other control
  // ids.
  return Template(RC::kLargeTemplateId, "檔案取代確認")
      .Row(target, source)
      .Row(Push(RC::kZoomOutId, "&-"), Push(RC::kZoomInId, "&+"), Push(RC::kZoomFitId, "&*"),
           Push(RC::kOptionsMenuId, "▾"), Make(ui::ControlKind::Stretch, ui::IDC_STATIC))
      .Row(Label(" ", RC::kDifferenceId).Stretch())
      .Row(Check(RC::kApplyToAllId, "套用全部(&p)"))
      .Row(Make(ui::ControlKind::Stretch, ui::IDC_STATIC).Stretch(),
           DefPush(kReplaceReplace, "取代(&R)"), Push(kReplaceSkip, "略過(&S)"),
           Push(UINT(ui::IDCANCEL), "取消(&C)"), Push(UINT(ui::IDHELP), "說明"));
}

// Parts that both templates have share their control ids, so Compare, the name edit and the delete
// and rename handlers serve either dialog unchanged.
ui::DialogTemplate SmallTemplate() {
  using namespace ui::tpl;
  // The rename of the existing file has nothing behind it: its button and edit stay hidden.
  auto target = FileColumn(RC::kTargetFolderId, RC::kTargetNameId, RC::kTargetFactsId);
  target.Row(
      Push(RC::kDeleteTargetId, "移除(&D) "), Push(RC::kRenameExistingId, "更名(&m)").Hidden(),
      Edit(RC::kExistingNameId).Chars(20).Hidden(), Make(ui::ControlKind::Stretch, ui::IDC_STATIC));
  auto source = FileColumn(RC::kSourceFolderId, RC::kSourceNameId, RC::kSourceFactsId);
  AddIncomingButtons(source);
  return Template(RC::kSmallTemplateId, "確認檔案取代")
      .Row(target, source)
      .Row(Label(" ", RC::kDifferenceId).Stretch())
      .Row(Check(RC::kApplyToAllId, "套用全用(&p)"))
      .Row(Make(ui::ControlKind::Stretch, ui::IDC_STATIC).Stretch(),
           DefPush(kReplaceReplace, "取代(&)"), Push(kReplaceSkip, "略過(&S)"),
           Push(UINT(ui::IDCANCEL), "終止(&A)"), Push(UINT(ui::IDHELP), "說明"));
}

// The box a preview lives in: the view fills it.
class PreviewBox : public QFrame {
 public:
  explicit PreviewBox(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    setMinimumSize(220, 165);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }

 protected:
  // Keeps the view filling the inside of the frame whenever the layout resizes the box. Only
  // direct children are touched, so widgets nested inside the view keep the geometry it gave them.
  void resizeEvent(QResizeEvent* event) override {
    QFrame::resizeEvent(event);
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      child->setGeometry(contentsRect());
  }
};

// Asks the window system for the keys held at this moment; keyboardModifiers() would give the
// state as of the last event Qt handled.
bool IsCtrlDown() {
  return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
}

// Null stands both for an empty path and for a file that does not open as a picture. The callers
// need no reason: a null on both sides is what selects the small template.
std::shared_ptr<plugins::Image> OpenImage(const std::string& path) {
  if (path.empty()) return {};
  auto image = std::make_shared<plugins::Image>(path.c_str());
  if (!image->EnsureOpen()) return {};
  return image;
}

// How the previews show (0 not at all, 1 thumbnails, 2 actual size) and whether the two
// scroll together; without options, thumbnails scrolling together.
struct Previews {
  int show = 1;
  int unison = 1;
};

// Copies the two values out, so the caller keeps no access object on the options.
Previews PreviewsOf(app::COptions* options) {
  Previews out;
  if (options) {
    auto group = options->GetMoveCopyOptions();
    auto access = group.Access();
    out.show = access.Get()->showImages;
    out.unison = access.Get()->scrollUnison;
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------- the previews

MCImageView::MCImageView(QWidget* box, ReplaceConfirmation* dialog, app::COptions* options)
    : plugins::ImageView(box), box_(box), dialog_(dialog), options_(options) {
  // ZoomToSelection works from the area marked in a view, so selecting has to be on.
  SetSelectionEnabled(true);
  SetHandlesShown(true);
}

void MCImageView::OnMouseMove(int x, int y, UINT keys) {
  int unison = 1;
  if (options_) unison = options_->GetMoveCopyOptions().Access().Get()->scrollUnison;
  // The base class does the scrolling while it handles the move, so the position is taken before
  // and after; if both are equal, the move did not scroll and the partner is left alone.
  const POINT before = GetScrollPos();
  plugins::ImageView::OnMouseMove(x, y, keys);
  if (!unison || !partner_) return;
  const POINT after = GetScrollPos();
  if (after.x == before.x && after.y == before.y) return;
  // The partner shows the same part of its picture: the same fraction of its own range.
  const POINT own = GetScrollRange();
  const POINT theirs = partner_->GetScrollRange();
  const POINT now = partner_->GetScrollPos();
  const auto fraction = [](int position, int range, int partnerRange) {
    // With position 100 in a range of 400 and a partner range of 1000 the result is 250. The
    // product is formed in 64 bits because two large int values could overflow, and a range of 0,
    // where there is nothing to scroll, gives 0 instead of a division by zero.
    return range > 0 ? int(std::int64_t(position) * partnerRange / range) : 0;
  };
  const int wantX = fraction(after.x, own.x, theirs.x);
  const int wantY = fraction(after.y, own.y, theirs.y);
  // ScrollBy takes a distance, hence the differences. The following code sits in OnMouseMove, and
  // the partner is moved without a mouse move of its own, so the two views do not keep answering
  // each other.
  if (wantX != now.x || wantY != now.y) partner_->ScrollBy(wantX - now.x, wantY - now.y);
}

void MCImageView::OnClickInSelection() {
  if (dialog_) dialog_->ZoomToSelection(this);
}

// ---------------------------------------------------------------- the dialog

ReplaceConfirmation::ReplaceConfirmation(QWidget* owner, const DirEntryRefCountPtr& source,
                                         const std::string& sourcePath, std::string& proposedPath,
                                         const std::string& existingName,
                                         const std::string& proposedName,
                                         std::shared_ptr<plugins::Image> targetImage,
                                         std::shared_ptr<plugins::Image> sourceImage,
                                         DataManager* hub, app::COptions* options)
    : ui::Dialog((targetImage || sourceImage) ? LargeTemplate() : SmallTemplate(), owner),
      source_(source),
      proposedPath_(proposedPath),
      sourcePath_(sourcePath),
      proposedName_(proposedName),
      targetImage_(std::move(targetImage)),
      sourceImage_(std::move(sourceImage)),
      templateId_((targetImage_ || sourceImage_) ? kLargeTemplateId : kSmallTemplateId),
      hub_(hub),
      options_(options) {
  // proposedPath_ arrives holding only the folder, so the folder is copied before the member is
  // overwritten with a full path. For folder C:\Out, existing a.jpg and proposed b.jpg,
  // targetPath_ becomes C:\Out\a.jpg and proposedPath_ C:\Out\b.jpg.
  const std::string folder = proposedPath_;
  targetPath_ = foundation::CombinePath(folder, existingName);
  proposedPath_ = foundation::CombinePath(folder, proposedName_);
  // templateId_ is initialised from the image members, since the parameters have been moved from
  // by then. Members are initialised in the order of their declaration, so it must stay declared
  // after both images. The base class may still test the parameters because it is built first.
  if (templateId_ == kLargeTemplateId) {
    for (UINT box : {kTargetBoxId, kSourceBoxId})
      SetControlClass(box, [](QWidget* parent, const ui::ControlTemplate&) -> QWidget* {
        return new PreviewBox(parent);
      });
  }
}

ReplaceConfirmation::~ReplaceConfirmation() {
  // EndWith may have deleted the menu already; it also sets the pointer to null, which makes this
  // second delete harmless.
  delete optionsMenu_;
  // The views stop their decodes before the images they show go.
  delete targetView_;
  delete sourceView_;
}

// An invalid colour means the label is not marked. The auto-fill flag is the sign of a mark,
// because SetLabelColour turns it on together with the colour.
QColor ReplaceConfirmation::GetLabelColour(UINT id) const {
  QWidget* label = GetDlgItem(id);
  if (!label || !label->autoFillBackground()) return {};
  return label->palette().color(QPalette::Window);
}

// Qt paints the Window colour behind a label only when auto-fill is on. The text is set to black
// as well, so that it stays readable on the bright marks when the desktop theme has light text.
void ReplaceConfirmation::SetLabelColour(UINT id, const QColor& colour) {
  QWidget* label = GetDlgItem(id);
  if (!label) return;
  QPalette palette = label->palette();
  palette.setColor(QPalette::Window, colour);
  palette.setColor(QPalette::WindowText, Qt::black);
  label->setPalette(palette);
  label->setAutoFillBackground(true);
}

void ReplaceConfirmation::SplitPathInto(const std::string& path, UINT folderId, UINT nameId) {
  SetDlgItemText(folderId, foundation::GetFolderPart(path));
  SetDlgItemText(nameId, std::string(foundation::GetFileNamePart(path)));
}

bool ReplaceConfirmation::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  foundation::CenterWindowOnParent(this, parentWidget());
  SplitPathInto(sourcePath_, kSourceFolderId, kSourceNameId);
  SplitPathInto(targetPath_, kTargetFolderId, kTargetNameId);
  SetDlgItemText(kDifferenceId, " ");
  Compare();
  if (auto* edit = GetDlgItem<ui::Edit>(kIncomingNameId)) {
    edit->LimitText(kMaxTypedName);
    edit->SetWindowText(std::string(foundation::GetFileNamePart(proposedPath_)));
  }
  // Only the small template has this edit; in the large dialog the lookup finds nothing and the
  // block is skipped.
  if (auto* edit = GetDlgItem<ui::Edit>(kExistingNameId)) {
    edit->LimitText(kMaxTypedName);
    edit->SetWindowText(proposedName_);
  }
  RegisterButtonIcons();
  // The small template has none of these four buttons, so each one is looked up and tested first.
  for (const auto& [button, icon] : {std::pair{kZoomInId, kZoomInIcon},
                                     {kZoomOutId, kZoomOutIcon},
                                     {kZoomFitId, kZoomFitIcon},
                                     {kOptionsMenuId, kOptionsMenuIcon}})
    if (auto* push = GetDlgItem<ui::Button>(button)) push->setIcon(ui::LoadIcon(icon));
  EnableDlgItem(kDeleteSourceId, source_ && source_->CanDelete());
  if (QWidget* replace = GetDlgItem(kReplaceReplace)) replace->setFocus(Qt::OtherFocusReason);
  if (templateId_ == kLargeTemplateId) {
    QWidget* targetBox = GetDlgItem(kTargetBoxId);
    QWidget* sourceBox = GetDlgItem(kSourceBoxId);
    if (targetBox && sourceBox) {
      // Both views must exist before they are made partners, since each one holds a pointer to the
      // other.
      targetView_ = new MCImageView(targetBox, this, options_);
      sourceView_ = new MCImageView(sourceBox, this, options_);
      targetView_->SetPartner(sourceView_);
      sourceView_->SetPartner(targetView_);
      for (MCImageView* view : {targetView_, sourceView_}) {
        // The views report progress by posting WM_PREVIEW_CHANGED to the dialog, which the message
        // map sends to OnPreviewChanged.
        view->SetNotifyTarget(GetSafeHwnd(), WM_PREVIEW_CHANGED);
        view->hide();
      }
      // The pictures and their zoom are set now, so UpdateZoomButtons below reads real zoom
      // values. Decoding and showing wait until the timer fires.
      LayoutPreviews();
      SetTimer(kShowTimer, kShowDelayMs);
    }
  }
  UpdateZoomButtons();
  // By the Win32 convention, false says that the focus has been placed here, on Replace, and is
  // not to be moved to the first control.
  return false;
}

// Built on the first call and shared by later dialogs. The entries of the options menu pass
// through this map too, because OnOptionsMenu turns a chosen action into a command with its id.
const ui::MessageMap& ReplaceConfirmation::GetMessageMap() const {
  static const auto map =
      ui::MessageMap::For<ReplaceConfirmation>(ui::Dialog::BaseMap())
          .Message(WM_PREVIEW_CHANGED, &ReplaceConfirmation::OnPreviewChanged)
          .Message(ui::WM_HELP, &ReplaceConfirmation::OnHelp)
          .Message(ui::WM_CONTEXTMENU, &ReplaceConfirmation::OnContextMenu)
          .Command(kReplaceReplace, &ReplaceConfirmation::OnReplace)
          .Command(kReplaceSkip, &ReplaceConfirmation::OnSkip)
          .Command(UINT(ui::IDHELP), &ReplaceConfirmation::OnHelpButton)
          .Command(kApplyToAllId, &ReplaceConfirmation::OnApplyToAll)
          .Command(kRenameIncomingId, &ReplaceConfirmation::OnRenameIncoming)
          // Typing a new name makes renaming the default answer.
          .Notify(kIncomingNameId, ui::EN_SETFOCUS, &ReplaceConfirmation::OnIncomingNameFocus)
          .Command(kDeleteSourceId, &ReplaceConfirmation::OnDeleteSource)
          .Command(kDeleteTargetId, &ReplaceConfirmation::OnDeleteTarget)
          .Command(kZoomInId, &ReplaceConfirmation::OnZoomIn)
          .Command(kZoomOutId, &ReplaceConfirmation::OnZoomOut)
          .Command(kZoomFitId, &ReplaceConfirmation::OnZoomFit)
          .Command(kOptionsMenuId, &ReplaceConfirmation::OnOptionsMenu)
          .CommandRange(kNoImagesId, kActualSizeId, &ReplaceConfirmation::OnShowImages)
          .Command(kScrollUnisonId, &ReplaceConfirmation::OnScrollUnison)
          .Timer(&ReplaceConfirmation::OnTimer);
  return map;
}

// The menu is a member that outlives the handler that opened it, so it is removed here, before the
// dialog ends, and the pointer is cleared for the destructor.
void ReplaceConfirmation::EndWith(int result) {
  delete optionsMenu_;
  optionsMenu_ = nullptr;
  EndDialog(result);
}

// Closing by Cancel reports kReplaceAbort rather than IDCANCEL, so the caller sees only answers of
// the kReplace family.
void ReplaceConfirmation::OnCancel() {
  EndWith(kReplaceAbort);
}

// A Qt dialog has one default button at a time, so Enter now runs OnRenameIncoming instead of
// Replace.
void ReplaceConfirmation::OnIncomingNameFocus() {
  if (auto* rename = dynamic_cast<QPushButton*>(GetDlgItem(kRenameIncomingId)))
    rename->setDefault(true);
}

// ---------------------------------------------------------------- the comparison

std::string ReplaceConfirmation::FileFacts(const DirEntryRefCountPtr& item, double& size,
                                           std::uint64_t& modified) {
  // Both results are cleared first, so a missing item has an empty text and compares as size 0 and
  // time 0.
  size = 0;
  modified = 0;
  if (!item) return {};
  catalog::DBDateTime time;
  item->GetFileSize(size, kReadFromFile);
  item->GetModifiedTime(time, kReadFromFile);
  // The raw time value is what Compare uses; the text shows it in local time and may be coarser,
  // so two lines that look alike can still count as different.
  modified = time.Value();
  return foundation::FormatResString(
      kStringSizeAndDate, foundation::FormatNumber64(std::int64_t(size)).c_str(),
      foundation::FormatFileTimeLocal(time.ToFileTime(), true, true).c_str());
}

// Works in three steps: file facts for both sides, picture facts when the large template is in
// use, then one line joined from the texts of the differences. Each difference also colours the
// pair of labels that shows it.
void ReplaceConfirmation::Compare() {
  DirEntryRefCountPtr target = hub_ ? hub_->GetItem(targetPath_) : DirEntryRefCountPtr();
  double targetSize = 0, sourceSize = 0;
  std::uint64_t targetTime = 0, sourceTime = 0;
  SetDlgItemText(kTargetFactsId, FileFacts(target, targetSize, targetTime));
  SetDlgItemText(kSourceFactsId, FileFacts(source_, sourceSize, sourceTime));
  const bool large = templateId_ == kLargeTemplateId;
  // A side without a picture keeps these zeros. In a large dialog with only the source open at
  // 800x600, the target counts as 0x0, so the type differs and the source is reported as the
  // larger picture.
  struct Facts {
    std::uint32_t format = 0;
    int width = 0, height = 0, bits = 0, pages = 0;
  } t, s;
  // Does two things at once: fills the facts for the comparison below and returns the text for the
  // label, empty when there is no image.
  const auto read = [](const std::shared_ptr<plugins::Image>& image, Facts& facts) {
    if (!image) return std::string();
    facts.format = image->GetFormatId();
    facts.width = image->GetWidth();
    facts.height = image->GetHeight();
    facts.bits = image->GetBitsPerPixel();
    facts.pages = image->GetPageCount();
    return plugins::FormatImageDescription("", facts.format, facts.width, facts.height, facts.bits,
                                           facts.pages, false, false, true);
  };
  if (large) {
    SetDlgItemText(kTargetImageFactsId, read(targetImage_, t));
    SetDlgItemText(kSourceImageFactsId, read(sourceImage_, s));
  }

  std::string sizeText, dateText, typeText, dimensionText;
  if (targetSize != sourceSize) {
    sizeText =
        resources::LoadString(targetSize < sourceSize ? kStringSourceLarger : kStringTargetLarger);
    SetLabelColour(kTargetFactsId, kGreen);
    SetLabelColour(kSourceFactsId, kGreen);
  }
  // Runs after the size check and colours the same two labels, so when size and date both differ
  // the labels end up red, not green, while the line names both differences.
  if (targetTime != sourceTime) {
    dateText =
        resources::LoadString(sourceTime > targetTime ? kStringSourceNewer : kStringTargetNewer);
    SetLabelColour(kTargetFactsId, kRed);
    SetLabelColour(kSourceFactsId, kRed);
  }
  if (large) {
    if (t.format != s.format || t.bits != s.bits || t.pages != s.pages) {
      typeText = resources::LoadString(kStringTypeDiffers);
      SetLabelColour(kTargetImageFactsId, kGreen);
      SetLabelColour(kSourceImageFactsId, kGreen);
    }
    // One longer side is enough for the source to count as larger: 600x800 against a target of
    // 800x600 does, because 800 exceeds 600 in height. The second branch is reached only when
    // neither side of the source is longer.
    if (s.width > t.width || s.height > t.height)
      dimensionText = resources::LoadString(kStringSourceImageLarger);
    else if (s.width != t.width || s.height != t.height)
      dimensionText = resources::LoadString(kStringTargetImageLarger);
    // Replaces the green of a type difference on the same labels, so the order of the two checks
    // decides which colour is seen.
    if (!dimensionText.empty()) {
      SetLabelColour(kTargetImageFactsId, kCyan);
      SetLabelColour(kSourceImageFactsId, kCyan);
    }
    // A metadata difference is added to the text after the dimensions and colours no label.
    if (const std::string metadata = CompareMetadata(); !metadata.empty())
      dimensionText = dimensionText.empty() ? metadata : dimensionText + " " + metadata;
  }
  // The first three parts bring a trailing space each, so the parts are separated without a test
  // for what follows, and the loop below trims what is left over at the end.
  std::string line;
  for (const std::string* part : {&sizeText, &dateText, &typeText})
    if (!part->empty()) line += *part + " ";
  line += dimensionText;
  while (!line.empty() && line.back() == ' ') line.pop_back();
  // An empty line means that nothing compared was different: size and date in the small dialog,
  // picture facts and metadata as well in the large one.
  if (line.empty()) line = resources::LoadString(large ? kStringAllFactsSame : kStringSameContent);
  SetDlgItemText(kDifferenceId, line);
}

// Returns a text for the first difference found and stops there. Empty means either no difference
// or no comparison, which is the case when one image is missing or the page count is out of range.
std::string ReplaceConfirmation::CompareMetadata() {
  if (!targetImage_ || !sourceImage_) return {};
  // Only pages that both files have are compared; a different page count is already reported by
  // Compare as a type difference. With 120 common pages nothing is compared.
  const int pages = std::min(targetImage_->GetPageCount(), sourceImage_->GetPageCount());
  if (pages < 1 || pages > kMaxComparedPages) return {};
  for (int page = 0; page < pages; ++page) {
    const plugins::Metadata* a = targetImage_->GetMetadata(page);
    const plugins::Metadata* b = sourceImage_->GetMetadata(page);
    // A null metadata pointer and an empty set both count as 0 tags, so they are equal to each
    // other.
    const std::size_t countA = a ? a->size() : 0, countB = b ? b->size() : 0;
    if (bool(a && countA) != bool(b && countB) || countA != countB) {
      return page == 0 ? resources::LoadString(kStringMetadataDiffers)
                       : foundation::FormatResString(kStringMetadataDiffersOnPage, page + 1);
    }
    // Tag by tag comparison is done for 2 to 99 tags. Other pages have already passed on their
    // equal count and the loop goes on to the next page.
    if (countA < 2 || countA > std::size_t(kMaxComparedTags)) continue;
    for (std::size_t i = 0; i < countA; ++i) {
      // Tags are paired by position, so the same tags in another order count as a difference.
      const plugins::MetadataItem& x = *a->items()[i];
      const plugins::MetadataItem& y = *b->items()[i];
      if (x.tag() == y.tag() && x.FormatText(kMaxTagText) == y.FormatText(kMaxTagText)) continue;
      // The numbers shown start at 1: index 2 on page index 1 is reported as tag 3 on page 2. A
      // difference on the first page uses the string without a page number.
      return page == 0 ? foundation::FormatResString(kStringTagDiffers, int(i + 1))
                       : foundation::FormatResString(kStringTagDiffersOnPage, int(i + 1), page + 1);
    }
  }
  return {};
}

// ---------------------------------------------------------------- the previews

void ReplaceConfirmation::LayoutPreviews() {
  if (!targetView_ || !sourceView_) return;
  const int show = PreviewsOf(options_).show;
  if (show == 0) {
    targetView_->hide();
    sourceView_->hide();
    return;
  }
  double gamma = 1.0;
  int dither8 = 1, dither16 = 1;
  if (options_) {
    auto group = options_->GetDisplayOptions();
    auto access = group.Access();
    if (access.Get()->useGamma) gamma = access.Get()->gamma;
    dither8 = access.Get()->dither8PV;
    dither16 = access.Get()->dither16PV;
  }
  const std::pair<MCImageView*, std::shared_ptr<plugins::Image>*> sides[] = {
      {targetView_, &targetImage_}, {sourceView_, &sourceImage_}};
  for (const auto& [view, image] : sides) {
    QWidget* box = view->GetBox();
    const QSize size = box->contentsRect().size();
    // In actual size mode both sides are 0 and the scale comes from SetZoom(1.0) further down;
    // otherwise the picture is fitted to the inside of the box.
    const int width = show == 2 ? 0 : size.width();
    const int height = show == 2 ? 0 : size.height();
    // A stored gamma of 0 or less falls back to 1.0.
    view->SetGamma(gamma > 0 ? gamma : 1.0);
    view->SetFullQuality(false);
    view->SetDecodePaletteFlag(1);
    // Painting is off for view and box until the image, zoom and layout all agree, so no state in
    // between reaches the screen. Both must be switched on again at the end of the loop body.
    view->setUpdatesEnabled(false);
    box->setUpdatesEnabled(false);
    view->setGeometry(box->contentsRect());
    view->SetImage(nullptr, plugins::kNoRepaint);
    view->FitToSize(width, height);
    // The old image was taken out above, so a side without a picture is left with an empty view. A
    // picture is attached at the page it currently stands on.
    if (*image) view->SetImage(*image, plugins::kNoRepaint, (*image)->GetCurrentPage());
    if (show == 2)
      view->SetZoom(1.0);
    else
      view->FitToSize(width, height);
    view->SetDithering(dither8, dither16);
    view->Layout();
    view->setUpdatesEnabled(true);
    box->setUpdatesEnabled(true);
  }
}

// A view without an image is shown as well, empty and with no decode started, so the two sides
// stay alike.
void ReplaceConfirmation::ShowPreviews() {
  for (MCImageView* view : {targetView_, sourceView_}) {
    if (!view) continue;
    if (view->GetImage()) view->StartBackgroundDecode(0, -1);
    view->show();
    view->GetBox()->update();
  }
  UpdateZoomButtons();
}

void ReplaceConfirmation::OnTimer(UINT id) {
  if (id != kShowTimer) return;
  // A Win32 style timer repeats until it is killed, and the previews need this first showing only
  // once.
  KillTimer(id);
  int show = 1;
  if (options_) show = options_->GetMoveCopyOptions().Access().Get()->showImages;
  // In mode 0 the views stay hidden and no decode is started.
  if (show != 0) ShowPreviews();
}

// The message is not examined for its sender: both boxes are repainted whichever view sent it.
LRESULT ReplaceConfirmation::OnPreviewChanged(WPARAM, LPARAM) {
  for (MCImageView* view : {targetView_, sourceView_})
    if (view) view->GetBox()->update();
  return 0;
}

// Zooming changes both previews together, so a button is enabled only while both can still follow:
// one view at kMaxZoom is enough to disable zooming in.
void ReplaceConfirmation::UpdateZoomButtons() {
  if (!targetView_ || !sourceView_) return;
  int show = 1;
  if (options_) show = options_->GetMoveCopyOptions().Access().Get()->showImages;
  const double a = targetView_->GetZoom(), b = sourceView_->GetZoom();
  EnableDlgItem(kZoomInId, show != 0 && a < kMaxZoom && b < kMaxZoom);
  EnableDlgItem(kZoomOutId, show != 0 && a > kMinZoom && b > kMinZoom);
  EnableDlgItem(kZoomFitId, show != 0);
}

void ReplaceConfirmation::ZoomBy(double factor) {
  if (!targetView_ || !sourceView_) return;
  for (MCImageView* view : {targetView_, sourceView_}) {
    // Each view is scaled from its own zoom, so previews at 0.5 and 0.2 become 1.0 and 0.4 with a
    // factor of 2 if the limits allow it. The clamp keeps a view at the limit while the other one
    // goes on.
    const double zoom = std::clamp(view->GetZoom() * factor, kMinZoom, kMaxZoom);
    view->SetZoom(zoom);
    view->Layout();
    view->update();
  }
  UpdateZoomButtons();
}

void ReplaceConfirmation::ZoomToSelection(MCImageView* clicked) {
  if (!clicked || !targetView_ || !sourceView_) return;
  // Copied before the loop, because ClearSelection runs there on the clicked view too.
  const RECT selection = clicked->GetSelectionRect(1);  // image pixels, both ends inclusive
  // Both ends belong to the selection, hence the + 1: from 100 to 299 is 200 pixels.
  const double width = double(selection.right - selection.left + 1);
  const double height = double(selection.bottom - selection.top + 1);
  if (width <= 0 || height <= 0) return;
  const QSize box = clicked->GetBox()->contentsRect().size();
  // The smaller ratio keeps the whole selection inside the box: 200x100 pixels in a 400x300 box
  // give min(2, 3) = 2.
  double zoom = std::min(box.width() / width, box.height() / height);
  zoom = std::min(zoom, kMaxZoom);
  // A box with no width or height gives a zoom of 0, which is not applied.
  if (!(zoom > 0)) return;
  const double centreX = (selection.left + selection.right) / 2.0;
  const double centreY = (selection.top + selection.bottom) / 2.0;
  for (MCImageView* view : {targetView_, sourceView_}) {
    view->SetZoom(zoom);
    // The scroll range depends on the zoom, so the layout has to be redone before the range is
    // read below.
    view->Layout();
    view->ClearSelection();
    const POINT range = view->GetScrollRange();
    const POINT now = view->GetScrollPos();
    // Puts the centre of the selection in the middle of the box: centre 199.5 at zoom 2 in a box
    // 400 wide gives 399 - 200 = 199. The same image pixel is used in both views, and each result
    // is held within that view's own range. The upper bound is raised to at least 0 because
    // std::clamp needs ordered limits.
    const int x = std::clamp(int(std::lround(centreX * zoom - box.width() / 2.0)), 0,
                             std::max(0, int(range.x)));
    const int y = std::clamp(int(std::lround(centreY * zoom - box.height() / 2.0)), 0,
                             std::max(0, int(range.y)));
    view->ScrollBy(x - now.x, y - now.y);
  }
  for (MCImageView* view : {targetView_, sourceView_}) view->repaint();
  UpdateZoomButtons();
}

// Runs the whole layout again rather than only setting a zoom, so in actual size mode it goes back
// to 1.0 instead of fitting the box.
void ReplaceConfirmation::OnZoomFit() {
  LayoutPreviews();
  ShowPreviews();
}

void ReplaceConfirmation::OnOptionsMenu() {
  // The menu is built anew each time, so its check marks follow the options as they are now.
  delete optionsMenu_;
  optionsMenu_ = new QMenu(this);
  const auto [show, unison] = PreviewsOf(options_);
  const auto add = [this](UINT id, const char* text, bool checked, bool enabled) {
    QAction* action = optionsMenu_->addAction(QString::fromUtf8(text));
    action->setCheckable(true);
    action->setChecked(checked);
    action->setEnabled(enabled);
    // The id is captured by value, and the choice goes through the message map like a button
    // press.
    QObject::connect(action, &QAction::triggered, this, [this, id] { SendCommand(id); });
  };
  add(kNoImagesId, "沒有圖像", show == 0, true);
  add(kThumbnailsId, "顯示縮圖", show == 1, true);
  add(kActualSizeId, "顯示實際圖像", show == 2, true);
  optionsMenu_->addSeparator();
  // Scrolling together has no meaning without previews, so the entry is greyed in mode 0 but keeps
  // its check mark.
  add(kScrollUnisonId, "同時捲動", unison != 0, show != 0);
  const QPoint at = QCursor::pos();
  // Centred under the cursor: a menu 200 wide opened at x = 500 starts at 400. popup() returns at
  // once, which is why the menu is a member and not a local.
  optionsMenu_->popup(QPoint(at.x() - optionsMenu_->sizeHint().width() / 2, at.y()));
}

void ReplaceConfirmation::OnShowImages(UINT id) {
  // The three ids must stay consecutive and in the order none, thumbnails, actual size, because
  // the distance from the first one is stored as the option value.
  const int value = int(id - kNoImagesId);
  if (options_) {
    auto group = options_->GetMoveCopyOptions();
    auto access = group.Access();
    access.Get()->showImages = value;
    access.Get()->Save();  // kept at once, for the next question too
  }
  if (value == 0) {
    for (MCImageView* view : {targetView_, sourceView_})
      if (view) view->hide();
    for (UINT button : {kZoomOutId, kZoomInId, kZoomFitId}) EnableDlgItem(button, false);
    return;
  }
  LayoutPreviews();
  ShowPreviews();
  // Switched on as a group after mode 0 may have disabled them; UpdateZoomButtons then takes back
  // those whose zoom limit is reached.
  for (UINT button : {kZoomOutId, kZoomInId, kZoomFitId}) EnableDlgItem(button, true);
  UpdateZoomButtons();
}

// The views read this option at each mouse move, so the change applies without telling them.
// Without options there is nothing to store, and the previews go on scrolling together.
void ReplaceConfirmation::OnScrollUnison() {
  if (!options_) return;
  auto group = options_->GetMoveCopyOptions();
  auto access = group.Access();
  access.Get()->scrollUnison = access.Get()->scrollUnison ? 0 : 1;
  access.Get()->Save();
}

// ---------------------------------------------------------------- answers

void ReplaceConfirmation::OnApplyToAll() {
  applyToAll_ = IsDlgButtonChecked(kApplyToAllId) ? 1 : 0;
  EnableDlgItem(kIncomingNameId, applyToAll_ == 0);
}

void ReplaceConfirmation::OnRenameIncoming() {
  if (applyToAll_) {
    // Every later collision gets a free name of its own; this one too.
    int separator = '_';
    if (options_) separator = options_->GetFileOperationOptions().Access().Get()->renameSeparator;
    proposedPath_ = foundation::MakeUniqueFileName(proposedPath_, char(separator));
    EndWith(kReplaceRenameIncoming);
    return;
  }
  std::string name = GetDlgItemText(kIncomingNameId);
  // The length is counted in bytes, so the cut is made at a character boundary to avoid splitting
  // a multi-byte character.
  if (name.size() > 260) foundation::CutAtCharBoundary(name, 260);
  const std::string caption = resources::LoadString(kStringCannotRenameCaption);
  // The checks below either accept the name and return, or leave the reason here. A refusal ends
  // in one message box and the dialog stays open.
  int refusal = 0;
  UINT icon = ui::MB_ICONWARNING;
  if (name.empty()) {
    refusal = kStringNameMissing;
  } else if (name.find_first_of("\\/:*?\"<>|") != std::string::npos || name == "." ||
             name == "..") {
    // Refusing separators as well as "." and ".." keeps the result a plain name within the folder
    // of the proposed path.
    refusal = kStringBadCharacters;
    icon = ui::MB_ICONERROR;
  } else {
    // The folder is taken from proposedPath_, which is not changed until a name is accepted, so a
    // second try starts from the same folder.
    const std::string path =
        foundation::CombinePath(foundation::GetFolderPart(proposedPath_), name);
    if (!foundation::PathExists(path)) {
      proposedPath_ = path;
      EndWith(kReplaceRenameIncoming);
      return;
    }
    refusal = kStringNameExists;
  }
  ui::MessageBox(this, resources::LoadString(UINT(refusal)), caption, ui::MB_OK | icon);
  if (auto* edit = GetDlgItem<ui::Edit>(kIncomingNameId)) {
    edit->setFocus(Qt::OtherFocusReason);
    // 0 to -1 selects the whole text, so the next key typed replaces the refused name.
    edit->SetSel(0, -1);
  }
}

void ReplaceConfirmation::DeleteSide(bool source) {
  MCImageView* view = source ? sourceView_ : targetView_;
  // The decode thread may still be working on the file that is about to be deleted, so it is
  // stopped first.
  if (view && view->IsDecodeThreadRunning()) view->StopBackgroundDecode();
  DirEntryRefCountPtr item = source ? source_ : DirEntryRefCountPtr();
  // The dialog keeps only the path of the existing file and asks the hub for its item when it is
  // needed; without a hub or an item nothing is deleted.
  if (!source && hub_) item = hub_->GetItem(targetPath_);
  if (!item) return;
  const FolderPtr folder = item->GetParentFolder();
  if (!folder) return;
  FileOperationRequest request;
  request.operation = FileOperationKind::Delete;
  request.ownerWindow = GetSafeHwnd();
  request.items = {item};
  request.targetFolder = folder;
  // The defaults hold when there are no options: ask about everything and use the recycle bin.
  struct Confirmations {
    int confirmDelete = 1, useRecycleBin = 1, confirmDirectoryDelete = 1, confirmReadOnly = 1;
  } o;
  if (options_) {
    auto group = options_->GetFileOperationOptions();
    auto access = group.Access();
    o = {access.Get()->confirmDelete, access.Get()->useRecycleBin,
         access.Get()->confirmDirectoryDelete, access.Get()->confirmReadOnly};
  }
  // Ctrl skips the questions for files and folders but not the one for read-only items, which
  // depends on its option alone. It does not change whether the recycle bin is used.
  const bool ctrl = IsCtrlDown();
  if (!o.useRecycleBin) request.flags |= FileOperationFlags::DeletePermanently;
  if (!o.confirmDelete || ctrl) request.flags |= FileOperationFlags::NoConfirmFiles;
  if (!o.confirmDirectoryDelete || ctrl) request.flags |= FileOperationFlags::NoConfirmFolders;
  if (!o.confirmReadOnly) request.flags |= FileOperationFlags::NoConfirmReadOnly;
  {
    ui::WaitCursor wait;
    // The folder's own delete: the trash when asked, and the item's catalog record with it.
    folder->DoFileOperation(&request, hub_);
  }
  // The delete can be declined or fail, so the item itself is asked whether it still exists. If it
  // does, the dialog stays open for another answer; if it is gone, on either side, the question
  // ends as a skip.
  if (!item->Exists(true)) EndWith(kReplaceSkip);
}

// ---------------------------------------------------------------- help

void ReplaceConfirmation::OnHelpButton() {
  ui::HtmlHelp(this, kHelpFile, ui::HH_HELP_CONTEXT, kHelpTopic);
}

// By the Win32 convention the second parameter points to a HELPINFO naming the control asked
// about. Without one, help is shown for the dialog itself.
LRESULT ReplaceConfirmation::OnHelp(WPARAM, LPARAM info) {
  const auto* help = reinterpret_cast<const ui::HELPINFO*>(info);
  static const std::vector<DWORD> ids(std::begin(kHelpIds), std::end(kHelpIds));
  ui::ShowControlHelp(help && help->item ? help->item : this, kHelpFile, ui::HH_TP_HELP_WM_HELP,
                      ids, this);
  return 1;
}

// A right click offers the same topics as the help key. Here the first parameter is the control
// that was clicked, with the dialog again as the fallback.
LRESULT ReplaceConfirmation::OnContextMenu(WPARAM widget, LPARAM) {
  static const std::vector<DWORD> ids(std::begin(kHelpIds), std::end(kHelpIds));
  auto* control = reinterpret_cast<QWidget*>(widget);
  ui::ShowControlHelp(control ? control : this, kHelpFile, ui::HH_TP_HELP_WM_HELP, ids, this);
  return 0;
}

// ---------------------------------------------------------------- the entry point

int ShowReplaceConfirmation(QWidget* owner, DirEntryRefCountPtr source, std::string& proposedPath,
                            const std::string& existingName, const std::string& proposedName,
                            int* applyToAll, DataManager* hub, app::COptions* options) {
  if (owner) owner->show();
  // No dialog is shown without a source, and neither the proposed path nor the apply-to-all flag
  // is touched.
  if (!source) return kReplaceSkip;
  std::string sourcePath = source->GetPath();
  // A member of an archive is compared (and deleted) as the local copy it is read from.
  if (const FolderPtr parent = source->GetParentFolder(); parent && parent->IsArchiveFolder()) {
    std::string local;
    // If no local copy can be had, the path and the item of the archive member stay in use.
    if (source->GetLocalPath(local, true, nullptr, 0) && !local.empty()) {
      sourcePath = local;
      // The item is exchanged only if the hub finds one for the local path; otherwise the local
      // path is used together with the original item.
      if (hub)
        if (DirEntryRefCountPtr item = hub->GetItem(local)) source = item;
    }
  }
  // Worked out here, while proposedPath still names the folder; the dialog's constructor goes on
  // to build full paths from it.
  const std::string targetPath = foundation::CombinePath(proposedPath, existingName);
  ReplaceConfirmation dialog(owner, source, sourcePath, proposedPath, existingName, proposedName,
                             OpenImage(targetPath), OpenImage(sourcePath), hub, options);
  const int result = dialog.DoModal();
  // Written for each answer, an abort included, so the caller has to look at the result first.
  if (applyToAll) *applyToAll = dialog.GetApplyToAll() ? 1 : 0;
  return result;
}

}  // namespace trees
