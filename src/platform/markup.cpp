/*
 * Replaces markup characters by entities and turns the three basic entities back. The three
 * escaping functions share one loop and differ only in which quotes they replace.
 * ResolveMarkupText undoes only the variant that leaves quotes alone, as it does not know "&quot;"
 * or "&apos;".
 */
#include "platform/markup.h"

namespace platform {
namespace {

// Which quotes become entities besides '<', '>' and '&'.
enum class Quotes { kNone, kDouble, kBoth };

std::string Escape(std::string_view text, Quotes quotes) {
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
      // Input that already holds an entity is escaped again: "&lt;" becomes "&amp;lt;". Escape a
      // text once only.
      case '&':
        out += "&amp;";
        break;
      case '"':
        if (quotes != Quotes::kNone) {
          out += "&quot;";
          break;
        }
        out += c;
        break;
      case '\'':
        if (quotes == Quotes::kBoth) {
          out += "&apos;";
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
  return Escape(text, Quotes::kDouble);
}

std::string EscapeMarkupValue(std::string_view text) {
  return Escape(text, Quotes::kBoth);
}

std::string EscapeMarkupText(std::string_view text) {
  return Escape(text, Quotes::kNone);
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
        // substr stops at the end of the text, so a cut-off "&am" simply does not match.
        if (text.substr(i, e.entity.size()) == e.entity) {
          out += e.c;
          // Skipping the whole entity keeps the character it produced from being read again as the
          // start of another.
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
