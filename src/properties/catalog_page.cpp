/*
 * Shows and edits the catalog fields of the selected items on one property page: caption, date,
 * author, rating, notes, keywords and categories. RefreshFromSelection hands the items to a
 * worker, whose results come back as window messages and fill the controls. Edits travel the other
 * way: texts and keywords are written when the focus leaves their field, the date and the rating
 * as they change. Where the items disagree, a field is marked mixed, and overwriting it first
 * needs the user's consent. The dirty, mixed and picked flags tell loaded values from the user's
 * own, so they must be kept in step with each control.
 */
#include "properties/catalog_page.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>

#include "browse/metadata_manager.h"
#include "foundation/controls/rating_popup.h"
#include "foundation/util/format_helpers.h"
#include "frames/browser.h"
#include "frames/catalog_category_tree.h"
#include "model/metadata_value.h"
#include "platform/datetime.h"
#include "properties/keyword_picker.h"
#include "properties/master_keyword_list.h"
#include "resources/strings.h"
#include "ui/controls/rich_edit.h"
#include "ui/frame/frame_wnd.h"
#include "ui/message_box.h"

namespace {

constexpr UINT kMixedValues = 748;
constexpr UINT kPropertiesCaption = 988;
constexpr UINT kResetCaption = 750;
constexpr UINT kResetAuthor = 749;
constexpr UINT kResetNotes = 752;
constexpr UINT kResetDate = 751;
constexpr UINT kResetRating = 27701;
constexpr int kCatalogGroup = 2;
constexpr int kKeywordsCode = 22;
// Write mode of the page's edits: the catalog.
constexpr int kWriteCatalog = 1;
constexpr int kLoadWhenNeeded = 1;

// These are ASCII characters, which never occur inside a multi-byte UTF-8 character, so text can
// be split at them byte by byte.
bool IsSeparator(char c) {
  return c == ',' || c == ';' || c == ' ';
}

SYSTEMTIME LocalNow() {
  const QDateTime now = QDateTime::currentDateTime();
  SYSTEMTIME t{};
  t.wYear = WORD(now.date().year());
  t.wMonth = WORD(now.date().month());
  t.wDay = WORD(now.date().day());
  // Qt numbers the days from Monday 1 to Sunday 7, while SYSTEMTIME has Sunday as 0; the remainder
  // turns 7 into 0 and leaves the others alone.
  t.wDayOfWeek = WORD(now.date().dayOfWeek() % 7);
  t.wHour = WORD(now.time().hour());
  t.wMinute = WORD(now.time().minute());
  t.wSecond = WORD(now.time().second());
  return t;
}

// Compares down to the second. Milliseconds and the day of the week are left out, so a difference
// in those alone does not count as an edit.
bool SameTime(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
         a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

}  // namespace

// Builds the controls row by row, then connects them, and starts the worker last, when the
// controls its results will fill exist. The browser may be null: the hub is then null as well, and
// the page still gets built.
CPropsDatabaseDlg::CPropsDatabaseDlg(CPropertyPageHost& host, IBrowser* browser, QWidget* parent)
    : CPropertyDialog(kTemplate, host, parent), browser_(browser) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(7, 7, 7, 7);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(3);
  grid->setColumnStretch(1, 1);
  int row = 0;
  auto label = [&](const char* text) {
    grid->addWidget(new QLabel(QString::fromUtf8(text), this), row, 0, Qt::AlignTop);
  };
  caption_ = new QLineEdit(this);
  ui::SetControlId(caption_, kCaptionId);
  label("標題:");
  grid->addWidget(caption_, row++, 1, 1, 2);
  date_ = new CDBDateTimeCtrl(ui::DTS_SHOWNONE | ui::DTS_SHORTDATEFORMAT, this);
  ui::SetControlId(date_, kDateId);
  label("日期/時間:");
  grid->addWidget(date_, row++, 1, 1, 2);
  author_ = new QLineEdit(this);
  ui::SetControlId(author_, kAuthorId);
  label("作者:");
  grid->addWidget(author_, row++, 1, 1, 2);
  // The rating control, without hover: a click chooses the value under the pointer.
  rating_ = new CRatingPopup(this, false);
  rating_->setObjectName("Rating");
  rating_->SetTrackHover(false);
  rating_->SetRating(0);
  label("等級:");
  grid->addWidget(rating_, row++, 1, 1, 2, Qt::AlignLeft);
  notes_ = new QPlainTextEdit(this);
  ui::SetControlId(notes_, kNotesId);
  notes_->setTabChangesFocus(true);
  notes_->setFixedHeight(QFontMetrics(notes_->font()).height() * 4 + 10);
  label("備註:");
  grid->addWidget(notes_, row++, 1, 1, 2);
  keywords_ = new CKeywordRichEditCtrl(this);
  keywords_->setFixedHeight(keywords_->sizeHint().height());
  pickerButton_ = new QPushButton("...", this);
  ui::SetControlId(pickerButton_, kPickerButtonId);
  pickerButton_->setFixedWidth(28);
  label("關鍵字 (Ctrl+K):");
  // The keyword field and its picker button share a row, so the row number moves on only with the
  // button.
  grid->addWidget(keywords_, row, 1);
  grid->addWidget(pickerButton_, row++, 2);
  categories_ = new ui::RichEditCtrl(this);
  ui::SetControlId(categories_, kCategoriesId);
  categories_->SetReadOnly(true);
  categories_->setBackgroundRole(QPalette::Button);
  categories_->setFixedHeight(QFontMetrics(categories_->font()).height() * 2 + 10);
  label("類別目錄:");
  grid->addWidget(categories_, row++, 1, 1, 2);
  // The category tree comes from a maker registered elsewhere. Without one, or when it yields
  // nothing, tree_ stays null and the rating is written by this page itself.
  if (const CatalogCategoryTreeMaker& maker = CatalogCategoryTreeSlot()) {
    tree_ = maker(browser_, this);
    if (QWidget* window = tree_ ? tree_->GetWindow() : nullptr) {
      window->setMinimumHeight(180);
      grid->addWidget(window, row++, 0, 1, 3);
    }
  }
  // Keys, focus arrivals and departures of the fields come here first.
  for (QWidget* field :
       {static_cast<QWidget*>(caption_), static_cast<QWidget*>(author_),
        static_cast<QWidget*>(notes_), static_cast<QWidget*>(keywords_),
        static_cast<QWidget*>(date_->editor()), static_cast<QWidget*>(date_->noneBox())})
    field->installEventFilter(this);
  if (QCalendarWidget* calendar = date_->editor()->calendarWidget())
    calendar->installEventFilter(this);
  // textEdited reports only what the user types, not setText, so loading a caption or an author
  // does not mark it dirty. QPlainTextEdit has no such signal: its textChanged fires for both, and
  // settingNotes_ tells them apart.
  connect(caption_, &QLineEdit::textEdited, this, [this] { dirty_[kCaption] = 1; });
  connect(author_, &QLineEdit::textEdited, this, [this] { dirty_[kAuthor] = 1; });
  connect(notes_, &QPlainTextEdit::textChanged, this, [this] {
    if (!settingNotes_) dirty_[kNotes] = 1;
  });
  keywords_->SetChangeListener([this] { keywordsDirty_ = 1; });
  connect(pickerButton_, &QPushButton::clicked, this, [this] { OnKeywordPicker(); });
  connect(rating_, &CRatingPopup::ratingChanged, this, [this] { OnRatingClicked(); });
  ReloadKeywordList();
  // The worker and the date's format, as the page's window is made.
  worker_ = std::make_unique<CPropsDatabaseRequestManager>(Hub());
  worker_->Start(GetSafeHwnd());
  dateFormat_ = foundation::GetLocaleDateTimePattern(true, true);
  date_->SetFormat(dateFormat_);
}

