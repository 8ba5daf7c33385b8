#include "ui/property_sheet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>

#include "resources/strings.h"
#include "ui/cmd_ui.h"
#include "ui/string_ids.h"

namespace ui {
namespace {

DialogTemplate AsChild(DialogTemplate t) {
  t.child = true;
  t.buttons.clear();
  return t;
}

QString Text(UINT id) {
  return QString::fromStdString(resources::LoadString(id));
}

}  // namespace

// ---------------------------------------------------------------- PropertyPage

PropertyPage::PropertyPage(DialogTemplate t, const std::string& caption)
    : Dialog(AsChild(std::move(t))), caption_(caption.empty() ? GetTemplate().caption : caption) {}

PropertyPage::PropertyPage(DialogTemplate t, UINT captionId)
    : PropertyPage(std::move(t), resources::LoadString(captionId)) {}

PropertyPage::~PropertyPage() {
  if (sheet_) sheet_->Forget(this);
}

bool PropertyPage::OnSetActive() {
  if (!firstActive_) UpdateData(false);
  firstActive_ = false;
  return true;
}

bool PropertyPage::OnKillActive() {
  return UpdateData(true);
}

void PropertyPage::SetModified(bool changed) {
  modified_ = changed;
  if (sheet_ && changed) sheet_->EnableButton(ID_APPLY_NOW, true);
}

void PropertyPage::accept() {
  if (!sheet_) return;
  if (sheet_->IsWizard()) {
    const DWORD b = sheet_->GetWizardButtons();
    sheet_->PressButton((b & PSWIZB_FINISH) ? PSBTN_FINISH : (b & PSWIZB_NEXT) ? PSBTN_NEXT : -1);
  } else {
    sheet_->PressButton(PSBTN_OK);
  }
}

void PropertyPage::reject() {
  if (sheet_) sheet_->PressButton(PSBTN_CANCEL);
}

// ---------------------------------------------------------------- PropertySheet

PropertySheet::PropertySheet(const std::string& caption, QWidget* parent, int startPage)
    : QDialog(parent), Window(this), startPage_(startPage) {
  setWindowTitle(QString::fromStdString(caption));
}

PropertySheet::PropertySheet(UINT captionId, QWidget* parent, int startPage)
    : PropertySheet(resources::LoadString(captionId), parent, startPage) {}

PropertySheet::~PropertySheet() {
  // The sheet does not own its pages: give them back before Qt deletes its children.
  for (PropertyPage* p : pages_) {
    p->sheet_ = nullptr;
    p->setParent(nullptr);
  }
}

void PropertySheet::Forget(PropertyPage* page) {
  const int index = GetPageIndex(page);
  if (index < 0) return;
  pages_.erase(pages_.begin() + index);
  if (index == active_)
    active_ = -1;
  else if (index < active_)
    --active_;
}

const MessageMap& PropertySheet::BaseMap() {
  static const auto map = MessageMap::For<PropertySheet>(Window::BaseMap())
                              .Message(PSM_SETWIZBUTTONS, &PropertySheet::OnSetWizButtonsMsg)
                              .Message(PSM_PRESSBUTTON, &PropertySheet::OnPressButtonMsg)
                              .Message(PSM_SETCURSEL, &PropertySheet::OnSetCurSelMsg)
                              .Message(PSM_CANCELTOCLOSE, &PropertySheet::OnCancelToCloseMsg);
  return map;
}

void PropertySheet::Build() {
  if (built_) return;
  built_ = true;
  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(0, 0, 0, 8);
  main->setSpacing(0);

  header_ = new QFrame(this);
  header_->setAutoFillBackground(true);
  QPalette pal = header_->palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Base));
  header_->setPalette(pal);
  auto* headerRow = new QHBoxLayout(header_);
  auto* headerText = new QVBoxLayout;
  headerTitle_ = new QLabel(header_);
  QFont bold = headerTitle_->font();
  bold.setBold(true);
  headerTitle_->setFont(bold);
  headerSubTitle_ = new QLabel(header_);
  headerSubTitle_->setIndent(16);
  headerSubTitle_->setWordWrap(true);
  headerText->addWidget(headerTitle_);
  headerText->addWidget(headerSubTitle_);
  headerRow->addLayout(headerText, 1);
  headerImage_ = new QLabel(header_);
  headerImage_->setPixmap(headerBitmap_);
  headerRow->addWidget(headerImage_);
  main->addWidget(header_);

  tabs_ = new QTabBar(this);
  tabs_->setExpanding(false);
  main->addWidget(tabs_);

  auto* body = new QHBoxLayout;
  watermarkLabel_ = new QLabel(this);
  watermarkLabel_->setPixmap(watermark_);
  watermarkLabel_->setAlignment(Qt::AlignTop);
  body->addWidget(watermarkLabel_);
  stack_ = new QStackedWidget(this);
  body->addWidget(stack_, 1);
  main->addLayout(body, 1);

  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  main->addWidget(line);

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(8, 8, 8, 0);
  auto make = [&](UINT textId, UINT id) {
    auto* b = new QPushButton(Text(textId), this);
    b->setAutoDefault(false);
    SetControlId(b, id);
    return b;
  };
  help_ = make(kIdsHelp, IDHELP);
  back_ = make(kIdsBack, ID_WIZBACK);
  next_ = make(kIdsNext, ID_WIZNEXT);
  finish_ = make(kIdsFinish, ID_WIZFINISH);
  ok_ = make(kIdsOk, IDOK);
  cancel_ = make(kIdsCancel, IDCANCEL);
  apply_ = make(kIdsApply, ID_APPLY_NOW);
  if (wizard_) {
    buttons->addWidget(help_);
    buttons->addStretch(1);
    for (auto* b : {back_, next_, finish_, cancel_}) buttons->addWidget(b);
  } else {
    buttons->addStretch(1);
    for (auto* b : {ok_, cancel_, apply_, help_}) buttons->addWidget(b);
  }
  main->addLayout(buttons);
  connect(back_, &QPushButton::clicked, this, [this] { OnBack(); });
  connect(next_, &QPushButton::clicked, this, [this] { OnNext(); });
  connect(finish_, &QPushButton::clicked, this, [this] { OnFinish(); });
  connect(ok_, &QPushButton::clicked, this, [this] { OnOKPressed(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { OnCancelPressed(); });
  connect(apply_, &QPushButton::clicked, this, [this] { OnApplyNow(); });
  connect(help_, &QPushButton::clicked, this, [this] { OnHelp(); });
  connect(tabs_, &QTabBar::tabBarClicked, this, [this](int index) {
    // The bar moves on its own; keep it on the active page unless the pages agree.
    if (index >= 0 && index != active_ && !SetActivePage(index)) tabs_->setCurrentIndex(active_);
  });
  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
    if (index != active_ && active_ >= 0) tabs_->setCurrentIndex(active_);
  });

  for (PropertyPage* p : pages_) {
    stack_->addWidget(p);
    if (!wizard_) tabs_->addTab(QString::fromStdString(p->caption_));
  }
  apply_->setEnabled(false);
  RefreshChrome();
}

