/*
 * Screens typed numbers byte by byte, so a locale sign that isn't exactly one UTF-8 byte is
 * replaced by '.'.
 */
#include "print/number_text.h"

#include <QLocale>

namespace print {

char LocaleDecimalSeparator() {
  const QString sign = QLocale().decimalPoint();
  const QByteArray bytes = sign.toUtf8();
  return bytes.size() == 1 ? bytes[0] : '.';
}

bool HasInvalidNumberChars(const std::string& text, char decimal) {
  for (char c : text)
    if (!(c >= '0' && c <= '9') && c != decimal && c != '.') return true;
  return false;
}

}  // namespace print
