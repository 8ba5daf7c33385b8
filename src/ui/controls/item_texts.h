#pragma once
// How the list-like controls (combo box, list box) place and find items by their texts, both
// without case, over a control's item count and a reader of the text of item i.
#include <QString>

namespace ui {

// Where `text` goes in a sorted list: after every item not greater than it.
template <class TextAt>
int SortedPosition(int count, const QString& text, TextAt textAt) {
  int at = 0;
  while (at < count && QString::compare(textAt(at), text, Qt::CaseInsensitive) <= 0) ++at;
  return at;
}

// The first item after `start` (-1: from the top), going round past the end, whose text is
// `text` (`exact`) or starts with it; -1 when there is none.
template <class TextAt>
int FindItemText(int count, int start, const QString& text, bool exact, TextAt textAt) {
  if (start < 0) start = -1;
  for (int k = 1; k <= count; ++k) {
    const int i = (start + k) % count;
    const QString item = textAt(i);
    if (exact ? QString::compare(item, text, Qt::CaseInsensitive) == 0
              : item.startsWith(text, Qt::CaseInsensitive))
      return i;
  }
  return -1;
}

}  // namespace ui
