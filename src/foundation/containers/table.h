#pragma once
// The growable table of items that nearly every list of objects in the program is held in.
//
// Table<T, P>: T is the item type, P the slot type: a raw pointer T* (the common case) or a
// counted handle to T (RefCountPtr<T> or any handle with Get(), explicit bool and a default
// "empty" state). The table owns its items only while `ownsItems` is 1, and then disposes of
// them only through the element deleter given at construction. Copies never own.
//
// Capacity grows linearly by 64 slots; it shrinks only through RemoveAll (back to 32).
#include <algorithm>
#include <type_traits>
#include <utility>

namespace foundation {

namespace table_detail {

template <class P>
auto SlotPointer(const P& slot) {
  if constexpr (std::is_pointer_v<P>) {
    return slot;
  } else {
    return slot.Get();
  }
}

template <class P>
bool IsEmptySlot(const P& slot) {
  return !slot;
}

}  // namespace table_detail

// Element deleters in use: delete through the virtual destructor (null-safe), plain delete,
// array delete (tables of character strings) and dropping a handle copy.
template <class T>
void DeleteItem(T* item) {
  delete item;
}
template <class T>
void DeleteArrayItem(T* item) {
  delete[] item;
}
template <class P>
void DropHandle(P handle) {
  (void)handle;  // the copy is released when it goes out of scope
}

template <class T, class P = T*>
class Table {
 public:
  using Deleter = void (*)(P);
  static constexpr int kGrowBy = 64;
  static constexpr int kDefaultCapacity = 32;

  explicit Table(int capacity = kDefaultCapacity, Deleter deleter = DefaultDeleter())
      : deleter_(deleter) {
    Allocate(capacity);
  }

  // A copy never owns its items (a handle copy adds a reference per slot).
  Table(const Table& other) : deleter_(other.deleter_) {
    Allocate(other.lastIndex_ + 1);
    CopySlotsFrom(other);
  }

  // Disposes of the own items when owning, then takes copies of the source's items. The
  // target keeps its own deleter and does not own the copies.
  Table& operator=(const Table& other) {
    if (this == &other) return *this;
    DisposeAll();
    delete[] items_;
    Allocate(other.lastIndex_ + 1);
    CopySlotsFrom(other);
    ownsItems = 0;
    return *this;
  }

  virtual ~Table() {
    DisposeAll();
    delete[] items_;
  }

  // The item in slot i (a handle copy in the handle form); null or empty when out of range.
  P GetAt(int i) const {
    if (i < 0 || i >= count_) return P{};
    return items_[i];
  }

  int GetCount() const { return count_; }
  int GetCapacity() const { return lastIndex_ + 1; }
  int GetGrowBy() const { return growBy_; }
  Deleter GetDeleter() const { return deleter_; }

  // A null item (or empty handle) is ignored.
  void Add(P item) {
    if (table_detail::IsEmptySlot(item)) return;
    if (count_ == lastIndex_ + 1) Grow();
    items_[count_++] = std::move(item);
  }

  // For 0 <= i <= count only; the items from i on move up by one.
  void InsertAt(int i, P item) {
    if (i < 0 || i > count_ || table_detail::IsEmptySlot(item)) return;
    Add(std::move(item));
    P inserted = std::move(items_[count_ - 1]);
    std::move_backward(items_ + i, items_ + count_ - 1, items_ + count_);
    items_[i] = std::move(inserted);
  }

  // Takes slot i out without applying the deleter.
  void RemoveAt(int i) {
    if (i < 0 || i >= count_) return;
    std::move(items_ + i + 1, items_ + count_, items_ + i);
    items_[count_ - 1] = P{};
    --count_;
  }

  // Disposes of item i when owning, then takes its slot out.
  void DeleteAt(int i) {
    if (i < 0 || i >= count_) return;
    if (ownsItems) deleter_(items_[i]);
    RemoveAt(i);
  }

  // Takes out the first slot that holds `item` (disposing of it when owning).
  void Remove(const T* item) {
    for (int i = 0; i < count_; ++i) {
      if (table_detail::SlotPointer(items_[i]) == item) {
        DeleteAt(i);
        return;
      }
    }
  }

  // Disposes of every item when owning and starts again with 32 empty slots.
  void RemoveAll() {
    DisposeAll();
    delete[] items_;
    Allocate(kDefaultCapacity);
  }

  // Public as holders set it right after construction when the table is to own its items.
  int ownsItems = 0;

 protected:
  P* Slots() { return items_; }

 private:
  static Deleter DefaultDeleter() {
    if constexpr (std::is_pointer_v<P>) {
      return &DeleteItem<T>;
    } else {
      return &DropHandle<P>;
    }
  }

  void Allocate(int capacity) {
    if (capacity < 1) capacity = 1;
    items_ = new P[capacity]();
    count_ = 0;
    lastIndex_ = capacity - 1;
    growBy_ = kGrowBy;
  }

  void CopySlotsFrom(const Table& other) {
    std::copy(other.items_, other.items_ + other.count_, items_);
    count_ = other.count_;
  }

  void DisposeAll() {
    if (!ownsItems) return;
    for (int i = 0; i < count_; ++i) deleter_(items_[i]);
  }

  void Grow() {
    const int capacity = lastIndex_ + 1 + growBy_;
    P* block = new P[capacity]();
    std::move(items_, items_ + count_, block);
    delete[] items_;  // releases what the old handle slots still hold
    items_ = block;
    lastIndex_ += growBy_;
  }

  P* items_ = nullptr;
  int count_ = 0;
  int lastIndex_ = -1;
  int growBy_ = kGrowBy;
  Deleter deleter_;
};

// A table that its holder keeps in sorted order.
template <class T, class P = T*>
class STable : public Table<T, P> {
 public:
  using Table<T, P>::Table;
  ~STable() override = default;

  // Sorts the used slots with a comparison over two slot addresses returning <0, 0 or >0.
  template <class Compare>
  void Sort(Compare compare) {
    const int n = this->GetCount();
    if (n <= 1) return;
    P* items = this->Slots();
    std::sort(items, items + n, [&](const P& a, const P& b) { return compare(&a, &b) < 0; });
  }
};

// A table used last-in first-out.
template <class T, class P = T*>
class Stack : public Table<T, P> {
 public:
  using Table<T, P>::Table;
  ~Stack() override = default;

  void Push(P item) { this->Add(std::move(item)); }
  P Top() const { return this->GetAt(this->GetCount() - 1); }
  void Pop() { this->DeleteAt(this->GetCount() - 1); }
};

}  // namespace foundation