// The child widgets outlive this body, because the QWidget base deletes them after this class's
// members are gone. The filters are removed first so that their last events no longer come here.
// Edits still pending are not written at this point; CommitPendingEdits has to be called before.
CPropsDatabaseDlg::~CPropsDatabaseDlg() {
  for (QWidget* field :
       {static_cast<QWidget*>(caption_), static_cast<QWidget*>(author_),
        static_cast<QWidget*>(notes_), static_cast<QWidget*>(keywords_),
        static_cast<QWidget*>(date_->editor()), static_cast<QWidget*>(date_->noneBox())})
    field->removeEventFilter(this);
  if (QCalendarWidget* calendar = date_->editor()->calendarWidget())
    calendar->removeEventFilter(this);
  if (worker_) worker_->Stop();
}

const ui::MessageMap& CPropsDatabaseDlg::GetMessageMap() const {
  using D = CPropsDatabaseDlg;
  // Built once and shared by all pages of this class. Besides the worker's results it routes the
  // messages the page posts to itself, those for accepting or declining the date and for moving
  // the focus.
  static const auto map = ui::MessageMap::For<D>(ui::Wnd::BaseMap())
                              .Message(WM_PROPS_CAPTION, &D::OnCaption)
                              .Message(WM_PROPS_DATE, &D::OnDate)
                              .Message(WM_PROPS_AUTHOR, &D::OnAuthor)
                              .Message(WM_PROPS_RATING, &D::OnRating)
                              .Message(WM_PROPS_NOTES, &D::OnNotes)
                              .Message(WM_PROPS_KEYWORDS, &D::OnKeywords)
                              .Message(WM_PROPS_CATEGORIES, &D::OnCategories)
                              .Message(WM_PROPS_DATE_ACCEPT, &D::OnDateAccept)
                              .Message(WM_PROPS_DATE_DECLINE, &D::OnDateDecline)
                              .Message(WM_PROPS_FOCUS_CONTROL, &D::OnFocusControl)
                              .Notify(kDateId, ui::DTN_DATETIMECHANGE, &D::OnDateChange);
  return map;
}

