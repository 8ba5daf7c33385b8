#pragma once
// Reading one option group of a controller's window: the group's lock is held for the
// read; a controller without options reads the group's defaults (or the fallback given).
#include <functional>
#include <type_traits>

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

// One value of the group: a member as it is or what a getter of it answers; and a switch
// of it (any value but 0 is on).
template <class Group, class Member>
auto ReadOption(app::COptions* options, app::COptions::Handle<Group> (app::COptions::*get)(),
                Member member) {
  return ReadOptions(options, get, [member](const Group& group) {
    return std::decay_t<std::invoke_result_t<Member, const Group&>>(std::invoke(member, group));
  });
}
template <class Group>
bool IsOptionOn(app::COptions* options, app::COptions::Handle<Group> (app::COptions::*get)(),
                int Group::*member) {
  return ReadOption(options, get, member) != 0;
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
