/*
 * Works out which item a viewer shows next and keeps the item list, the current index, two cached
 * neighbours and a shuffled order in step. NextIndex picks the target of a step and AheadIndex
 * predicts one; neither moves current, so storing the new index is left to the caller. RemoveAt,
 * Insert and SortKeepingPlaces change the list, then remap the indices held into it and drop the
 * random order, which the next random step through NextIndex builds again. The free functions at
 * the end turn viewer state into display text and test whether a page has finished loading.
 */
#include "viewer/viewer_navigation.h"

#include <algorithm>
#include <utility>

#include "foundation/util/format_helpers.h"
#include "frames/product_name.h"
#include "model/dir_ref_table.h"
#include "platform/datetime.h"
#include "platform/rand.h"
#include "plugins/image/image.h"
#include "resources/strings.h"

namespace viewer {

namespace {

// Ids of resource strings. Those passed to FormatResString must match its arguments: one number
// for kStringFrames, two each for kStringPageOf and kStringLoadedIn.
constexpr UINT kStringNoImages = 957;
constexpr UINT kStringFrames = 1088;
constexpr UINT kStringPageOf = 1089;
constexpr UINT kStringLoadedIn = 956;

}  // namespace

// Any mode other than 1 or 2 steps forward, so an unknown setting still gives a usable direction.
int SlideShowDirection(int sequenceMode) {
  switch (sequenceMode) {
    case 1:
      return kStepBackward;
    case 2:
      return kStepRandomForward;
    default:
      return kStepForward;
  }
}

int SlideShowBackDirection(int sequenceMode) {
  // Each direction and its reverse differ in the lowest bit.
  return SlideShowDirection(sequenceMode) ^ 1;
}

// Shuffles the indices 0 to count - 1 with current in front, and fills positions as the inverse of
// sequence. The same count, current and seed give the same order.
RandomOrder BuildRandomOrder(int count, int current, UINT seed) {
  RandomOrder order;
  if (count <= 0) return order;
  order.sequence.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) order.sequence[i] = i;
  platform::ClassicRand rand(seed);
  // With count 4 and current 2, the sequence starts as 2, 1, 0, 3 before the shuffle.
  std::swap(order.sequence[0], order.sequence[std::clamp(current, 0, count - 1)]);
  // Position 0 never moves, so a random slide show starts from the item on screen.
  for (int i = 1; i < count; ++i) {
    // This draw is thrown away; taking it out would change the order that a given seed produces.
    rand.Next();
    // Adding 1 after the remainder keeps j off slot 0. With count 1 the loop never runs, so there
    // is no division by zero.
    const int j = rand.Next() % (count - 1) + 1;
    std::swap(order.sequence[i], order.sequence[j]);
  }
  order.positions.resize(order.sequence.size());
  for (int position = 0; position < count; ++position)
    order.positions[order.sequence[position]] = position;
  return order;
}

ViewerItemState::ViewerItemState() : seedSource([] { return UINT(platform::GetTickCount()); }) {}

DirEntryRefCountPtr ViewerItemState::CurrentItem() const {
  if (current < 0 || current >= Count()) return {};
  return items[current];
}

void ViewerItemState::BuildRandomOrder() {
  // The viewer:: prefix is needed because this member hides the free function of the same name. An
  // empty seedSource falls back to the fixed seed 1.
  random = viewer::BuildRandomOrder(Count(), current, seedSource ? seedSource() : 1);
}

// Predicts the neighbour for a direction without changing state; -1 means there is none to name.
// At an end without wrap it gives the item on the other side instead: with 5 items and current 4,
// forward gives 3, or 0 with wrap.
int ViewerItemState::AheadIndex(int direction, bool wrap) const {
  const int count = Count();
  const int last = count - 1;
  if (count < 2) return -1;
  switch (direction) {
    case kStepForward:
      return current < last ? current + 1 : wrap ? 0 : count - 2;
    case kStepBackward:
      return current > 0 ? current - 1 : wrap ? last : 1;
    case kStepRandomForward:
    case kStepRandomBackward: {
      // A const method cannot rebuild an order of the wrong length, so it reports no prediction.
      if (random.sequence.size() != static_cast<std::size_t>(count)) return -1;
      const int position = RandomPosition();
      if (position < 0) return -1;
      if (direction == kStepRandomForward)
        // At the end a wrapping step makes a new order first, which is not known yet.
        return random.sequence[position < last ? position + 1 : count - 2];
      if (position > 0) return random.sequence[position - 1];
      return random.sequence[wrap ? last : 1];
    }
    default:
      return -1;
  }
}

