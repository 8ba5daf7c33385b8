#include "resources/menus.h"

#include <map>

namespace resources {
namespace {

// The tables, keyed by resource id. Subsystems add their tables to the Builtin* lists in
// their own files (menu_tables.cpp); tests register theirs at run time.
template <class T>
std::map<UINT, T>& Store() {
  static std::map<UINT, T> store;
  return store;
}

template <class T>
const T* Find(UINT id) {
  auto& s = Store<T>();
  const auto it = s.find(id);
  return it == s.end() ? nullptr : &it->second;
}

}  // namespace

void LoadBuiltinTables();  // menu_tables.cpp

namespace {
// The built-in tables register themselves through Register*, which ends up here again: the
// flag is set before they load so that inner call returns at once.
void EnsureBuiltins() {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  LoadBuiltinTables();
}
}  // namespace

const Menu* FindMenu(UINT id) {
  EnsureBuiltins();
  return Find<Menu>(id);
}
const AcceleratorTable* FindAccelerators(UINT id) {
  EnsureBuiltins();
  return Find<AcceleratorTable>(id);
}
const ToolBar* FindToolBar(UINT id) {
  EnsureBuiltins();
  return Find<ToolBar>(id);
}

void RegisterMenu(Menu menu) {
  EnsureBuiltins();
  const UINT id = menu.id;
  Store<Menu>()[id] = std::move(menu);
}
void UnregisterMenu(UINT id) {
  Store<Menu>().erase(id);
}
void RegisterAccelerators(AcceleratorTable table) {
  EnsureBuiltins();
  const UINT id = table.id;
  Store<AcceleratorTable>()[id] = std::move(table);
}
void RegisterToolBar(ToolBar bar) {
  EnsureBuiltins();
  const UINT id = bar.id;
  Store<ToolBar>()[id] = std::move(bar);
}

}  // namespace resources
