#pragma once
// Reading one option group of a controller's window: the group's lock is held for the
// read; a controller without options reads the group's defaults (or the fallback given).
#include "app/settings/options.h"

namespace filelist_detail {

template <class Group, class Fn>
auto ReadOptions(app::COptions* options, app::COptions::Handle<Group> (app::COptions::*get)(),
                 Fn&& read) {
  if (options) {
    const auto handle = (options->*get)();
    if (!handle.IsEmpty()) {
      auto access = handle.Access();
      if (const Group* group = access.Get()) return read(*group);
    }
  }
  return read(app::COptionsGroup<Group>::Defaults());
}

template <class Group, class R, class Fn>
R ReadOptions(app::COptions* options, app::COptions::Handle<Group> (app::COptions::*get)(),
              R fallback, Fn&& read) {
  if (!options) return fallback;
  const auto handle = (options->*get)();
  if (handle.IsEmpty()) return fallback;
  auto access = handle.Access();
  Group* group = access.Get();
  return group ? R(read(*group)) : fallback;
}

template <class Group, class Fn>
void WriteOptions(app::COptions* options, app::COptions::Handle<Group> (app::COptions::*get)(),
                  Fn&& write) {
  if (!options) return;
  const auto handle = (options->*get)();
  if (handle.IsEmpty()) return;
  auto access = handle.Access();
  if (Group* group = access.Get()) write(*group);
}

}  // namespace filelist_detail