// Returns where current stands in the random order, or -1 when there is no order or current lies
// outside it.
int ViewerItemState::RandomPosition() const {
  if (!random.IsBuilt() || current < 0 || current >= static_cast<int>(random.positions.size()))
    return -1;
  return random.positions[current];
}

// Returns cur when no step is possible. Edit mode skips media items and ignores wrap; the random
// directions take no account of edit mode or isMedia. Not const, since a random step may build a
// new order.
int ViewerItemState::NextIndex(int direction, bool wrap, bool editMode,
                               const std::function<bool(int)>& isMedia) {
  const int count = Count();
  const int last = count - 1;
  const int cur = current;
  if (count <= 0) return cur;
  const auto media = [&](int i) { return isMedia && isMedia(i); };
  switch (direction) {
    case kStepForward:
      if (editMode) {
        for (int i = cur + 1; i <= last; ++i)
          if (!media(i)) return i;
        return cur;
      }
      if (cur + 1 > last) return wrap ? 0 : last;
      return cur + 1;
    case kStepBackward:
      if (editMode) {
        for (int i = cur - 1; i >= 0; --i)
          if (!media(i)) return i;
        return cur;
      }
      if (cur - 1 < 0) return wrap ? last : 0;
      return cur - 1;
    case kStepRandomForward:
    case kStepRandomBackward: {
      if (count <= 1) return cur;
      // An order made for a list of another length cannot be read: make it afresh.
      if (random.sequence.size() != static_cast<std::size_t>(count)) BuildRandomOrder();
      const int position = RandomPosition();
      if (position < 0) return cur;
      if (direction == kStepRandomForward) {
        if (position < last) return random.sequence[position + 1];
        if (!wrap) return cur;
        BuildRandomOrder();
        // The new order has the current item at position 0, so position 1 is the first different
        // one; count is at least 2 here.
        return random.sequence[1];
      }
      if (position > 0) return random.sequence[position - 1];
      return wrap ? random.sequence[last] : cur;
    }
    default:
      return cur;
  }
}

void ViewerItemState::RemoveAt(int index) {
  if (index < 0 || index >= Count()) return;
  items.erase(items.begin() + index);
  for (CachedImage* entry : {&ahead, &behind}) {
    if (entry->index == index)
      entry->Discard();
    else if (entry->index > index)
      --entry->index;
  }
  // Removing an earlier item shifts current down with its item. Removing the current one leaves
  // the index, so the following item takes its place, or the new last one after the clamp.
  if (index < current) --current;
  current = std::clamp(current, 0, std::max(0, Count() - 1));
  random.Discard();
}

// Puts entries before or after the current item, or at the end in other modes, dropping null ones.
// Returns the new index of the entry at focus, or 0 if that was null or out of range; current
// stays on its old item. Inserting X, Y after B in A, B, C gives A, B, X, Y, C, so old index 2
// becomes 4.
int ViewerItemState::Insert(int mode, const CDirRefTable& entries, int focus) {
  // Where each old index ends up, so that the cached entries stay on their items.
  const int oldCount = Count();
  std::vector<int> moved(static_cast<std::size_t>(oldCount), -1);
  CDirRefTable result;
  result.reserve(items.size() + entries.size());
  const auto keepOld = [&](int from, int to) {
    for (int i = from; i < to; ++i) {
      if (!items[i]) continue;
      moved[i] = static_cast<int>(result.size());
      result.push_back(items[i]);
    }
  };
  int split = oldCount;
  if (oldCount > 0 && mode == kOpenInsertBefore) split = std::clamp(current, 0, oldCount);
  if (oldCount > 0 && mode == kOpenInsertAfter) split = std::clamp(current + 1, 0, oldCount);
  keepOld(0, split);
  int shown = -1;
  for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
    if (!entries[i]) continue;
    if (i == focus) shown = static_cast<int>(result.size());
    result.push_back(entries[i]);
  }
  keepOld(split, oldCount);
  items = std::move(result);
  const auto follow = [&](int old) { return old >= 0 && old < oldCount ? moved[old] : -1; };
  const int newCurrent = follow(current);
  current = newCurrent >= 0 ? newCurrent : std::clamp(current, 0, std::max(0, Count() - 1));
  for (CachedImage* entry : {&ahead, &behind}) {
    if (entry->IsEmpty()) continue;
    const int to = follow(entry->index);
    if (to < 0)
      entry->Discard();
    else
      entry->index = to;
  }
  random.Discard();
  return shown < 0 ? 0 : shown;
}

