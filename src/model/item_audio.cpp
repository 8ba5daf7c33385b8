/*
 * Takes an item's audio away once the user agrees: check, question, player stopped, deletion, then
 * a fresh look at the item's audio state, which happens whether or not the deletion worked.
 */
#include "model/item_audio.h"

#include <filesystem>

#include "ui/message_box.h"

namespace {

constexpr UINT kRemoveAudioQuestion = 1299;
constexpr UINT kRemoveAudioCaption = 600;

}  // namespace

bool HasAudioAnnotation(const DirEntryRefCountPtr& item) {
  return item && (item->HasAudio(false) || item->HasEmbeddedAudio());
}

bool RemoveAudioAnnotation(const DirEntryRefCountPtr& item, QWidget* owner,
                           const std::function<void()>& stop, std::string* goneFile) {
  if (goneFile) goneFile->clear();
  if (!HasAudioAnnotation(item)) return false;
  if (ui::MessageBox(owner, kRemoveAudioQuestion, kRemoveAudioCaption,
                     ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
    return false;
  // The player may be reading the copy of this very sound.
  if (stop) stop();
  // The path is read before DeleteAudio, while the sound still exists; the disk check afterwards
  // decides whether `goneFile` names it.
  std::string sibling;
  const bool hadSibling = item->GetAudioFile(sibling) && !sibling.empty();
  const bool removed = item->DeleteAudio();
  std::error_code error;
  if (goneFile && hadSibling && !std::filesystem::exists(sibling, error)) *goneFile = sibling;
  item->RefreshAudioState(true);
  return removed;
}
