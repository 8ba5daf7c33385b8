/*
 * Decides under which name a file of a run may be written when its target is already taken, and
 * asks the user where the rule says so. ResolveExistingTarget tries to claim the name, then looks
 * at remembered answers, then at the overwrite setting. TargetClaims keeps the names of the run in
 * one locked set, so workers cannot pick the same one. ReadOnlyQuestion remembers its answers in
 * the same way for read-only sources.
 */
#include "batch/existing_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "batch/batch_tool.h"
#include "platform/utf8.h"
#include "resources/strings.h"

namespace batch {

namespace {

constexpr UINT kDialogId = 4205;
constexpr UINT kYesId = 4206, kYesToAllId = 4207, kNoId = 4208, kNoToAllId = 4209;
constexpr UINT kTextId = 4210;
constexpr UINT kStringOverwriteQuestion = 4245;
constexpr UINT kStringOverwriteCaption = 4121;
constexpr std::size_t kTextBytes = 256;
constexpr std::size_t kCaptionBytes = 80;

ConfirmAllHook& Hook() {
  static ConfirmAllHook hook;
  return hook;
}

bool Exists(const std::string& path) {
  struct stat info {};
  // lstat does not follow links, so a link whose own target is missing still counts as a taken
  // name.
  return ::lstat(path.c_str(), &info) == 0;
}

// Only the four buttons answer: Esc and the close box leave the question open.
class ConfirmAllDialog : public QDialog {
 public:
  // The request is held by reference and receives the answer, so it must outlive the dialog.
  ConfirmAllDialog(ConfirmAllRequest& request, QWidget* owner) : QDialog(owner), r_(request) {
    setObjectName(QStringLiteral("ConfirmAllPrompt%1").arg(kDialogId));
    setWindowTitle(QString::fromStdString(r_.caption));
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    auto* text = new QLabel(QString::fromStdString(r_.text), this);
    text->setObjectName(QStringLiteral("%1").arg(kTextId));
    text->setWordWrap(true);
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(text, 1);
    auto* buttons = new QHBoxLayout;
    const struct {
      UINT id;
      const char* label;
      int answer;
    } rows[] = {{kYesId, "是(&Y)", kAnswerYes},
                {kYesToAllId, "全部皆是(&A)", kAnswerYesToAll},
                {kNoId, "否(&N)", kAnswerNo},
                {kNoToAllId, "全部皆否(&O)", kAnswerNoToAll}};
    for (const auto& row : rows) {
      auto* button = new QPushButton(QString::fromUtf8(row.label), this);
      button->setObjectName(QStringLiteral("%1").arg(row.id));
      // The click comes after the constructor has returned and rows is gone, so the lambda needs
      // its own copy of the answer.
      const int answer = row.answer;
      connect(button, &QPushButton::clicked, this, [this, answer] {
        r_.answer = answer;
        done(QDialog::Accepted);
      });
      buttons->addWidget(button);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
  }
  void reject() override {}  // Esc and the close box

 private:
  ConfirmAllRequest& r_;
};

}  // namespace

void ConfirmAllPrompt(ConfirmAllRequest& request, QWidget* owner) {
  // No is set beforehand, so a dialog that ends without a click leaves the file alone.
  request.answer = kAnswerNo;
  // Both texts are cut before the hook is called, so a test sees what the dialog would show.
  request.text = std::string(platform::utf8::Cut(request.text, kTextBytes));
  request.caption = std::string(platform::utf8::Cut(request.caption, kCaptionBytes));
  if (Hook()) {
    request.answer = Hook()(request);
    return;
  }
  ConfirmAllDialog dialog(request, owner);
  dialog.exec();
}

ConfirmAllHook SetConfirmAllHookForTesting(ConfirmAllHook hook) {
  ConfirmAllHook previous = std::move(Hook());
  Hook() = std::move(hook);
  return previous;
}

// The answer can be out of date as soon as the lock is released. Code that means to write the name
// needs ClaimFree, which tests and takes it in one step.
bool TargetClaims::IsTaken(const std::string& path) {
  std::lock_guard lock(lock_);
  return claimed_.count(path) != 0 || Exists(path);
}

bool TargetClaims::ClaimFree(const std::string& path, bool& created) {
  created = false;
  std::lock_guard lock(lock_);
  // The claim lives here only: an empty file made to hold the name would stay under it when
  // the run is killed. The output takes the name only when whole, and only where nothing
  // stands by then (StagedOutput::Place).
  if (claimed_.count(path) != 0 || Exists(path)) return false;
  // The test above and this insert share one lock: of two workers after the same free name, the
  // first gets true and the second false.
  claimed_.insert(path);
  return true;
}

bool TargetClaims::IsClaimed(const std::string& path) {
  std::lock_guard lock(lock_);
  return claimed_.count(path) != 0;
}

bool TargetClaims::ClaimExisting(const std::string& path) {
  std::lock_guard lock(lock_);
  // The set refuses a duplicate, which is how a second file learns that the run already holds this
  // target. The disk is not looked at.
  return claimed_.insert(path).second;
}

void TargetClaims::Keep(const std::string& path) {
  std::lock_guard lock(lock_);
  claimed_.insert(path);
}

void TargetClaims::Release(const std::string& path, bool removePlaceholder) {
  std::lock_guard lock(lock_);
  if (removePlaceholder) {
    struct stat info {};
    // Only a regular file of zero bytes is removed; a link, a folder or a file with content stays.
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0)
      ::unlink(path.c_str());
  }
  // The claim goes last, under the same lock, so nobody can take the name between the removal and
  // this line.
  claimed_.erase(path);
}

// A dot counts as the start of an extension only within the last path part and not as its first
// character after a slash. With n = 2, "/a/b.jpg" gives "/a/b_2.jpg", "/a.d/b" gives "/a.d/b_2",
// and "/a/.b" gives "/a/.b_2".
std::string NumberedName(const std::string& path, int n) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  const bool hasExtension =
      dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  const std::string stem = hasExtension ? path.substr(0, dot) : path;
  const std::string extension = hasExtension ? path.substr(dot) : std::string();
  return stem + "_" + std::to_string(n) + extension;
}

