/*
 * Owns one item id list per holder: each way of filling it runs FreePidl first, releasing the old
 * list before list_ is overwritten, and valid_ turns true only with a non-null list.
 */
#include "model/pidl_holder.h"

using namespace foundation;

void PidlHolder::CloneFrom(const PidlHolder& other) {
  FreePidl();
  if (other.IsValid()) {
    list_ = CopyPidl(other.list_);
    valid_ = list_ != nullptr;
  }
  word_ = other.word_;
}

void PidlHolder::TakeFrom(PidlHolder& other) {
  FreePidl();
  list_ = other.list_;
  valid_ = other.valid_ && list_ != nullptr;
  word_ = other.word_;
  // Without clearing these, both holders would free the same list when they are destroyed.
  other.list_ = nullptr;
  other.valid_ = false;
  other.word_ = 0;
}

void PidlHolder::Set(LPITEMIDLIST list, bool takeOver) {
  FreePidl();
  list_ = takeOver ? list : CopyPidl(list);
  valid_ = list_ != nullptr;
}

void PidlHolder::FreePidl() {
  if (list_) ShellFree(list_);
  list_ = nullptr;
  valid_ = false;
}

bool PidlHolder::operator==(const PidlHolder& other) const {
  return IsValid() && other.IsValid() && IsSamePidl(list_, other.list_);
}

bool PidlHolder::GetParent(PidlHolder& out) const {
  out.FreePidl();
  if (!IsValid()) return false;
  out.Set(SplitLastPidl(list_, nullptr), true);
  return out.IsValid();
}