void PropertySheet::AddPage(PropertyPage* page) {
  InsertPage(GetPageCount(), page);
}

void PropertySheet::InsertPage(int index, PropertyPage* page) {
  index = std::clamp(index, 0, GetPageCount());
  page->sheet_ = this;
  pages_.insert(pages_.begin() + index, page);
  if (index <= active_ && active_ >= 0) ++active_;
  if (built_) {
    stack_->insertWidget(index, page);
    if (!wizard_) tabs_->insertTab(index, QString::fromStdString(page->caption_));
    RefreshChrome();
  } else {
    page->setParent(this, Qt::Widget);
    page->hide();
  }
}

void PropertySheet::RemovePage(PropertyPage* page) {
  RemovePage(GetPageIndex(page));
}

void PropertySheet::RemovePage(int index) {
  if (index < 0 || index >= GetPageCount()) return;
  PropertyPage* page = pages_[size_t(index)];
  pages_.erase(pages_.begin() + index);
  if (built_) {
    stack_->removeWidget(page);
    if (!wizard_) tabs_->removeTab(index);
  }
  page->setParent(nullptr);
  page->sheet_ = nullptr;
  if (index == active_) {
    active_ = -1;
    if (!pages_.empty()) Activate(std::min(index, GetPageCount() - 1), +1);
  } else if (index < active_) {
    --active_;
  }
  if (built_) RefreshChrome();
}

