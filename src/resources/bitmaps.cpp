#include "resources/bitmaps.h"

#include <QFile>

namespace resources {

std::string LoadBitmapPng(UINT id) {
  QFile file(QStringLiteral(":/bitmaps/%1.png").arg(id));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  return std::string(bytes.constData(), size_t(bytes.size()));
}

std::string LoadIconPng(UINT id) {
  QFile file(QStringLiteral(":/icons/%1.png").arg(id));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  return std::string(bytes.constData(), size_t(bytes.size()));
}

}  // namespace resources