// ---------------------------------------------------------------- helpers

DataManager* CPropsDatabaseDlg::Hub() const {
  return browser_ ? browser_->GetDataManager() : nullptr;
}

// Gives the message boxes their owner: the browser's frame, or the window this page sits in when
// there is none.
QWidget* CPropsDatabaseDlg::FrameWindow() const {
  if (ui::FrameWnd* frame = browser_ ? browser_->GetFrameWnd() : nullptr) return frame;
  return window();
}

QWidget* CPropsDatabaseDlg::GetCategoryTree() {
  return tree_ ? tree_->GetWindow() : nullptr;
}

// Taking the focus away from a field is what makes it write, through the FocusOut branch of the
// event filter, so this also serves to end an edit.
void CPropsDatabaseDlg::FocusParent() {
  QWidget* parent = parentWidget();
  if (!parent) return;
  // Raises the policy to at least ClickFocus and never lowers it: NoFocus and TabFocus become
  // ClickFocus, StrongFocus stays.
  parent->setFocusPolicy(std::max(parent->focusPolicy(), Qt::ClickFocus));
  parent->setFocus(Qt::OtherFocusReason);
}

void CPropsDatabaseDlg::SetItalic(QWidget* field, bool italic) {
  QFont font = field->font();
  font.setItalic(italic);
  field->setFont(font);
}

// Sets the text without marking the field as edited. The caption and author need no guard, while
// the notes raise settingNotes_ around the call.
void CPropsDatabaseDlg::SetFieldText(TextField field, const std::string& text) {
  const QString value = QString::fromStdString(text);
  if (field == kCaption) caption_->setText(value);
  if (field == kAuthor) author_->setText(value);
  if (field == kNotes) {
    ++settingNotes_;
    notes_->setPlainText(value);
    --settingNotes_;
  }
}

std::string CPropsDatabaseDlg::FieldValue(TextField field) const {
  if (field == kCaption) return caption_->text().toStdString();
  if (field == kAuthor) return author_->text().toStdString();
  return notes_->toPlainText().toStdString();
}

// True for a selection in which no item is excluded. An empty selection is refused, and a null
// entry does not count against it.
bool CPropsDatabaseDlg::TestItems(const CDirRefTable& items) {
  if (items.empty()) return false;
  return std::none_of(items.begin(), items.end(),
                      [](const DirEntryRefCountPtr& item) { return item && item->IsExcluded(); });
}

// ---------------------------------------------------------------- refresh and results

int CPropsDatabaseDlg::RefreshFromSelection() {
  mixed_[kCaption] = mixed_[kAuthor] = mixed_[kNotes] = 0;
  dateMixed_ = ratingMixed_ = datePicked_ = 0;
  rating_->SetRating(0);
  rating_->update();
  CDirRefTable items;
  Host().CopyItems(items);
  if (items.empty()) {
    // With nothing selected, results of an earlier request must not fill the page.
    worker_->Cancel();
    return 1;
  }
  // The request gets its own list, handed over to the worker, so later changes of the selection do
  // not touch it.
  auto request = std::make_unique<CDirRefTable>();
  for (const DirEntryRefCountPtr& item : items) {
    if (!item) continue;
    if (item->IsShortcut()) {
      // A shortcut stands for its target; one whose target is gone is left out.
      if (DirEntryRefCountPtr target = item->GetShortcutTarget()) request->push_back(target);
      continue;
    }
    request->push_back(item);
  }
  worker_->Submit(std::move(request));
  return 1;
}

// Serves caption, author and notes alike, and the message number picks the field. A message whose
// result can no longer be taken changes nothing.
LRESULT CPropsDatabaseDlg::OnTextResult(UINT message, WPARAM wParam) {
  std::unique_ptr<PropsTextResult> result = worker_->TakeAs<PropsTextResult>(wParam);
  if (!result) return 0;
  ++results_;
  const TextField field = message == WM_PROPS_CAPTION  ? kCaption
                          : message == WM_PROPS_AUTHOR ? kAuthor
                                                       : kNotes;
  SetFieldText(field, result->text);
  mixed_[field] = result->mixed;
  // What is shown now comes from the catalog, so leaving the field must not write it back.
  dirty_[field] = 0;
  QWidget* control = field == kCaption  ? static_cast<QWidget*>(caption_)
                     : field == kAuthor ? static_cast<QWidget*>(author_)
                                        : static_cast<QWidget*>(notes_);
  SetItalic(control, result->mixed != 0);
  return 0;
}

