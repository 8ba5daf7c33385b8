/*
 * Reads HTML pages and custom resources from Qt's built-in resource files by composing a path and
 * returning the raw bytes.
 */
#include "resources/html_pages.h"

#include <QFile>

namespace resources {

namespace {

std::string ReadResource(const QString& path) {
  QFile file(path);
  // A missing resource gives an empty string, so callers cannot tell it from an empty file.
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  return std::string(bytes.constData(), size_t(bytes.size()));
}

}  // namespace

std::string LoadHtmlPage(UINT id) {
  return ReadResource(QStringLiteral(":/html/%1.html").arg(id));
}

std::string LoadCustomResource(const std::string& type, const std::string& name) {
  // Custom resources are stored under their upper-case names.
  return ReadResource(QStringLiteral(":/custom/%1/%2")
                          .arg(QString::fromStdString(type))
                          .arg(QString::fromStdString(name).toUpper()));
}

}  // namespace resources