PropertyPage* PropertySheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? pages_[size_t(index)] : nullptr;
}

int PropertySheet::GetPageIndex(const PropertyPage* page) const {
  for (size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i] == page) return int(i);
  return -1;
}

bool PropertySheet::EnsurePage(PropertyPage* page) {
  if (!page->IsCreated()) page->Create();
  return true;
}

bool PropertySheet::SetActivePage(int index) {
  if (index < 0 || index >= GetPageCount()) return false;
  Build();
  if (index == active_) return true;
  if (PropertyPage* old = GetActivePage(); old && old->IsCreated() && !old->OnKillActive())
    return false;
  PropertyPage* page = pages_[size_t(index)];
  EnsurePage(page);
  if (!page->OnSetActive()) {
    if (active_ >= 0) GetActivePage()->OnSetActive();  // the old page stays
    return false;
  }
  active_ = index;
  RefreshChrome();
  return true;
}

void PropertySheet::Activate(int index, int direction) {
  for (int i = index; i >= 0 && i < GetPageCount(); i += direction) {
    PropertyPage* page = pages_[size_t(i)];
    EnsurePage(page);
    if (page->OnSetActive()) {
      active_ = i;
      RefreshChrome();
      return;
    }
  }
  // Nobody would take it: the page that was active stays.
  if (PropertyPage* old = GetActivePage()) old->OnSetActive();
  RefreshChrome();
}

void PropertySheet::RefreshChrome() {
  if (!built_) return;
  PropertyPage* page = GetActivePage();
  if (page) stack_->setCurrentWidget(page);
  if (!wizard_ && active_ >= 0) tabs_->setCurrentIndex(active_);
  tabs_->setVisible(!wizard_);
  const bool headerShown = wizard_ && page && !page->hideHeader_;
  header_->setVisible(headerShown);
  if (page) {
    headerTitle_->setText(QString::fromStdString(page->headerTitle_));
    headerSubTitle_->setText(QString::fromStdString(page->headerSubTitle_));
    headerSubTitle_->setVisible(!page->headerSubTitle_.empty());
  }
  watermarkLabel_->setVisible(wizard_ && page && page->hideHeader_ && !watermark_.isNull());
  for (auto* b : {back_, next_, finish_}) b->setVisible(wizard_);
  for (auto* b : {ok_, apply_}) b->setVisible(!wizard_);
  help_->setVisible(hasHelp_);
  if (wizard_) ApplyWizardButtons();
  for (auto [id, hidden] : hiddenByCode_)
    if (QPushButton* b = GetButton(id); b && hidden) b->hide();
  if (isVisible()) GrowToContents();
}

void PropertySheet::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  GrowToContents();
}

bool PropertySheet::event(QEvent* e) {
  const bool handled = QDialog::event(e);
  // A page that grows while shown (a picture loaded, a window it hosts) grows the sheet.
  if (e->type() == QEvent::LayoutRequest && isVisible()) GrowToContents();
  return handled;
}

void PropertySheet::GrowToContents() {
  QLayout* main = layout();
  if (!main) return;
  main->activate();
  QSize need = main->totalMinimumSize();
  if (main->hasHeightForWidth())
    need.setHeight(
        std::max(need.height(), main->totalHeightForWidth(std::max(width(), need.width()))));
  if (width() < need.width() || height() < need.height()) resize(size().expandedTo(need));
}