// Ends the mixed display. The special text is cleared first, or a date equal to the editor's
// minimum would still show as that text.
void CPropsDatabaseDlg::SetLocaleFormat() {
  date_->editor()->setSpecialValueText({});
  const std::string pattern = foundation::GetLocaleDateTimePattern(true, true);
  // The pattern is applied only when it differs. After ShowMixedDate it does, because dateFormat_
  // then holds the quoted mixed text.
  if (pattern != dateFormat_) {
    dateFormat_ = pattern;
    date_->SetFormat(pattern);
  }
}

void CPropsDatabaseDlg::ShowMixedDate() {
  date_->SetTime(nullptr);
  // The picker shows the mixed-values text in place of a date: its lowest value, whose text
  // is replaced (a format of literals alone would show no date field at all).
  dateFormat_ = "'" + resources::LoadString(kMixedValues) + " '";
  QDateTimeEdit* editor = date_->editor();
  // Signals are held back while the minimum is put in, so that the editor does not announce the
  // placeholder as a date.
  const QSignalBlocker quiet(editor);
  editor->setSpecialValueText(QString::fromStdString(resources::LoadString(kMixedValues)));
  editor->setDateTime(editor->minimumDateTime());
  SetItalic(date_, true);
}

LRESULT CPropsDatabaseDlg::OnDate(WPARAM wParam, LPARAM) {
  std::unique_ptr<PropsDateResult> result = worker_->TakeAs<PropsDateResult>(wParam);
  if (!result) return 0;
  ++results_;
  dateMixed_ = result->mixed;
  if (dateMixed_) {
    ShowMixedDate();
    // A zeroed time is no valid date, so OnDateChange will not take any later value for the loaded
    // one.
    loadedDate_ = SYSTEMTIME{};
    return 0;
  }
  SetItalic(date_, false);
  SetLocaleFormat();
  // A valid catalog date is shown and remembered, so that a change notice carrying the same value
  // is not written back.
  if (foundation::IsValidSystemDate(result->date)) {
    date_->SetTime(&result->date);
    loadedDate_ = result->date;
    return 0;
  }
  // No catalog date: the first item's last-write time is offered, unchecked.
  CDirRefTable items;
  Host().CopyItems(items);
  catalog::DBDateTime modified;
  if (!items.empty() && items.front() &&
      items.front()->GetModifiedTime(modified, kLoadWhenNeeded)) {
    FILETIME local{};
    SYSTEMTIME shown{};
    // The modified time is turned from UTC to local time for display. A failed conversion or an
    // invalid result offers no date at all.
    const FILETIME utc = modified.ToFileTime();
    if (platform::FileTimeToLocalFileTime(&utc, &local) &&
        platform::FileTimeToSystemTime(&local, &shown) && foundation::IsValidSystemDate(shown))
      date_->SetTime(&shown);
  }
  date_->SetTime(nullptr);
  loadedDate_ = SYSTEMTIME{};
  return 0;
}

LRESULT CPropsDatabaseDlg::OnRating(WPARAM wParam, LPARAM) {
  std::unique_ptr<PropsRatingResult> result = worker_->TakeAs<PropsRatingResult>(wParam);
  if (!result) return 0;
  ++results_;
  ratingMixed_ = result->mixed;
  // Items that disagree show as 0; ratingMixed_ is what tells this from a real rating of 0.
  rating_->SetRating(result->mixed ? 0 : result->rating);
  rating_->update();
  return 0;
}

LRESULT CPropsDatabaseDlg::OnKeywords(WPARAM wParam, LPARAM) {
  std::unique_ptr<PropsKeywordsResult> result = worker_->TakeAs<PropsKeywordsResult>(wParam);
  if (!result) return 0;
  ++results_;
  const int selected = Host().GetItemCount();
  partialKeywords_.clear();
  for (const auto& [text, count] : result->occurrences)
    if (count != selected) partialKeywords_.push_back(text);
  hasPartialKeywords_ = partialKeywords_.empty() ? 0 : 1;
  // The field is given the address of the member list, not of a temporary one.
  keywords_->SetPartialKeywords(hasPartialKeywords_, &partialKeywords_);
  keywordsDirty_ = 0;
  keywords_->SetRichText(result->richText);
  return 0;
}

