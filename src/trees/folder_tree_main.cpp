#include "trees/folder_tree_main.h"

bool CFolderTreeMain::Create(QWidget* parent, UINT id) {
  return CreateStandIn(parent, id);
}

DirEntryRefCountPtr CFolderTreeMain::GetSelectedFolderItem() {
  log.Record("GetSelectedFolderItem");
  return {};
}
CDirRefTable* CFolderTreeMain::GetSelectedItems() {
  log.Record("GetSelectedItems");
  return &selected_;
}
void CFolderTreeMain::NewFolder() {
  log.Record("NewFolder");
}
int CFolderTreeMain::NewShortcut(HWND) {
  log.Record("NewShortcut");
  return 0;
}
void CFolderTreeMain::AddToFavourites(CDirRefTable*) {
  log.Record("AddToFavourites");
}
int CFolderTreeMain::Cut() {
  log.Record("Cut");
  return 0;
}
void CFolderTreeMain::Copy() {
  log.Record("Copy");
}
void CFolderTreeMain::Paste() {
  log.Record("Paste");
}
int CFolderTreeMain::CanPaste() {
  log.Record("CanPaste");
  return 0;
}
int CFolderTreeMain::DeleteSelected() {
  log.Record("DeleteSelected");
  return 0;
}
void CFolderTreeMain::RenameSelected() {
  log.Record("RenameSelected");
}
void CFolderTreeMain::ExcludeSelected() {
  log.Record("ExcludeSelected");
}
void CFolderTreeMain::ClearCutMarks() {
  log.Record("ClearCutMarks");
}
int CFolderTreeMain::IsEditingLabel() {
  log.Record("IsEditingLabel");
  return 0;
}
void CFolderTreeMain::AddPhotoDisc(const std::string&) {
  log.Record("AddPhotoDisc");
}
void CFolderTreeMain::ImportPhotoDiscFiles(const std::string&) {
  log.Record("ImportPhotoDiscFiles");
}
void CFolderTreeMain::OnFirstShow() {
  log.Record("OnFirstShow");
}

void CFolderTreeMain::SelectPath(const std::string& path) {
  log.Record("SelectPath " + path);
}
