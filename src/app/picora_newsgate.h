#pragma once
// CPicoraNewsgate: the program's one news and update client, made by the application
// object when a window first needs it (CPicoraApp::GetNewsgateClient).
#include <string>

#include "app/newsgate.h"

namespace app {

// What the client is told of this program.
class CPicoraAppInfo : public IAppInfo {
 public:
  std::string GetProductName() const override;
  std::string GetVersionText() const override;
};

class CPicoraNewsgate : public CNewsgate {
 public:
  CPicoraNewsgate(IAppInfo* info, std::string dataFolder);

  // One connection: 1 when the service answered with success, else 0 (and no connection
  // counts as made in this run). `text` is sent and receives the answer.
  int Connect(QWidget* owner, int kind, int mode, int* result, std::string& text);
  // A page of `kind` asked in `mode`: true with its address in `text` when the service gave
  // one; false with `text` saying why not.
  bool RequestPage(QWidget* owner, int kind, int mode, std::string& text);
  // A query connection whose answer goes to `text`; always 0.
  int QueryConnectionText(QWidget* owner, std::string& text) override;
};

// The client's data folder: $XDG_DATA_HOME/picora/news (created when missing).
std::string NewsgateDataFolder();

}  // namespace app
