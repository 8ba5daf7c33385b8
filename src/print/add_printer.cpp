/*
 * Looks the printer settings program up on the search path at each call and runs it while the
 * interface stays responsive.
 */
#include "print/add_printer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

namespace print {

std::string& AddPrinterProgram() {
  static std::string program = "system-config-printer";
  return program;
}

namespace {

QString InstalledProgram() {
  return QStandardPaths::findExecutable(QString::fromStdString(AddPrinterProgram()));
}

}  // namespace

bool AddPrinterInstalled() {
  return !InstalledProgram().isEmpty();
}

bool RunAddPrinter() {
  const QString program = InstalledProgram();
  if (program.isEmpty()) return false;
  QProcess process;
  process.setProgram(program);
  process.setArguments({});
  process.start();
  if (!process.waitForStarted()) return false;
  while (!process.waitForFinished(100)) {
    // waitForFinished also returns false for a process that has already ended, for instance during
    // processEvents, so the state decides when to leave.
    if (process.state() == QProcess::NotRunning) break;
    QCoreApplication::processEvents();
  }
  return true;
}

}  // namespace print
