/*
 * Turns a Windows-style type value into a QMessageBox and the pressed button back into an id. The
 * type is split by masks into button set, icon and default button. The overloads by string id and
 * by window handle end in the text overload, which asks the installed hook first and builds a box
 * only when there is none.
 */
#include "ui/message_box.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

#include "resources/strings.h"
#include "ui/string_ids.h"
#include "ui/window.h"

namespace ui {
namespace {

MessageBoxHook& MessageBoxHookSlot() {
  static MessageBoxHook hook;
  return hook;
}

UINT ButtonTextId(int id) {
  switch (id) {
    case IDOK:
      return kIdsOk;
    case IDCANCEL:
      return kIdsCancel;
    case IDYES:
      return kIdsYes;
    case IDNO:
      return kIdsNo;
    case IDABORT:
      return kIdsAbort;
    case IDRETRY:
      return kIdsRetry;
    case IDIGNORE:
      return kIdsIgnore;
    default:
      return kIdsOk;
  }
}

// Qt arranges custom buttons by role. The answer itself is found by comparing button pointers, so
// two buttons may share a role.
QMessageBox::ButtonRole Role(int id) {
  switch (id) {
    case IDOK:
    case IDYES:
    case IDRETRY:
      return QMessageBox::AcceptRole;
    case IDNO:
      return QMessageBox::NoRole;
    case IDCANCEL:
    case IDABORT:
      return QMessageBox::RejectRole;
    default:
      return QMessageBox::ActionRole;
  }
}

// Escape (and closing the box) gives Cancel where the set has it, OK for a lone OK, and
// nothing for Yes/No and Abort/Retry/Ignore, as those boxes cannot be dismissed.
int EscapeAnswer(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OK:
      return IDOK;
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
      return IDCANCEL;
    default:
      return 0;
  }
}

}  // namespace

// Only the low four bits count: 0x124 masks to 4 and gives Yes, No. Unknown sets fall back to a
// lone OK, so the result is never empty, which MessageBox relies on when it takes the first id.
std::vector<int> MessageBoxButtons(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
      return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
      return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
      return {IDYES, IDNO};
    case MB_RETRYCANCEL:
      return {IDRETRY, IDCANCEL};
    default:
      return {IDOK};
  }
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
  MessageBoxHook old = std::move(MessageBoxHookSlot());
  MessageBoxHookSlot() = std::move(hook);
  return old;
}

int MessageBox(QWidget* owner, const std::string& text, const std::string& caption, UINT type) {
  // The caption is resolved before the hook is asked, so a hook sees the title a real box would
  // show. Its answer is returned unchecked.
  MessageBoxRequest request{owner, text,
                            caption.empty() ? resources::LoadString(kIdsAppTitle) : caption, type};
  if (MessageBoxHookSlot()) return MessageBoxHookSlot()(request);

  QMessageBox box(owner);
  box.setWindowTitle(QString::fromStdString(request.caption));
  box.setText(QString::fromStdString(text));
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
      box.setIcon(QMessageBox::Critical);
      break;
    case MB_ICONQUESTION:
      box.setIcon(QMessageBox::Question);
      break;
    case MB_ICONEXCLAMATION:
      box.setIcon(QMessageBox::Warning);
      break;
    case MB_ICONASTERISK:
      box.setIcon(QMessageBox::Information);
      break;
    default:
      break;
  }
  const std::vector<int> ids = MessageBoxButtons(type);
  std::vector<std::pair<QAbstractButton*, int>> buttons;
  for (int id : ids) {
    QPushButton* b =
        box.addButton(QString::fromStdString(resources::LoadString(ButtonTextId(id))), Role(id));
    buttons.emplace_back(b, id);
  }
  // The default is an index into `buttons`, which has the order of `ids`: 0x124 gives 1, so No in
  // a Yes/No box. An index past the set, such as 2 with two buttons, sets no default.
  const size_t def = (type & MB_DEFMASK) >> 8;
  if (def < buttons.size()) box.setDefaultButton(static_cast<QPushButton*>(buttons[def].first));
  const int escape = EscapeAnswer(type);
  for (auto& [b, id] : buttons)
    if (id == escape) box.setEscapeButton(b);
  box.exec();
  for (auto& [b, id] : buttons)
    if (box.clickedButton() == b) return id;
  // Reached when the clicked button is none of those added: the set's escape answer is given, or
  // its first id where it has none.
  return escape ? escape : ids.front();
}

int MessageBoxByHandle(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  Window* window = owner ? Window::FromHandle(owner) : nullptr;
  return MessageBox(window ? window->GetWidget() : static_cast<QWidget*>(nullptr), text, caption,
                    type);
}

// Caption id 0 passes an empty string, which the text overload replaces with the program's title.
int MessageBox(QWidget* owner, UINT textId, UINT captionId, UINT type) {
  return MessageBox(owner, resources::LoadString(textId),
                    captionId ? resources::LoadString(captionId) : std::string(), type);
}

}  // namespace ui