LRESULT CPropsDatabaseDlg::OnCategories(WPARAM wParam, LPARAM) {
  std::unique_ptr<PropsCategoriesResult> result = worker_->TakeAs<PropsCategoriesResult>(wParam);
  if (!result) return 0;
  ++results_;
  // The categories are only displayed: the field is read-only and nothing on this page writes it
  // back.
  categories_->SetWindowText(result->richText);
  return 0;
}

// ---------------------------------------------------------------- caption, author, notes

bool CPropsDatabaseDlg::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // Says whether the object is one of the three text fields, and which. The comma expressions
  // assign the field and then return true.
  auto fieldOf = [this](QObject* object, TextField& out) {
    if (object == caption_) return out = kCaption, true;
    if (object == author_) return out = kAuthor, true;
    if (object == notes_) return out = kNotes, true;
    return false;
  };
  TextField field{};
  if (type == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Enter ends the edit of a one-line field, which then writes as the focus leaves.
    if (enter && (watched == caption_ || watched == author_ || watched == keywords_)) {
      FocusParent();
      return true;
    }
    return false;
  }
  if (type == QEvent::FocusIn) {
    if (fieldOf(watched, field)) {
      // Asked after the focus has settled, not inside its arrival.
      QPointer<CPropsDatabaseDlg> self(this);
      QMetaObject::invokeMethod(
          this,
          [self, field] {
            if (self) self->OnTextFocusIn(field);
          },
          Qt::QueuedConnection);
    } else if (watched == date_->editor() || watched == date_->noneBox()) {
      QPointer<CPropsDatabaseDlg> self(this);
      QMetaObject::invokeMethod(
          this,
          [self] {
            if (self) self->OnDateFocusIn();
          },
          Qt::QueuedConnection);
    }
    return false;
  }
  if (type == QEvent::FocusOut) {
    // Called on each departure, also when another window takes the focus; the dirty flags make it
    // a no-op for a field without edits.
    if (fieldOf(watched, field)) WriteTextField(field);
    if (watched == keywords_) WriteKeywords();
    return false;
  }
  // Opening the calendar counts as choosing a date: the question about mixed dates is then
  // skipped, and OnDateChange writes what is picked.
  if (type == QEvent::Show && watched == date_->editor()->calendarWidget()) datePicked_ = 1;
  return false;
}

void CPropsDatabaseDlg::OnTextFocusIn(TextField field) {
  // Asks only for a mixed field that the user has not changed yet. Otherwise each return to the
  // field would raise the question again.
  if (!mixed_[field] || dirty_[field]) return;
  QWidget* control = field == kCaption  ? static_cast<QWidget*>(caption_)
                     : field == kAuthor ? static_cast<QWidget*>(author_)
                                        : static_cast<QWidget*>(notes_);
  // This runs from the queue, so the focus may have moved on. That is also what ends the round
  // after a "No": the focus that comes back when the box closes is passed to the parent before the
  // next queued call looks.
  if (!control->hasFocus()) return;
  const UINT question = field == kCaption  ? kResetCaption
                        : field == kAuthor ? kResetAuthor
                                           : kResetNotes;
  const int answer = ui::MessageBox(FrameWindow(), question, kPropertiesCaption,
                                    ui::MB_YESNO | ui::MB_ICONQUESTION);
  if (answer != ui::IDYES) {
    // The field stays mixed and not dirty, so giving up the focus writes nothing, and entering it
    // again asks again.
    FocusParent();
    return;
  }
  SetFieldText(field, {});
  SetItalic(control, false);
  mixed_[field] = 0;
  // Set by hand, since clearing the text does not mark it. A user who answers "Yes" and leaves
  // without typing therefore clears the field in all the selected items.
  dirty_[field] = 1;
  // The box took the focus away, so a posted message returns it to the field once this call is
  // over.
  PostMessage(WM_PROPS_FOCUS_CONTROL, 0, LPARAM(field));
}

LRESULT CPropsDatabaseDlg::OnFocusControl(WPARAM, LPARAM lParam) {
  // The parameter is a TextField value; any other number means the keyword field.
  QWidget* control = lParam == kCaption  ? static_cast<QWidget*>(caption_)
                     : lParam == kAuthor ? static_cast<QWidget*>(author_)
                     : lParam == kNotes  ? static_cast<QWidget*>(notes_)
                                         : static_cast<QWidget*>(keywords_);
  if (control && control->isVisible()) control->setFocus(Qt::OtherFocusReason);
  return 0;
}

