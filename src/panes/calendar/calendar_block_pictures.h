#pragma once
// CalendarBlockPictures: the painted pictures of a calendar control's blocks, kept between
// repaints. Drawing a month's page blends a few dozen labels glyph by glyph, which costs far
// more than copying the finished picture; and most repaints (the window exposed again, the
// pointer over a title, one more day selected, a scroll by one block) change few blocks or
// none. Each picture is kept with the face it was drawn from, which holds everything the
// block shows: a picture is drawn again exactly when what it would show differs.
#include <QPainter>
#include <QPixmap>
#include <QSize>
#include <cstddef>
#include <map>

template <typename Face>
class CalendarBlockPictures {
 public:
  // The picture of block `id` showing `face`, `size` pixels at `ratio` device pixels each.
  // Unless the kept one was drawn from an equal face at that size, `draw(painter)` draws it
  // anew with the block's top left at (0, 0); it must paint every pixel of the block.
  template <typename Draw>
  const QPixmap& Get(int id, const Face& face, QSize size, qreal ratio, Draw&& draw) {
    Entry& entry = entries_[id];
    if (entry.drawn && entry.size == size && entry.ratio == ratio && entry.face == face)
      return entry.picture;
    if (entry.size != size || entry.ratio != ratio || entry.picture.isNull()) {
      entry.picture = QPixmap(size * ratio);
      entry.picture.setDevicePixelRatio(ratio);
      entry.size = size;
      entry.ratio = ratio;
    }
    entry.face = face;
    entry.drawn = true;
    QPainter painter(&entry.picture);
    draw(painter);
    return entry.picture;
  }
  // Drops the pictures of the blocks outside [first, last].
  void KeepOnly(int first, int last) {
    entries_.erase(entries_.begin(), entries_.lower_bound(first));
    entries_.erase(entries_.upper_bound(last), entries_.end());
  }
  void Clear() { entries_.clear(); }
  std::size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    Face face{};
    QSize size;
    qreal ratio = 0;
    bool drawn = false;
    QPixmap picture;
  };
  std::map<int, Entry> entries_;
};
