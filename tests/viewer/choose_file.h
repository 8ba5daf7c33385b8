#pragma once
// Answering a file dialog in a test as a user answers it.

#include <gtest/gtest.h>

#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QString>
#include <filesystem>

namespace viewer_test {

// Chooses `path` in the Save-As dialog and accepts it.
inline void ChooseFile(QWidget* dialog, const std::filesystem::path& path) {
  auto* files = qobject_cast<QFileDialog*>(dialog);
  ASSERT_TRUE(files) << dialog->metaObject()->className();
  // The name is typed as a user types it, as well as selected: the dialog's own selectFile
  // leaves the name line alone while that line has the focus, which it takes or not by when
  // the window came up.
  auto* name = files->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(name, nullptr);
  name->setText(QString::fromStdString(path.string()));
  files->selectFile(QString::fromStdString(path.string()));
  static_cast<QDialog*>(files)->accept();
}

}  // namespace viewer_test