void PropertySheet::SetWizardMode() {
  wizard_ = true;
}
void PropertySheet::SetHasHelp(bool on) {
  hasHelp_ = on;
  if (built_) help_->setVisible(on);
}

void PropertySheet::SetHeaderBitmap(const QPixmap& pixmap) {
  headerBitmap_ = pixmap;
  if (headerImage_) headerImage_->setPixmap(pixmap);
}

void PropertySheet::SetWatermark(const QPixmap& pixmap) {
  watermark_ = pixmap;
  if (watermarkLabel_) watermarkLabel_->setPixmap(pixmap);
  RefreshChrome();
}

bool PropertySheet::IsWatermarkShown() const {
  return watermarkLabel_ && !watermarkLabel_->isHidden();
}
bool PropertySheet::IsHeaderShown() const {
  return header_ && !header_->isHidden();
}

void PropertySheet::SetWizardButtons(DWORD flags) {
  wizardButtons_ = flags;
  finishTextMode_ = false;
  if (built_) RefreshChrome();
}

void PropertySheet::ApplyWizardButtons() {
  const DWORD f = wizardButtons_;
  if (finishTextMode_) {
    back_->hide();
    next_->hide();
    finish_->show();
    finish_->setEnabled(true);
    return;
  }
  back_->setEnabled(f & PSWIZB_BACK);
  const bool finishShown = f & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH);
  next_->setVisible(!finishShown);
  next_->setEnabled(f & PSWIZB_NEXT);
  finish_->setVisible(finishShown);
  finish_->setEnabled(f & PSWIZB_FINISH);
  (finishShown ? finish_ : next_)->setDefault(true);
}

void PropertySheet::SetFinishText(const std::string& text) {
  Build();
  finish_->setText(QString::fromStdString(text));
  finishTextMode_ = true;
  RefreshChrome();
}

void PropertySheet::CancelToClose() {
  Build();
  cancel_->setText(Text(kIdsClose));
}

void PropertySheet::SetButtonText(UINT id, const std::string& text) {
  Build();
  if (QPushButton* b = GetButton(id)) b->setText(QString::fromStdString(text));
}

void PropertySheet::ShowButton(UINT id, bool show) {
  Build();
  std::erase_if(hiddenByCode_, [id](const auto& e) { return e.first == id; });
  if (!show) hiddenByCode_.emplace_back(id, true);
  if (QPushButton* b = GetButton(id)) b->setVisible(show);
}

void PropertySheet::EnableButton(UINT id, bool enable) {
  Build();
  if (QPushButton* b = GetButton(id)) b->setEnabled(enable);
}

QPushButton* PropertySheet::GetButton(UINT id) const {
  switch (id) {
    case ID_WIZBACK:
      return back_;
    case ID_WIZNEXT:
      return next_;
    case ID_WIZFINISH:
      return finish_;
    case UINT(IDOK):
      return ok_;
    case UINT(IDCANCEL):
      return cancel_;
    case ID_APPLY_NOW:
      return apply_;
    case UINT(IDHELP):
      return help_;
    default:
      return nullptr;
  }
}

void PropertySheet::PressButton(int psbtn) {
  switch (psbtn) {
    case PSBTN_BACK:
      if (back_ && back_->isEnabled()) OnBack();
      break;
    case PSBTN_NEXT:
      if (next_ && next_->isEnabled()) OnNext();
      break;
    case PSBTN_FINISH:
      if (finish_ && finish_->isEnabled()) OnFinish();
      break;
    case PSBTN_OK:
      OnOKPressed();
      break;
    case PSBTN_APPLYNOW:
      OnApplyNow();
      break;
    case PSBTN_CANCEL:
      OnCancelPressed();
      break;
    case PSBTN_HELP:
      OnHelp();
      break;
    default:
      break;
  }
}

