/*
 * Keeps the user's desktop entry in step with the image types the program reads.
 * VerifyAssociations gathers extensions from the shell-integration file and the decoders, turns
 * them into MIME types, builds the entry's text and writes it when it differs from the file on
 * disk. AssociationCheck runs this on a thread of its own with copies of the values taken from the
 * application, so the thread does not touch the application object.
 */
#include "app/association_check.h"

#include <pthread.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QMimeDatabase>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "app/picora_app.h"
#include "foundation/util/desktop_entry.h"
#include "platform/folders.h"
#include "platform/test_hooks.h"
#include "plugins/plugin_host.h"

extern char** environ;

namespace fs = std::filesystem;

namespace app {
namespace {

constexpr std::uintmax_t kMaxShellIntegrationFileBytes = 1 << 20;

// An unreadable or oversized file and an empty one all give an empty string; ok tells them apart.
// The size is asked first, so a file above the limit is not opened.
std::string ReadSmallFile(const std::string& path, std::uintmax_t limit, bool* ok) {
  *ok = false;
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec || size > limit) return {};
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  *ok = bool(in) || in.eof();
  return text.str();
}

// Lets through 1 to 16 letters, digits, underscores or hyphens: "jpg" passes, "*" and "tar.gz" do
// not. The unsigned char parameter keeps bytes above 127 in the range std::isalnum accepts.
bool PlainExtension(const std::string& extension) {
  return !extension.empty() && extension.size() <= 16 &&
         std::all_of(extension.begin(), extension.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
}

// Runs a program found on PATH with arguments and waits for it; false when it is missing.
bool RunAndWait(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  // The pointers refer to the strings in argv, which must stay unchanged until the spawn; the list
  // has to end with a null pointer.
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
  int status = 0;
  // A signal can interrupt the wait, which is then repeated so that the child is still reaped.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::vector<std::string> ReadShellIntegrationFile(const std::string& path) {
  bool ok = false;
  const std::string text = ReadSmallFile(path, kMaxShellIntegrationFileBytes, &ok);
  if (!ok) return {};
  std::vector<std::string> extensions;
  // fromRawData does not copy, so text has to outlive the reader.
  QXmlStreamReader reader(QByteArray::fromRawData(text.data(), qsizetype(text.size())));
  bool root = false;
  while (!reader.atEnd()) {
    if (reader.readNext() != QXmlStreamReader::StartElement) continue;
    if (!root) {
      if (reader.name() != QLatin1String("associations")) return {};
      root = true;
      continue;
    }
    if (reader.name() != QLatin1String("type")) continue;
    std::string extension =
        reader.attributes().value("extension").toString().toLower().toStdString();
    if (PlainExtension(extension)) extensions.push_back(std::move(extension));
  }
  // A syntax error anywhere drops the extensions gathered so far, so a damaged file gives no
  // partial list.
  if (reader.hasError()) return {};
  return extensions;
}

std::vector<std::string> MimeTypesForExtensions(const std::vector<std::string>& extensions) {
  QMimeDatabase database;
  // A set gives the same order for "jpg, png" and "png, jpg"; VerifyAssociations compares the
  // resulting text with the file, so a changing order would cause needless writes.
  std::set<std::string> types;
  for (const auto& extension : extensions) {
    for (const QMimeType& type :
         database.mimeTypesForFileName(QString::fromStdString("file." + extension))) {
      // The default type stands for "no match"; listing it would claim files of unknown kinds.
      if (type.isValid() && !type.isDefault()) types.insert(type.name().toStdString());
    }
  }
  return {types.begin(), types.end()};
}

std::string AssociationEntryText(const std::string& executable,
                                 const std::vector<std::string>& mimeTypes) {
  foundation::DesktopEntry entry;
  entry.SetString("Type", "Application");
  entry.SetString("Name", kProductName);
  entry.SetString("GenericName", "Photo browser");
  entry.SetString("Comment", "Browse, view and catalogue photographs");
  // The executable as one quoted argument; a percent sign is a field code unless doubled.
  std::string exec;
  // A folder named "50%" becomes "50%%" here, while the %F appended afterwards stays single so the
  // desktop puts the chosen files in its place.
  for (char c : foundation::JoinExec({executable})) {
    exec += c;
    if (c == '%') exec += '%';
  }
  entry.SetString("Exec", exec + " %F");
  entry.SetString("Icon", "image-x-generic");
  entry.SetString("Terminal", "false");
  entry.SetList("Categories", {"Graphics", "Photography", "Viewer"});
  if (!mimeTypes.empty()) entry.SetList("MimeType", mimeTypes);
  return entry.ToText();
}

std::string AssociationEntryPath() {
  return platform::GetUserFolder(platform::UserFolder::kAppData) + "/applications/picora.desktop";
}

bool VerifyAssociations(const std::string& shellIntegrationFile, const std::string& executable,
                        const std::vector<std::string>& decoderExtensions, int* option) {
  if (!option || !*option) return false;
  std::vector<std::string> extensions = ReadShellIntegrationFile(shellIntegrationFile);
  extensions.insert(extensions.end(), decoderExtensions.begin(), decoderExtensions.end());
  const std::string text = AssociationEntryText(executable, MimeTypesForExtensions(extensions));
  const std::string path = AssociationEntryPath();
  bool ok = false;
  if (ReadSmallFile(path, kMaxShellIntegrationFileBytes, &ok) == text && ok) return false;
  foundation::DesktopEntry entry;
  if (!entry.Parse(text)) return false;
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  if (!entry.Save(path)) return false;
  // The result is ignored: the entry is already saved, and the answer stays true without the tool.
  RunAndWait({"update-desktop-database", "-q", fs::path(path).parent_path().string()});
  platform::testhooks::Log("associations written " + path);
  return true;
}

AssociationCheck::~AssociationCheck() {
  Wait();
}

std::vector<std::string> DecoderExtensions(CPicoraApp& application) {
  std::vector<std::string> decoders;
  if (!application.PlugInsStarted()) return decoders;
  // The registered decoders' extensions, read from their "Name (*.a *.b)" filters.
  for (const auto& filter : application.GetPlugInHost().manager().OpenNameFilters(true)) {
    // For "JPEG (*.jpg *.jpeg)" the first round ends at the space and gives "jpg", the second ends
    // at the bracket and gives "jpeg". A "*.*" filter yields "*", which PlainExtension rejects.
    for (std::size_t at = filter.find("*."); at != std::string::npos;
         at = filter.find("*.", at + 2)) {
      const std::size_t end = filter.find_first_of(" )", at + 2);
      std::string extension = filter.substr(at + 2, end == std::string::npos ? end : end - at - 2);
      if (PlainExtension(extension)) decoders.push_back(std::move(extension));
    }
  }
  return decoders;
}

void AssociationCheck::Start(CPicoraApp& application, int option) {
  // Assigning to a std::thread that is still joinable terminates the program, so an earlier check
  // is finished first.
  Wait();
  const std::string file = application.GetShellIntegrationFile();
  std::vector<std::string> decoders = DecoderExtensions(application);
  const std::string executable = platform::GetProgramPath();
  thread_ = std::thread([file, executable, decoders, option] {
    sched_param parameter{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &parameter);
    int local = option;  // the check may change its copy; the setting stays as it is
    VerifyAssociations(file, executable, decoders, &local);
  });
}

void AssociationCheck::Wait() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace app