void ViewerItemState::Clear() {
  ++generation;
  items.clear();
  random.Discard();
  // Each image is reset before it goes, so that a decoder it still holds is closed now.
  for (std::shared_ptr<plugins::Image>* image : {&ahead.image, &behind.image, &currentImage}) {
    // Reset acts on the shared object itself, so other holders see it too, while image->reset()
    // only gives up this reference.
    if (*image) (*image)->Reset(true);
    image->reset();
  }
  ahead.Discard();
  behind.Discard();
  current = 0;
  shownPages = 0;
  shownAnimated = false;
}

int ViewerItemState::IndexOf(const DirEntryRefCountPtr& item) const {
  if (!item) return -1;
  const auto at = std::find(items.begin(), items.end(), item);
  return at == items.end() ? -1 : static_cast<int>(at - items.begin());
}

// Remembers the items themselves before sorting, as their indices mean nothing afterwards, then
// looks each up again. A cached entry whose item is gone is discarded.
void ViewerItemState::SortKeepingPlaces(const std::function<void(CDirRefTable&)>& sort) {
  if (!sort) return;
  const DirEntryRefCountPtr shown = CurrentItem();
  const DirEntryRefCountPtr aheadItem =
      ahead.IsEmpty() ? nullptr : DirRefTableGetAt(items, ahead.index);
  const DirEntryRefCountPtr behindItem =
      behind.IsEmpty() ? nullptr : DirRefTableGetAt(items, behind.index);
  sort(items);
  if (const int at = IndexOf(shown); at >= 0) current = at;
  current = std::clamp(current, 0, std::max(0, Count() - 1));
  for (auto [entry, item] : {std::pair{&ahead, aheadItem}, std::pair{&behind, behindItem}}) {
    if (entry->IsEmpty()) continue;
    const int at = IndexOf(item);
    if (at < 0)
      entry->Discard();
    else
      entry->index = at;
  }
  random.Discard();
}

// Both current and page count from zero, so current 1 of 10 shows as 2/10. An animated image shows
// its frame total without a position.
std::string FormatImageNumberPane(int current, int count, int pageCount, int page, bool animated) {
  if (count <= 0) return resources::LoadString(kStringNoImages);
  std::string text = std::to_string(current + 1) + "/" + std::to_string(count);
  if (pageCount > 1) {
    text += animated ? foundation::FormatResString(kStringFrames, pageCount)
                     : foundation::FormatResString(kStringPageOf, page + 1, pageCount);
  }
  return text;
}

std::string FormatLoadTimePane(int milliseconds) {
  const int ms = std::max(0, milliseconds);
  // Passes whole seconds and hundredths, cut off rather than rounded: 1234 ms gives 1 and 23. For
  // 1050 ms the second number is plain 5, so any leading zero must come from the resource string.
  return foundation::FormatResString(kStringLoadedIn, ms / 1000, (ms % 1000) / 10);
}

std::string FormatViewerTitle(const std::string& name) {
  std::string title = name.empty() ? std::string() : name + " - ";
  title += std::string(app::kProductName) + " " + app::kVersionText;
  return title;
}

bool IsPageComplete(const plugins::Image* image) {
  // An image still decoding counts as incomplete whatever its page flags say.
  if (!image || image->IsDecoding()) return false;
  const plugins::ImagePage* page = image->GetPage(-1);
  return page && (page->flags & plugins::kPageComplete);
}

}  // namespace viewer
