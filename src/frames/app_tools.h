#pragma once
// The program's own tools that its windows start: the screen capture and the file
// associations. The application fills the slot at start-up; a window made without it does
// nothing for these commands.
#include <string>
#include <vector>

class QWidget;

struct ScreenCaptureRequest {
  QWidget* owner = nullptr;
  std::vector<QWidget*> windows;  // the visible windows the capture hides
  std::string editorPath;         // the default external photo editor, when there is one
  std::string destinationFolder;  // where a captured picture is saved
  int saveToGivenFolder = 1;      // save there rather than in the last folder remembered
  std::string registryRoot;
  std::string helpFile;
  QWidget* mainWindow = nullptr;
};

class AppTools {
 public:
  virtual ~AppTools() = default;
  // CScreenCaptureDlg, modal.
  virtual void RunScreenCapture(const ScreenCaptureRequest& request) = 0;
  // Brings the desktop's file associations in line with "Picora.sip" beside the program,
  // with the option "VerifyFileAssocs", which takes the value the check leaves there.
  virtual void RunFileAssociations(QWidget* owner) = 0;
};

inline AppTools*& AppToolsSlot() {
  static AppTools* tools = nullptr;
  return tools;
}
