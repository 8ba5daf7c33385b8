/*
 * Keeps the server's catalog path in step with the program's own. A replaceable source supplies
 * the program's path, and a process-wide flag, not saved anywhere, remembers that the two parted
 * until SetPhotoServerCatalogPath settles it.
 */
#include "share/server/catalog_location.h"

#include "share/server/photo_server_start.h"
#include "share/server/settings/photo_server_settings.h"

namespace share {
namespace {

// Created at first use, so it can be set whatever the order of static initialisation.
std::function<std::string()>& Source() {
  static std::function<std::string()> source;
  return source;
}

bool& RelocatedFlag() {
  static bool relocated = false;
  return relocated;
}

// One spelling per folder: a trailing '/' does not make another folder.
std::string Folder(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string ApplicationCatalogPath() {
  return Source() ? Source()() : std::string();
}

void SetApplicationCatalogPathSource(std::function<std::string()> source) {
  Source() = std::move(source);
}

bool FillServerCatalogPath(PhotoServerSettings& settings) {
  if (!settings.paths.dbPath.empty()) return false;
  settings.paths.dbPath = ApplicationCatalogPath();
  // Still empty, hence false, when no source is set or it answers with nothing.
  return !settings.paths.dbPath.empty();
}

bool LoadPhotoServerSettings(PhotoServerSettings& settings) {
  const bool loaded = settings.Load();
  FillServerCatalogPath(settings);
  return loaded;
}

bool IsPhotoServerCatalog(const std::string& path) {
  // Loaded without filling in the path, so that an empty one is still recognised.
  PhotoServerSettings settings;
  settings.Load();
  // "/data/" and "/data" compare equal, while "/" stays as it is.
  return settings.paths.dbPath.empty() || Folder(settings.paths.dbPath) == Folder(path);
}

void CheckCatalogRelocation(const std::string& oldPath) {
  PhotoServerSettings settings;
  settings.Load();
  if (settings.paths.dbPath.empty()) return;
  // With the server on "/a", a move from "/a" to "/b" sets the mark; moving from "/b" back to "/a"
  // clears it.
  RelocatedFlag() = IsPhotoServerCatalog(oldPath) &&
                    Folder(ApplicationCatalogPath()) != Folder(settings.paths.dbPath);
}

bool IsCatalogRelocated() {
  return RelocatedFlag();
}

void SetPhotoServerCatalogPath(bool promptRestart, const std::optional<std::string>& path,
                               QWidget* parent) {
  PhotoServerSettings settings;
  LoadPhotoServerSettings(settings);
  settings.paths.dbPath = path ? *path : ApplicationCatalogPath();
  ApplyRunOptionsAndSave(settings);
  if (promptRestart) PromptRestartPhotoServer(parent, true);
  RelocatedFlag() = false;
}

}  // namespace share
