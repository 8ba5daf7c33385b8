/*
 * Maps bar numbers to their flags, keeps the comparator's window rectangle and converts gamma
 * between a number and its stored text. Loading and saving gamma both go through FormatGamma, so
 * the remembered and the saved text have the same form.
 */
#include "app/settings/viewer_options.h"

#include <charconv>
#include <cmath>

namespace app {
// ---- viewer

int CViewerOptions::IsBarShown(int bar) const {
  switch (bar) {
    case 0:
      return showMenu;
    case 1:
      return showToolbar;
    case 2:
      return showStatusbar;
    case 3:
      return showPageView;
    default:
      return 0;
  }
}

void CViewerOptions::SetBarShown(int bar, int on) {
  // The order must match the cases of IsBarShown; other numbers are ignored here and read as 0
  // there.
  int* const bars[] = {&showMenu, &showToolbar, &showStatusbar, &showPageView};
  if (bar >= 0 && bar < 4) *bars[bar] = on;
}

// ---- comparator

void CCompareOptions::SetWindowRect(int left, int top, int right, int bottom) {
  windowLeft = left;
  windowTop = top;
  windowRight = right;
  windowBottom = bottom;
}

void CCompareOptions::GetWindowRect(RECT* out) const {
  out->left = windowLeft;
  out->top = windowTop;
  out->right = windowRight;
  out->bottom = windowBottom;
}

// ---- display

std::string CDisplayOptions::FormatGamma(double value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
  // to_chars writes no terminating null, so the length comes from result.ptr; 2.2 gives
  // "2.200000".
  return std::string(text, result.ptr);
}

double CDisplayOptions::ParseGamma(const std::string& text) {
  const char* begin = text.c_str();
  while (*begin == ' ' || *begin == '\t') ++begin;
  // from_chars accepts neither leading blanks nor a plus sign, so both are skipped first.
  if (*begin == '+') ++begin;
  double value = 0.0;
  const auto result = std::from_chars(begin, text.c_str() + text.size(), value);
  // "inf" parses without an error, hence the finite test. Text after the number is ignored.
  if (result.ec != std::errc() || !std::isfinite(value) || value <= 0.0) return 1.0;
  return value;
}

void CDisplayOptions::LoadGamma(const foundation::RegKey& key, const char* name) {
  DWORD size = 0;
  const auto data = key.GetString(name, &size);
  if (!data) {
    gamma = 1.0;
  } else {
    const auto* chars = reinterpret_cast<const char*>(data.get());
    // strnlen stops at the data's size, so a value stored without a terminating null is not read
    // past its end.
    gamma = ParseGamma(std::string(chars, strnlen(chars, size)));
  }
  const std::string stored = FormatGamma(gamma);
  Remember(name, REG_SZ, stored.c_str(), static_cast<DWORD>(stored.size() + 1));
}

void CDisplayOptions::SaveGamma(foundation::RegKey& key, const char* name) {
  SaveString(key, name, FormatGamma(gamma));
}

}  // namespace app
