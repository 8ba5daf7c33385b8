#include "platform/markup.h"

namespace platform {
namespace {

std::string Escape(std::string_view text, bool quotes) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        if (quotes) {
          out += "&quot;";
          break;
        }
        [[fallthrough]];
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

std::string EscapeMarkup(std::string_view text) {
  return Escape(text, true);
}

std::string EscapeMarkupText(std::string_view text) {
  return Escape(text, false);
}

std::string ResolveMarkupText(std::string_view text) {
  static constexpr struct {
    std::string_view entity;
    char c;
  } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}};
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    bool resolved = false;
    if (text[i] == '&') {
      for (const auto& e : kEntities) {
        if (text.substr(i, e.entity.size()) == e.entity) {
          out += e.c;
          i += e.entity.size();
          resolved = true;
          break;
        }
      }
    }
    if (!resolved) out += text[i++];
  }
  return out;
}

}  // namespace platform