// Writes the field's text to all the selected items and reports the change. Without an edit it
// does nothing, so it can be called at any time.
void CPropsDatabaseDlg::WriteTextField(TextField field) {
  if (!dirty_[field]) return;
  // Cleared before the writing, so that a focus change or a commit arriving meanwhile does not
  // write the same text twice.
  dirty_[field] = 0;
  const std::string text = FieldValue(field);
  CDirRefTable items;
  Host().CopyItems(items);
  for (const DirEntryRefCountPtr& item : items) {
    if (!item) continue;
    if (field == kCaption) item->SetCaption(text, kWriteCatalog);
    if (field == kAuthor) item->SetAuthor(text, kWriteCatalog);
    if (field == kNotes) item->SetNotes(text, kWriteCatalog);
  }
  // One notice covers the whole selection; with nothing selected the edit is dropped.
  if (!items.empty()) Host().NotifyAttributesChanged(0);
}

// ---------------------------------------------------------------- the date

void CPropsDatabaseDlg::OnDateFocusIn() {
  if (focusBounce_ || !(date_->editor()->hasFocus() || date_->noneBox()->hasFocus())) return;
  // The question is put once per selection: a "Yes" or an opened calendar sets datePicked_, which
  // stays set until the next refresh.
  if (dateMixed_ && !datePicked_) {
    const int answer = ui::MessageBox(FrameWindow(), kResetDate, kPropertiesCaption,
                                      ui::MB_YESNO | ui::MB_ICONQUESTION);
    if (answer != ui::IDYES) {
      FocusParent();
      // Declining posts a message that restores the mixed display, in case the click that brought
      // the focus has altered it.
      PostMessage(WM_PROPS_DATE_DECLINE);
      return;
    }
  }
  PostMessage(WM_PROPS_DATE_ACCEPT);
  datePicked_ = 1;
}

LRESULT CPropsDatabaseDlg::OnDateAccept(WPARAM, LPARAM) {
  SYSTEMTIME shown{};
  // There is something to do only when the box is checked and the items disagree. An unchecked
  // picker has no date to start from.
  if (date_->GetTime(shown) != ui::GDT_VALID || !dateMixed_) return 0;
  SetItalic(date_, false);
  SetLocaleFormat();
  ++focusBounce_;
  FocusParent();
  date_->editor()->setFocus(Qt::OtherFocusReason);
  --focusBounce_;
  const SYSTEMTIME now = LocalNow();
  date_->SetTime(&now);
  return 0;
}

LRESULT CPropsDatabaseDlg::OnDateDecline(WPARAM, LPARAM) {
  ShowMixedDate();
  return 0;
}

// Decides whether a change notice is the user's doing before it lets WriteDate touch the items,
// since loading a date changes the picker as well.
void CPropsDatabaseDlg::OnDateChange() {
  SYSTEMTIME shown{};
  bool valid = date_->GetTime(shown) == ui::GDT_VALID;
  QDateTimeEdit* editor = date_->editor();
  // A special text together with the minimum date is how ShowMixedDate leaves the editor, so this
  // recognizes the placeholder. SetLocaleFormat clears the text, and the branch does not apply a
  // second time.
  if (valid && !editor->specialValueText().isEmpty() &&
      editor->dateTime() == editor->minimumDateTime()) {
    // Checked while showing the mixed-values text: the date starts from now, never from the
    // placeholder behind the text.
    if (!datePicked_) return;
    const SYSTEMTIME now = LocalNow();
    SetItalic(date_, false);
    SetLocaleFormat();
    date_->SetTime(&now);
    valid = date_->GetTime(shown) == ui::GDT_VALID;
  }
  // Without a sign that the user chose the date, only a narrow case is written: one item, a
  // checked and valid time, and a value other than the loaded one. With 10:00:00 loaded, a notice
  // for 10:00:00 is ignored and one for 10:05:00 is written.
  if (!datePicked_) {
    if (dateMixed_) return;
    if (Host().GetItemCount() != 1 || !valid) return;
    if (foundation::IsValidSystemDate(loadedDate_) && SameTime(shown, loadedDate_)) return;
  }
  WriteDate();
}

void CPropsDatabaseDlg::WriteDate() {
  SYSTEMTIME shown{};
  // An unchecked picker leaves this value default-constructed, and the items are then given it in
  // place of a date.
  catalog::DBDateTime value;
  if (date_->GetTime(shown) == ui::GDT_VALID) {
    FILETIME time{};
    // The picker's time as it stands: no time-zone conversion.
    if (!platform::SystemTimeToFileTime(&shown, &time)) return;
    value = catalog::DBDateTime(time);
  }
  CDirRefTable items;
  Host().CopyItems(items);
  for (const DirEntryRefCountPtr& item : items)
    if (item) item->SetDatabaseTime(value, kWriteCatalog);
  if (!items.empty()) Host().NotifyAttributesChanged(0);
}

