#include "app/archive_prompts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/picora_app.h"
#include "model/archive_folder.h"
#include "resources/strings.h"
#include "ui/message_box.h"
#include "ui/window.h"

namespace app {
namespace {

// The string ids of the retry question and of the program's title.
constexpr UINT kWrongPasswordText = 1253;
constexpr UINT kProgramTitle = 57344;

QWidget* OwnerWindow() {
  ui::Window* window = ui::Window::FindTopLevelWindow(kProgramWindowMarker);
  return window ? window->GetWidget() : nullptr;
}

// A password field under the name it is for; OK stays off while the field is empty.
bool AskPassword(const std::string& shown, std::string& password) {
  QDialog dialog(OwnerWindow());
  dialog.setWindowTitle(QString::fromStdString(resources::LoadString(kProgramTitle)));
  auto* layout = new QVBoxLayout(&dialog);
  auto* label = new QLabel(QString::fromStdString(shown), &dialog);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  auto* field = new QLineEdit(&dialog);
  field->setEchoMode(QLineEdit::Password);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ok->setEnabled(false);
  QObject::connect(field, &QLineEdit::textChanged,
                   [ok](const QString& text) { ok->setEnabled(!text.isEmpty()); });
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(label);
  layout->addWidget(field);
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted || field->text().isEmpty()) return false;
  password = field->text().toStdString();
  return true;
}

bool AskRetry() {
  return ui::MessageBox(OwnerWindow(), kWrongPasswordText, kProgramTitle,
                        ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES;
}

}  // namespace

void InstallArchivePrompts() {
  ArchivePromptSlot() = ArchivePrompts{&AskPassword, &AskRetry};
}

}  // namespace app
