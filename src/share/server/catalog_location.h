#pragma once
// Which catalog the photo web server publishes ("DB-Path") and the program's own catalog
// folder: filled in when the server has none, and handed over when the user moved the
// program's catalog (the mark set by the Options dialog, acted on at exit).
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace share {

class PhotoServerSettings;

// The program's current catalog folder ("DBPath" of the application-wide settings), as the
// source set at start-up answers it (the program sets one over its settings; tests set their
// own); empty while no source is set.
std::string ApplicationCatalogPath();
void SetApplicationCatalogPathSource(std::function<std::string()> source);

// An empty "DB-Path" becomes the program's catalog folder: true when it was filled.
bool FillServerCatalogPath(PhotoServerSettings& settings);
// Load, then FillServerCatalogPath; the load's answer.
bool LoadPhotoServerSettings(PhotoServerSettings& settings);

// Whether "DB-Path" is empty or names `path` (folder names compare with case here).
bool IsPhotoServerCatalog(const std::string& path);
// After the program's catalog folder changed from `oldPath`: marks the move when the server
// publishes the old catalog, else clears the mark.
void CheckCatalogRelocation(const std::string& oldPath);
bool IsCatalogRelocated();
// "DB-Path" becomes `path` (the program's catalog without one), the run options are applied
// and the settings saved; with `promptRestart` a running server is offered a restart. Clears
// the mark.
void SetPhotoServerCatalogPath(bool promptRestart, const std::optional<std::string>& path,
                               QWidget* parent);

}  // namespace share
