#include "acquire/sync/sync_rules.h"

#include <array>
#include <cstring>

#include "platform/utf8.h"

namespace acquire {
namespace {

constexpr std::size_t kTemplateOffset = 52;
constexpr std::size_t kFolderOffset = kTemplateOffset + kSyncTemplateBytes;
constexpr std::size_t kSubfolderOffset = kFolderOffset + kSyncFolderBytes;
static_assert(kSubfolderOffset + kSyncSubfolderBytes == kSyncRulesSize);

// The numbers in their stored order, from offset 0 on.
std::array<std::int32_t SyncRules::*, 13> Numbers() {
  return {&SyncRules::rename,
          &SyncRules::rotate,
          &SyncRules::keywordsPrompt,
          &SyncRules::copyChoice,
          &SyncRules::namingChoice,
          &SyncRules::storageChoice,
          &SyncRules::removalOption,
          &SyncRules::automaticMode,
          &SyncRules::ageUnit,
          &SyncRules::subfolderChoice,
          &SyncRules::freePercentage,
          &SyncRules::roomForImages,
          &SyncRules::age};
}
static_assert(13 * 4 == kTemplateOffset);

void PutNumber(std::string& blob, std::size_t at, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) blob[at + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

std::int32_t GetNumber(std::string_view blob, std::size_t at) {
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i)
    bits |= std::uint32_t(static_cast<unsigned char>(blob[at + i])) << (8 * i);
  return static_cast<std::int32_t>(bits);
}

void PutText(std::string& blob, std::size_t at, std::size_t field, const std::string& text) {
  const std::string_view kept = platform::utf8::Cut(text, field - 1);
  // A text stops at its first zero, as it is read back.
  const std::size_t length = std::min(kept.size(), kept.find('\0'));
  std::memcpy(blob.data() + at, kept.data(), length);
}

std::optional<std::string> GetText(std::string_view blob, std::size_t at, std::size_t field) {
  const std::string_view region = blob.substr(at, field);
  const std::size_t end = region.find('\0');
  if (end == std::string_view::npos) return std::nullopt;
  return std::string(region.substr(0, end));
}

}  // namespace

SyncRules SyncRules::NewCard(const std::string& picturesFolder) {
  SyncRules rules;
  rules.destinationFolder = picturesFolder;
  return rules;
}

std::string SyncRules::ToBlob() const {
  std::string blob(kSyncRulesSize, '\0');
  std::size_t at = 0;
  for (const auto member : Numbers()) {
    PutNumber(blob, at, this->*member);
    at += 4;
  }
  PutText(blob, kTemplateOffset, kSyncTemplateBytes, nameTemplate);
  PutText(blob, kFolderOffset, kSyncFolderBytes, destinationFolder);
  PutText(blob, kSubfolderOffset, kSyncSubfolderBytes, subfolderName);
  return blob;
}

std::optional<SyncRules> SyncRules::FromBlob(std::string_view blob) {
  if (blob.size() != kSyncRulesSize) return std::nullopt;
  SyncRules rules;
  std::size_t at = 0;
  for (const auto member : Numbers()) {
    rules.*member = GetNumber(blob, at);
    at += 4;
  }
  auto tmpl = GetText(blob, kTemplateOffset, kSyncTemplateBytes);
  auto folder = GetText(blob, kFolderOffset, kSyncFolderBytes);
  auto subfolder = GetText(blob, kSubfolderOffset, kSyncSubfolderBytes);
  if (!tmpl || !folder || !subfolder) return std::nullopt;
  rules.nameTemplate = std::move(*tmpl);
  rules.destinationFolder = std::move(*folder);
  rules.subfolderName = std::move(*subfolder);
  return rules;
}

}  // namespace acquire
