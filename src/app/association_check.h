#pragma once
// The check of the file associations, run once per start on a thread of idle priority: the
// desktop entry "picora.desktop" in the user's applications folder is kept current (the
// executable quoted in Exec, the image types the program reads as MimeType) so that the
// desktop offers Picora for them. It never changes which application is the user's default.
//
// The types come from the shell-integration file "Picora.sip" beside the executable, an XML
// list of ours:
//
//   <associations>
//     <type extension="jpg"/> ...
//   </associations>
//
// together with the extensions of the decoders registered when the check starts. Each
// extension becomes MIME types through the shared MIME database.
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace app {

// The extensions a shell-integration file lists; empty for a file that cannot be read or is
// not such a list (at most 1 MiB is read).
std::vector<std::string> ReadShellIntegrationFile(const std::string& path);

// The MIME types of the extensions, sorted, each once.
std::vector<std::string> MimeTypesForExtensions(const std::vector<std::string>& extensions);

// The entry's text for an executable and its MIME types.
std::string AssociationEntryText(const std::string& executable,
                                 const std::vector<std::string>& mimeTypes);

// $XDG_DATA_HOME/applications/picora.desktop.
std::string AssociationEntryPath();

// The whole check: writes the entry when it differs from the one there (true when it wrote)
// and then lets update-desktop-database refresh the folder's cache when it is installed.
bool VerifyAssociations(const std::string& shellIntegrationFile, const std::string& executable,
                        const std::vector<std::string>& decoderExtensions, int* option);

class CPicoraApp;

// The extensions of the application's registered decoders (none before its plug-ins start).
std::vector<std::string> DecoderExtensions(CPicoraApp& application);

class AssociationCheck {
 public:
  AssociationCheck() = default;
  ~AssociationCheck();  // waits for the check
  AssociationCheck(const AssociationCheck&) = delete;
  AssociationCheck& operator=(const AssociationCheck&) = delete;

  // Starts the thread with the option's value and what it needs of the application, read
  // on the UI thread: its shell-integration file and the decoders' extensions.
  void Start(CPicoraApp& application, int option);
  void Wait();

 private:
  std::thread thread_;
};

}  // namespace app