namespace {

// The first free "_n" name of `target`, claimed; false (the file skipped) for a folder whose
// million names are taken.
bool TakeNextFreeName(std::string& target, TargetClaims* claims, ResolvedTarget& result) {
  // Each number is put on the original name, so the tries run b_2, b_3 and not b_2_3.
  const std::string original = target;
  for (int n = 2; n <= 1000000; ++n) {
    const std::string candidate = NumberedName(original, n);
    bool created = false;
    if (claims ? claims->ClaimFree(candidate, created) : !Exists(candidate)) {
      target = candidate;
      result.write = true;
      result.placeholder = created;
      return true;
    }
  }
  return false;
}

}  // namespace

// When the result says write and the rule has claims, the final target is claimed. When it says
// skip, this call leaves no claim of its own behind.
ResolvedTarget ResolveExistingTarget(std::string& target, ExistingTargetRule& rule,
                                     const std::function<int(ConfirmAllRequest&)>& ask) {
  ResolvedTarget result;
  TargetClaims* claims = rule.claims;
  // A free name is taken at once; nothing more to decide.
  if (claims ? claims->ClaimFree(target, result.placeholder) : !Exists(target)) {
    result.write = true;
    return result;
  }
  // An existing target is claimed by one file of the run only, before anyone is asked: a
  // second file, or one whose target the run wrote already, never writes it.
  if (claims && !claims->ClaimExisting(target)) {
    // No question is asked here, even under the ask setting. If two sources lead to a.jpg, the
    // second becomes a_2.jpg; under the skip setting write stays false and the file is left out.
    if (rule.overwrite != kOverwriteSkip) TakeNextFreeName(target, claims, result);
    return result;
  }
  // Gives back the claim ClaimExisting has just made. The file on disk was there before, so it
  // must not be removed as a placeholder.
  const auto giveUp = [&] {
    if (claims) claims->Release(target, false);
    return result;
  };
  {
    // Remembered answers come before the overwrite setting. The lock covers only this look and not
    // the question below, which may wait long for the user.
    std::lock_guard lock(rule.answersLock);
    if (rule.yesToAll) {
      result.write = result.existed = true;
      return result;
    }
    // Release takes the claims lock while answersLock is held. TargetClaims never takes
    // answersLock, so the two cannot block each other.
    if (rule.noToAll) return giveUp();
  }
  switch (rule.overwrite) {
    case kOverwriteAsk: {
      ConfirmAllRequest request;
      request.text = resources::LoadString(kStringOverwriteQuestion);
      if (const std::size_t at = request.text.find("%s"); at != std::string::npos)
        request.text.replace(at, 2, GetFileNamePart(target));
      request.caption = resources::LoadString(kStringOverwriteCaption);
      // The caller's way of asking comes first, then the rule's; with neither, the answer is No.
      const int answer = ask ? ask(request) : rule.ask ? rule.ask(request) : kAnswerNo;
      {
        std::lock_guard lock(rule.answersLock);
        if (answer == kAnswerYesToAll) rule.yesToAll = true;
        if (answer == kAnswerNoToAll) rule.noToAll = true;
      }
      // Anything but the two Yes answers counts as No, unknown values included.
      if (answer != kAnswerYes && answer != kAnswerYesToAll) return giveUp();
      break;
    }
    case kOverwriteReplace:
      break;
    case kOverwriteRename:
      // The old name is not going to be written, so its claim is returned before a numbered one is
      // taken.
      giveUp();
      TakeNextFreeName(target, claims, result);
      return result;
    default:  // skip and unknown settings
      return giveUp();
  }
  // Reached by the replace setting or a Yes; the claim on the existing target stays held while the
  // file is written.
  result.write = result.existed = true;
  return result;
}

void ReadOnlyQuestion::Reset() {
  std::lock_guard lock(lock_);
  yesToAll_ = noToAll_ = false;
}

// Works without a lock while the question is open, and takes it again only to store the answer. A
// plain Yes or No holds for this source alone.
bool ReadOnlyQuestion::Confirm(const std::string& source,
                               const std::function<int(ConfirmAllRequest&)>& ask) {
  {
    std::lock_guard lock(lock_);
    if (yesToAll_) return true;
    if (noToAll_) return false;
  }
  ConfirmAllRequest request;
  request.text = resources::LoadString(questionId_);
  if (const std::size_t at = request.text.find("%s"); at != std::string::npos)
    request.text.replace(at, 2, GetFileNamePart(source));
  request.caption = resources::LoadString(captionId_);
  const int answer = ask ? ask(request) : kAnswerNo;
  std::lock_guard lock(lock_);
  if (answer == kAnswerYesToAll) yesToAll_ = true;
  if (answer == kAnswerNoToAll) noToAll_ = true;
  return answer == kAnswerYes || answer == kAnswerYesToAll;
}

}  // namespace batch