void PropertySheet::OnBack() {
  PropertyPage* page = GetActivePage();
  if (!page) return;
  const LRESULT r = page->OnWizardBack();
  if (r == -1) return;
  int target = active_ - 1;
  if (r != 0) {
    target = -1;
    for (int i = 0; i < GetPageCount(); ++i)
      if (pages_[size_t(i)]->GetTemplate().id == UINT(r)) target = i;
  }
  if (target < 0 || !page->OnKillActive()) return;
  Activate(target, -1);
}

void PropertySheet::OnNext() {
  PropertyPage* page = GetActivePage();
  if (!page) return;
  const LRESULT r = page->OnWizardNext();
  if (r == -1) return;
  int target = active_ + 1;
  if (r != 0) {
    target = -1;
    for (int i = 0; i < GetPageCount(); ++i)
      if (pages_[size_t(i)]->GetTemplate().id == UINT(r)) target = i;
  }
  if (target < 0 || target >= GetPageCount() || !page->OnKillActive()) return;
  Activate(target, target >= active_ ? +1 : -1);
}

void PropertySheet::OnFinish() {
  PropertyPage* page = GetActivePage();
  if (page && !page->OnWizardFinish()) return;
  EndDialog(int(ID_WIZFINISH));
}

void PropertySheet::OnCancelPressed() {
  PropertyPage* page = GetActivePage();
  if (page && !page->OnQueryCancel()) return;
  for (PropertyPage* p : pages_)
    if (p->IsCreated()) p->OnCancel();
  EndDialog(IDCANCEL);
}

void PropertySheet::OnOKPressed() {
  PropertyPage* page = GetActivePage();
  if (page && !page->OnKillActive()) return;
  for (PropertyPage* p : pages_)
    if (p->IsCreated() && !p->OnApply()) return;
  for (PropertyPage* p : pages_)
    if (p->IsCreated()) p->OnOK();
  EndDialog(IDOK);
}

void PropertySheet::OnApplyNow() {
  PropertyPage* page = GetActivePage();
  if (page && !page->OnKillActive()) return;
  for (PropertyPage* p : pages_) {
    if (p->IsCreated() && p->modified_) {
      if (!p->OnApply()) return;
      p->modified_ = false;
    }
  }
  if (apply_) apply_->setEnabled(false);
}

void PropertySheet::OnHelp() {
  if (PropertyPage* page = GetActivePage()) ExecuteCommand(page, ID_HELP);
}

void PropertySheet::reject() {
  OnCancelPressed();
}

int PropertySheet::DoModal() {
  modal_ = true;
  result_ = 0;
  Build();
  if (active_ < 0 && !pages_.empty()) Activate(std::clamp(startPage_, 0, GetPageCount() - 1), +1);
  if (result_ == 0) exec();
  modal_ = false;
  return result_;
}

bool PropertySheet::Create(QWidget* parent) {
  if (parent) setParent(parent, windowFlags());
  modal_ = false;
  result_ = 0;
  Build();
  if (active_ < 0 && !pages_.empty()) Activate(std::clamp(startPage_, 0, GetPageCount() - 1), +1);
  show();
  return true;
}

void PropertySheet::EndDialog(int result) {
  result_ = result;
  if (modal_ && isVisible())
    done(result);
  else
    hide();
}

LRESULT PropertySheet::OnSetWizButtonsMsg(WPARAM, LPARAM flags) {
  SetWizardButtons(DWORD(flags));
  return 0;
}

LRESULT PropertySheet::OnPressButtonMsg(WPARAM button, LPARAM) {
  PressButton(int(button));
  return 0;
}

LRESULT PropertySheet::OnSetCurSelMsg(WPARAM index, LPARAM) {
  return SetActivePage(int(index)) ? 1 : 0;
}

LRESULT PropertySheet::OnCancelToCloseMsg(WPARAM, LPARAM) {
  CancelToClose();
  return 0;
}

}  // namespace ui
