#pragma once
// An owned item id list of the path-based kind the foundation makes, with the copied word
// and the valid flag the folders and items pass it along with.
#include <cstdint>

#include "foundation/util/item_id_list.h"

class PidlHolder {
 public:
  PidlHolder() = default;
  PidlHolder(const PidlHolder& other) { CloneFrom(other); }
  PidlHolder& operator=(const PidlHolder& other) {
    if (this != &other) CloneFrom(other);
    return *this;
  }
  PidlHolder(PidlHolder&& other) noexcept { TakeFrom(other); }
  PidlHolder& operator=(PidlHolder&& other) noexcept {
    if (this != &other) TakeFrom(other);
    return *this;
  }
  ~PidlHolder() { FreePidl(); }

  void CloneFrom(const PidlHolder& other);
  // Takes the other's list over and leaves the other empty.
  void TakeFrom(PidlHolder& other);
  // From a raw list: a copy, or the list itself (then owned here) when `takeOver` is set.
  void Set(foundation::LPITEMIDLIST list, bool takeOver);
  void FreePidl();

  bool IsValid() const { return valid_ && list_ != nullptr; }
  foundation::LPCITEMIDLIST Get() const { return list_; }
  std::uintptr_t Word() const { return word_; }
  void SetWord(std::uintptr_t word) { word_ = word; }

  // Both hold a list and the lists are equal.
  bool operator==(const PidlHolder& other) const;
  // The list without its last id into `out`; false (and `out` empty) without a list. A
  // list of one id gives the empty list of the top of the name space, which is valid.
  bool GetParent(PidlHolder& out) const;

  bool IsSame(const PidlHolder& other) const { return *this == other; }
  // From another holder: a copy, or (without `copy`) the other's list itself, the other
  // being left empty. The companion word comes along.
  void Assign(PidlHolder& other, bool copy) {
    if (copy)
      CloneFrom(other);
    else
      TakeFrom(other);
  }
  // From a bare list (a copy, or taken over without `copy`); the companion word becomes 0.
  void AssignList(foundation::LPITEMIDLIST list, bool copy) {
    Set(list, !copy);
    word_ = 0;
  }

 private:
  foundation::LPITEMIDLIST list_ = nullptr;
  std::uintptr_t word_ = 0;
  bool valid_ = false;
};

// The holder under the name the folder and drag-and-drop code gives it.
using CPidlHolder = PidlHolder;
