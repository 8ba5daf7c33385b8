/*
 * Runs news and update connections on top of CNewsgate. RequestPage and QueryConnectionText both
 * go through Connect, which picks the update checker or a standard connection, hands the answer
 * back in `text` and may ask the user about a second connection. The last status and the
 * has-connected mark, kept through the base class, decide whether a standard connection is made
 * again.
 */
#include "app/picora_newsgate.h"

#include "foundation/controls/progress_dialog.h"
#include "foundation/util/message_box.h"
#include "platform/folders.h"
#include "resources/strings.h"

namespace app {
namespace {

constexpr UINT IDS_CLIENT_UPDATE = 1436;
constexpr UINT IDS_UPGRADE_AVAILABLE = 1437;
constexpr UINT IDS_UPDATE_AVAILABLE = 1438;
constexpr int kFollowUpUpgrade = 6;
constexpr int kFollowUpUpdate = 3;
constexpr int kFollowUpMode = 2;

// Only IDYES gives true; whatever else the box returns counts as no.
bool AskYesNo(QWidget*, UINT textId) {
  return foundation::ResMessageBoxText(nullptr, textId, "Picora",
                                       foundation::MB_YESNO | foundation::MB_ICONINFORMATION) ==
         foundation::IDYES;
}

}  // namespace

std::string CPicoraAppInfo::GetProductName() const {
  return resources::LoadString(1340);
}
std::string CPicoraAppInfo::GetVersionText() const {
  return "7.0";
}

std::string NewsgateDataFolder() {
  const std::string folder =
      platform::GetUserFolder(platform::UserFolder::kAppData) + "/picora/news";
  platform::EnsurePrivateFolder(folder);
  return folder;
}

CPicoraNewsgate::CPicoraNewsgate(IAppInfo* info, std::string dataFolder)
    : CNewsgate(info, nullptr, nullptr, std::move(dataFolder)) {}

int CPicoraNewsgate::Connect(QWidget* owner, int kind, int mode, int* result, std::string& text) {
  // A standard connection that already succeeded in this run has nothing new to say,
  // unless the caller asks for the connection's text.
  if (GetLastStatus() == 0 && kind == kNewsStandardConnection && GetHasConnected() &&
      mode != kNewsModeQuery)
    return 0;

  std::string sent = text;
  foundation::ProgressReporter progress(owner);
  SetLastStatus(kind);
  int ok = 0;
  int succeeded = 0;
  DWORD flags = 0;
  if (kind == kNewsUpdateCheck) {
    CCheckForUpdates check;
    ok = check.CheckForUpdates(&progress, this, sent, mode);
    // The update check gives a single result, so it fills both values that the shared success test
    // below reads.
    succeeded = ok;
  } else {
    const int connected = IsConnectedToInternet() ? 1 : 0;
    ok = StandardConnection(&progress, kind, mode, sent, result, &flags, &succeeded, 0, connected);
  }
  text = sent;

  if (ok && succeeded) {
    SetHasConnected(true);
    if (kind == kNewsStandardConnection) {
      int followUp = 0;
      UINT question = 0;
      // An upgrade outranks an update: with both flags set, question 1437 is asked with follow-up
      // kind 6, and the update is not offered in this call.
      if (flags & kNewsUpgradeAvailable) {
        followUp = kFollowUpUpgrade;
        question = IDS_UPGRADE_AVAILABLE;
      } else if (flags & kNewsUpdateAvailable) {
        followUp = kFollowUpUpdate;
        question = IDS_UPDATE_AVAILABLE;
      }
      if (question && AskYesNo(owner, question)) {
        // The second connection works on a copy, so the caller's `text` keeps the first answer.
        // Its outcome does not change the 1 returned below.
        std::string second = text;
        DWORD secondFlags = 0;
        int secondSucceeded = 0;
        const int secondOk = StandardConnection(&progress, followUp, kFollowUpMode, second, result,
                                                &secondFlags, &secondSucceeded, 1, 1);
        // The client update is a fallback: it is offered when the second connection failed and the
        // flags of the first one announced it.
        if ((!secondOk || !secondSucceeded) && (flags & kNewsClientUpdateAvailable) &&
            AskYesNo(owner, IDS_CLIENT_UPDATE))
          UpdateNewsgate(owner);
      }
    }
    progress.Finish();
    return 1;
  }
  SetHasConnected(false);
  progress.Finish();
  return 0;
}

bool CPicoraNewsgate::RequestPage(QWidget* owner, int kind, int mode, std::string& text) {
  int result = 0;
  // Emptied first, so that leftover text is neither sent nor taken for an address.
  text.clear();
  return Connect(owner, kind, mode, &result, text) == 1 && !text.empty();
}

int CPicoraNewsgate::QueryConnectionText(QWidget* owner, std::string& text) {
  std::string answer;
  int result = 0;
  Connect(owner, kNewsStandardConnection, kNewsModeQuery, &result, answer);
  text = answer;
  return 0;
}

}  // namespace app