// ---------------------------------------------------------------- the rating

void CPropsDatabaseDlg::OnRatingClicked() {
  CDirRefTable items;
  Host().CopyItems(items);
  if (items.empty()) return;
  // Read before the question, because a "No" sets the control back to 0.
  const int rating = rating_->GetRating();
  if (ratingMixed_) {
    // The items disagree: overwriting all of them wants the user's word, as for the texts.
    const int answer = ui::MessageBox(FrameWindow(), kResetRating, kPropertiesCaption,
                                      ui::MB_YESNO | ui::MB_ICONQUESTION);
    if (answer != ui::IDYES) {
      rating_->SetRating(0);
      rating_->update();
      FocusParent();
      return;
    }
    // All items are about to get the same rating, so the next click need not ask.
    ratingMixed_ = 0;
  }
  if (tree_) {
    // With a tree the rating goes through it alone, and this page sends no notice of its own;
    // without one the page writes and notifies itself.
    tree_->SetItemsRating(rating, items);
  } else {
    for (const DirEntryRefCountPtr& item : items)
      if (item) item->SetRating(rating, kWriteCatalog);
    Host().NotifyAttributesChanged(0);
  }
  // Done on each path that has items, so that the rating control does not keep the focus after a
  // click.
  FocusParent();
}

// ---------------------------------------------------------------- keywords

void CPropsDatabaseDlg::ReloadKeywordList() {
  // The field works with a pointer to keywordList_, so it is detached before the list is emptied.
  // Without a metadata manager it gets an empty list.
  keywords_->SetKeywordList(nullptr);
  keywordList_.clear();
  if (CMetadataManager* manager = MetadataManagerOf(Hub())) manager->GetKeywordItems(keywordList_);
  keywords_->SetKeywordList(&keywordList_);
}

