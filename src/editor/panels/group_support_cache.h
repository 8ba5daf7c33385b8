#pragma once
// What the selection panels know of which filter groups take the image's pixel format.
// Asking the edit manager builds and deletes a whole group, and the panels refresh on every
// show and resize: the answers are kept per (group, format) until the format changes or
// another manager is set.
#include <map>
#include <string>
#include <utility>

namespace editor {

class CEditMgr;

class GroupSupportCache {
 public:
  // Whether group `name` takes images of `format`, asked of the manager once per pair.
  int IsSupported(CEditMgr* manager, const std::string& name, int format);
  // Forgets every answer unless `format` is the one the answers were given for.
  void SetFormat(int format);
  void Forget();
  // How many times the manager was asked since construction.
  int GetProbeCount() const { return probes; }

 private:
  CEditMgr* askedManager = nullptr;
  int answeredFormat = -1;
  std::map<std::pair<std::string, int>, int> answers;
  int probes = 0;
};

}  // namespace editor