// Breaks typed text into keywords at commas, semicolons and spaces, except where a known keyword
// itself holds one. With "New York" in the list, "New York, Paris" gives "New York" and "Paris";
// without it, "New", "York" and "Paris". The comparison is exact, so "new york" is split. Repeated
// keywords are returned as often as they occur.
std::vector<std::string> CPropsDatabaseDlg::SplitKeywords(
    const std::string& text, const std::vector<catalog::CDBLookupListItemRec>& keywordList) {
  // Spans taken whole: keywords of the list that hold a separator, longest first, where they
  // stand between separators (or the ends) of the text.
  std::vector<std::string> joined;
  for (const catalog::CDBLookupListItemRec& entry : keywordList) {
    const std::string keyword = KeywordEntryText(entry);
    // An empty keyword would be found at every position, so it is left out.
    if (!keyword.empty() && HasKeywordSeparator(keyword)) joined.push_back(keyword);
  }
  // Longer keywords claim their place first: with "New York" and "New York City" both known, "New
  // York City" stays in one piece.
  std::sort(joined.begin(), joined.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  std::vector<std::pair<std::size_t, std::string>> whole;  // start, keyword
  std::vector<bool> taken(text.size(), false);
  for (const std::string& keyword : joined)
    for (std::size_t at = text.find(keyword); at != std::string::npos;
         at = text.find(keyword, at + 1)) {
      const std::size_t end = at + keyword.size();
      // In "New Yorker" the match for "New York" is followed by an "e", so it is no keyword, and
      // the text is split as usual.
      const bool bounded =
          (at == 0 || IsSeparator(text[at - 1])) && (end == text.size() || IsSeparator(text[end]));
      // Bytes already claimed by a longer keyword are not given out twice, so the spans never
      // overlap.
      if (!bounded ||
          std::any_of(taken.begin() + at, taken.begin() + end, [](bool t) { return t; }))
        continue;
      std::fill(taken.begin() + at, taken.begin() + end, true);
      whole.push_back({at, keyword});
    }
  // The spans were found in order of length; the walk below needs them in order of position.
  std::sort(whole.begin(), whole.end());
  std::vector<std::string> out;
  std::string token;
  auto flush = [&] {
    if (!token.empty()) out.push_back(token);
    token.clear();
  };
  std::size_t next = 0;
  for (std::size_t i = 0; i < text.size();) {
    // A span starts at the text's beginning or just after a separator, so the walk arrives exactly
    // at its first byte and next never falls behind.
    if (next < whole.size() && whole[next].first == i) {
      flush();
      out.push_back(whole[next].second);
      i += whole[next].second.size();
      ++next;
      continue;
    }
    if (IsSeparator(text[i]))
      flush();
    else
      token += text[i];
    ++i;
  }
  // The last token has no separator after it, so it is put out here.
  flush();
  return out;
}

// Turns the field's text into keyword ids and applies them to the selected items. An emptied field
// is applied as well, with no keywords in the list.
void CPropsDatabaseDlg::WriteKeywords() {
  if (!keywordsDirty_) return;
  keywordsDirty_ = 0;
  const std::string text = keywords_->GetPlainText();
  CDirRefTable items;
  Host().CopyItems(items);
  if (items.empty()) return;
  CMetadataManager* manager = MetadataManagerOf(Hub());
  std::vector<AssignedKeyword> assigned;
  bool added = false;
  for (const std::string& keyword : SplitKeywords(text, keywordList_)) {
    const auto known = std::find_if(keywordList_.begin(), keywordList_.end(),
                                    [&](const catalog::CDBLookupListItemRec& entry) {
                                      return KeywordEntryText(entry) == keyword;
                                    });
    std::int64_t id = 0;
    int partial = 0;
    if (known == keywordList_.end()) {
      // A keyword the catalog lacks joins its list first.
      if (!manager || !manager->AddKeyword(keyword, &id) || id == 0) continue;
      added = true;
    } else {
      id = known->id;
      // Records that only some of the items had this keyword when it was loaded, so that
      // ApplyKeywords can tell it from one typed for all of them. A keyword new to the catalog is
      // never partial.
      partial = std::find(partialKeywords_.begin(), partialKeywords_.end(), keyword) !=
                        partialKeywords_.end()
                    ? 1
                    : 0;
    }
    // The same keyword typed twice has the same id and is assigned once.
    if (std::any_of(assigned.begin(), assigned.end(),
                    [id](const AssignedKeyword& a) { return a.id == id; }))
      continue;
    assigned.push_back({id, 0, partial});
  }
  // Reloaded only after the loop, since the loop walks and searches keywordList_; it must come
  // before ApplyKeywords, which needs the new entries in the list.
  if (added) ReloadKeywordList();
  ApplyKeywords(hasPartialKeywords_, items, assigned, keywordList_, Hub());
  Host().NotifyAttributesChanged(0);
}

// Writes whatever has been typed but not yet left, for callers that are about to change the
// selection or close the page. Fields without edits are skipped by their own flags.
void CPropsDatabaseDlg::CommitPendingEdits() {
  // The date is written as it changes: nothing of it waits.
  WriteTextField(kCaption);
  WriteTextField(kAuthor);
  WriteTextField(kNotes);
  WriteKeywords();
}

void CPropsDatabaseDlg::OnKeywordPicker() {
  CDirRefTable items;
  Host().CopyItems(items);
  CKeywordPickerDialog picker(Hub(), items, kKeywordsCode, kCatalogGroup, this);
  const int result = picker.DoModal();
  const int changed = picker.GetMasterListChanged();
  // The dialog can change the master list and still be cancelled, so the list is reloaded whatever
  // the result. The rest follows only on OK.
  if (changed) ReloadKeywordList();
  if (result != ui::IDOK) return;
  if (changed) Host().ReloadScopeKeywords();
  RebuildKeywordField();
  Host().NotifyItemsChanged();
}

// Shows the keywords the items have now, read from the items themselves instead of through the
// worker. Text typed but not written is discarded.
void CPropsDatabaseDlg::RebuildKeywordField() {
  keywordsDirty_ = 0;
  CDirRefTable items;
  Host().CopyItems(items);
  std::vector<RichSegment> entries;
  // For a single item the keywords keep the item's own order and none is partial.
  if (items.size() == 1 && items.front()) {
    MetadataValue value;
    LookupListValue list;
    if (items.front()->GetFieldValue(kCatalogGroup, kKeywordsCode, value, kLoadWhenNeeded) &&
        value.GetList(list))
      for (const catalog::CDBLookupListItemRec& keyword : list)
        entries.push_back({KeywordEntryText(keyword), false});
  } else {
    // Keywords are counted over all items and come out sorted by text. Of 3 items, a keyword found
    // in 3 is shown as common and one found in 2 as partial; an item without keywords still counts
    // in the 3.
    std::map<std::string, int> counts;
    for (const DirEntryRefCountPtr& item : items) {
      MetadataValue value;
      LookupListValue list;
      if (!item || !item->GetFieldValue(kCatalogGroup, kKeywordsCode, value, kLoadWhenNeeded) ||
          !value.GetList(list))
        continue;
      for (const catalog::CDBLookupListItemRec& keyword : list) ++counts[KeywordEntryText(keyword)];
    }
    for (const auto& [text, count] : counts) entries.push_back({text, count != int(items.size())});
  }
  keywords_->SetRichText(MakeSegmentRtf(JoinEntries(entries)));
}
