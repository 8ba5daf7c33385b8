#include "acquire/sync/sync_tasks.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "acquire/sync/sync_dialogs.h"
#include "frames/sync_profile.h"
#include "platform/folders.h"
#include "resources/strings.h"
#include "ui/message_box.h"

namespace synctask {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTaskPrefix = "Zav_";
constexpr const char* kCreator = "Zav Task";
constexpr std::size_t kUnitNameMax = 255;  // systemd's limit, the suffix included
constexpr UINT kStringStartsAtLogin = 26935;
constexpr int kRunning = 4, kStopped = 1;

const char* const kDayNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

class RealSystemCtl : public SystemCtl {
 public:
  int Run(const std::vector<std::string>& arguments, std::string* output) override {
    QStringList list = {"--user"};
    for (const std::string& a : arguments) list << QString::fromStdString(a);
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start("systemctl", list);
    if (!process.waitForStarted(10000)) return -1;
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
      process.kill();
      process.waitForFinished(5000);
      return -1;
    }
    if (output) *output = process.readAllStandardOutput().toStdString();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  }
};

// Writes `text` to `path` through a temporary file that replaces it only when complete.
bool WriteWhole(const fs::path& path, const std::string& text) {
  const fs::path temp = path.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) {
      std::error_code ec;
      fs::remove(temp, ec);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  if (ec) fs::remove(temp, ec);
  return !ec;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // Our own unit files are small; a larger one is not ours.
  std::string buffer(64 * 1024, '\0');
  in.read(buffer.data(), std::streamsize(buffer.size()));
  buffer.resize(std::size_t(in.gcount()));
  return buffer;
}

// The value of the first "key=" line.
std::optional<std::string> ValueOf(const std::string& text, std::string_view key) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 &&
        line[key.size()] == '=')
      return line.substr(key.size() + 1);
  }
  return std::nullopt;
}

// The arguments of an ExecStart= value written by QuoteArgument; none for another form.
std::optional<std::vector<std::string>> Unquote(std::string_view line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ') {
      ++i;
      continue;
    }
    if (line[i] != '"') return std::nullopt;
    std::string value;
    for (++i;; ++i) {
      if (i >= line.size()) return std::nullopt;
      const char c = line[i];
      if (c == '"') break;
      if ((c == '\\' || c == '%' || c == '$') && i + 1 < line.size() &&
          line[i + 1] == (c == '\\' ? line[i + 1] : c)) {
        value += line[++i];
        continue;
      }
      value += c;
    }
    ++i;
    out.push_back(std::move(value));
  }
  return out;
}

// A specifier-safe single-line text.
std::string PlainText(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20) continue;
    if (c == '%') out += '%';
    out += c;
  }
  while (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

std::string Doubled(std::string_view text, char what) {
  std::string out;
  for (char c : text) {
    if (c == what) out += c;
    out += c;
  }
  return out;
}

}  // namespace

SystemCtl*& SystemCtlSlot() {
  static SystemCtl* slot = nullptr;
  return slot;
}

SystemCtl& GetSystemCtl() {
  static RealSystemCtl real;
  return SystemCtlSlot() ? *SystemCtlSlot() : real;
}

std::string UnitFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (config && *config == '/')
    base = config;
  else
    base = std::string(std::getenv("HOME") ? std::getenv("HOME") : "") + "/.config";
  return base + "/systemd/user";
}

std::string EscapeUnitName(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == ':' || c == '_' || (c == '.' && i > 0);
    if (c == '/') {
      out += '-';
    } else if (plain) {
      out += char(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out;
}

std::string TaskName(std::string_view name) {
  std::string task = kTaskPrefix + EscapeUnitName(name);
  if (name.empty() || task.size() + std::string_view(".service").size() > kUnitNameMax) return {};
  return task;
}

std::string QuoteArgument(std::string_view value) {
  std::string out = "\"";
  for (char c : value) {
    if (c == '\\' || c == '"')
      out += '\\';
    else if (c == '%' || c == '$')
      out += c;
    out += c;
  }
  return out + "\"";
}

std::string Schedule::Calendar() const {
  std::string text;
  if (weekly) {
    for (int d = 0; d < 7; ++d)
      if (days & (1u << d)) text += std::string(text.empty() ? "" : ",") + kDayNames[d];
    text += ' ';
  }
  char time[32];
  std::snprintf(time, sizeof time, "*-*-* %02d:%02d:00", hour, minute);
  return text + time;
}

std::optional<Schedule> Schedule::Parse(std::string_view calendar) {
  Schedule s;
  const std::size_t star = calendar.find("*-*-* ");
  if (star == std::string_view::npos) return std::nullopt;
  if (star > 0) {
    s.weekly = true;
    s.days = 0;
    std::string_view list = calendar.substr(0, star);
    if (list.back() != ' ') return std::nullopt;
    list.remove_suffix(1);
    while (!list.empty()) {
      const std::size_t comma = list.find(',');
      const std::string_view day = list.substr(0, comma);
      list.remove_prefix(comma == std::string_view::npos ? list.size() : comma + 1);
      int found = -1;
      for (int d = 0; d < 7; ++d)
        if (day == kDayNames[d]) found = d;
      if (found < 0) return std::nullopt;
      s.days |= 1u << found;
    }
    if (!s.days) return std::nullopt;
  }
  const std::string_view time = calendar.substr(star + 6);
  int h = -1, m = -1, sec = -1;
  char tail = 0;
  if (std::sscanf(std::string(time).c_str(), "%2d:%2d:%2d%c", &h, &m, &sec, &tail) != 3 || h < 0 ||
      h > 23 || m < 0 || m > 59 || sec != 0)
    return std::nullopt;
  s.hour = h;
  s.minute = m;
  return s;
}

// ---------------------------------------------------------------- tasks

TaskBase::TaskBase() : ctl_(&GetSystemCtl()), folder_(UnitFolder()) {}

TaskObj::TaskObj(const std::string& name, unsigned mode) : name_(name), task_(TaskName(name)) {
  comment_ = kCreator;
  if (task_.empty() || !sync_settings::IsValidName(name)) {
    result_ = -1;
    return;
  }
  if (Load()) {
    open_ = true;
    return;
  }
  if (mode & kOpenExisting) {
    result_ = -1;
    return;
  }
  if (!(mode & kNoTrigger)) schedule_ = Schedule{};
  created_ = true;
  open_ = true;
  result_ = Save();
  if (result_ != 0) open_ = created_ = false;
}

std::string TaskObj::ServicePath() const {
  return folder_ + "/" + task_ + ".service";
}

std::string TaskObj::TimerPath() const {
  return folder_ + "/" + task_ + ".timer";
}

bool TaskObj::Load() {
  std::error_code ec;
  if (!fs::exists(ServicePath(), ec) && !fs::exists(TimerPath(), ec)) return false;
  const std::string service = ReadText(ServicePath());
  if (const auto exec = ValueOf(service, "ExecStart"))
    if (auto words = Unquote(*exec); words && !words->empty()) {
      program_ = words->front();
      parameters_.assign(words->begin() + 1, words->end());
    }
  if (const auto folder = ValueOf(service, "WorkingDirectory")) workingFolder_ = *folder;
  // The folder was written with its '%' doubled.
  std::string folder;
  for (std::size_t i = 0; i < workingFolder_.size(); ++i) {
    folder += workingFolder_[i];
    if (workingFolder_[i] == '%' && i + 1 < workingFolder_.size() && workingFolder_[i + 1] == '%')
      ++i;
  }
  workingFolder_ = folder;
  if (const auto calendar = ValueOf(ReadText(TimerPath()), "OnCalendar"))
    schedule_ = Schedule::Parse(*calendar);
  return true;
}

int TaskObj::Save() {
  if (!open_ || result_ < 0) return -1;
  std::error_code ec;
  fs::create_directories(folder_, ec);
  const std::string description = "Picora synchronisation " + PlainText(EscapeUnitName(name_));
  std::string service = "[Unit]\nDescription=" + description + "\n";
  service += "# " + PlainText(comment_) + "\n\n[Service]\nType=oneshot\n";
  if (!workingFolder_.empty()) service += "WorkingDirectory=" + Doubled(workingFolder_, '%') + "\n";
  if (!program_.empty()) {
    std::string exec = QuoteArgument(program_);
    for (const std::string& p : parameters_) exec += " " + QuoteArgument(p);
    service += "ExecStart=" + exec + "\n";
  }
  std::string timer = "[Unit]\nDescription=" + description + " (schedule)\n\n[Timer]\n";
  if (schedule_) timer += "OnCalendar=" + schedule_->Calendar() + "\n";
  timer += "Persistent=true\nUnit=" + task_ + ".service\n\n[Install]\nWantedBy=timers.target\n";
  return WriteWhole(ServicePath(), service) && WriteWhole(TimerPath(), timer) ? 0 : -1;
}

int TaskObj::SetApplicationName(const std::string& program) {
  if (!open_) return -1;
  program_ = program;
  return Save();
}

int TaskObj::SetParameters(const std::vector<std::string>& parameters) {
  if (!open_) return -1;
  parameters_ = parameters;
  return Save();
}

int TaskObj::SetWorkingDirectory(const std::string& folder) {
  if (!open_) return -1;
  workingFolder_ = folder;
  return Save();
}

int TaskObj::SetComment(const std::string& comment) {
  if (!open_) return -1;
  comment_ = comment;
  return Save();
}

int TaskObj::SetTrigger(const std::optional<Schedule>& schedule) {
  if (!open_) return -1;
  schedule_ = schedule;
  return Save();
}

int TaskObj::Activate(bool running) {
  if (!open_) return -1;
  const std::string timer = task_ + ".timer";
  if (running) {
    ctl_->Run({"daemon-reload"});
    return ctl_->Run({"enable", "--now", timer}) == 0 ? 0 : -1;
  }
  // What "enable" would do, for the manager to find at the next login.
  const fs::path wants = fs::path(folder_) / "timers.target.wants";
  std::error_code ec;
  fs::create_directories(wants, ec);
  fs::remove(wants / timer, ec);
  fs::create_symlink(fs::path("..") / timer, wants / timer, ec);
  return ec ? -1 : 0;
}

int TaskObj::EditSchedule(QWidget* parent) {
  if (!open_) return -1;
  Schedule schedule = schedule_.value_or(Schedule{});
  if (!acquire::EditScheduleDialog(schedule, name_, parent)) return -1;
  return SetTrigger(schedule);
}

int TaskObj::CopyTo(const std::string& name) {
  if (!open_) return -1;
  {
    TaskObj probe(name, kOpenExisting);
    if (probe.IsOpen() || TaskName(name).empty()) return -1;
  }
  TaskObj copy(name, kNoTrigger);
  if (!copy.IsOpen()) return -1;
  copy.program_ = program_;
  copy.parameters_ = parameters_;
  copy.workingFolder_ = workingFolder_;
  copy.comment_ = comment_;
  copy.schedule_ = schedule_;
  if (copy.Save() != 0) {
    copy.Delete();
    return -1;
  }
  return 0;
}

bool TaskObj::IsRunning() {
  if (!open_) return false;
  std::string state;
  ctl_->Run({"is-active", task_ + ".service"}, &state);
  return state.rfind("active", 0) == 0 || state.rfind("activating", 0) == 0;
}

void TaskObj::TerminateIfRunning() {
  if (IsRunning()) ctl_->Run({"stop", task_ + ".service"});
}

int TaskObj::Run() {
  if (!open_) return -1;
  return ctl_->Run({"start", "--no-block", task_ + ".service"}) == 0 ? 0 : -1;
}

int TaskObj::Delete() {
  if (!open_) return 0;
  const std::string timer = task_ + ".timer";
  ctl_->Run({"disable", "--now", timer});
  std::error_code ec;
  fs::remove(fs::path(folder_) / "timers.target.wants" / timer, ec);
  const bool removed = fs::remove(ServicePath(), ec) | fs::remove(TimerPath(), ec);
  ctl_->Run({"daemon-reload"});
  open_ = false;
  return removed ? 0 : -1;
}

}  // namespace synctask

// ---------------------------------------------------------------- the operations

int QuerySchedulerService(bool /*start*/, int& state) {
  state = synctask::kStopped;
  std::string output;
  const int status = synctask::GetSystemCtl().Run({"is-system-running"}, &output);
  // "degraded" is a manager that runs with a failed unit somewhere: timers still fire.
  if (output.rfind("running", 0) == 0 || output.rfind("degraded", 0) == 0) {
    state = synctask::kRunning;
    return 0;
  }
  return status < 0 ? status : 0;
}

bool FindProgramFolder(std::string& folder) {
  folder = platform::GetProgramFolder();
  return !folder.empty();
}

std::vector<std::string> ScheduledParameters(const std::string& name) {
  return {sync_settings::kScheduledSwitches, sync_settings::FileName(name)};
}

int ScheduleSyncTask(const SyncCommand& command, QWidget* parent) {
  using synctask::TaskObj;
  const bool existed = TaskObj(command.name, TaskObj::kOpenExisting).IsOpen();
  TaskObj task(command.name, 0);
  if (!task.IsOpen()) return -1;
  task.SetApplicationName(command.program);
  task.SetParameters(command.parameters);
  if (std::string folder; FindProgramFolder(folder)) task.SetWorkingDirectory(folder);
  if (task.EditSchedule(parent) != 0) {
    // A task made only for this and then cancelled goes again.
    if (!existed) task.Delete();
    return -1;
  }
  int state = 0;
  QuerySchedulerService(false, state);
  const bool running = state == synctask::kRunning;
  const int result = task.Activate(running);
  if (!running) ui::MessageBox(parent, synctask::kStringStartsAtLogin, 0, ui::MB_ICONINFORMATION);
  return result;
}

int RenameSyncTask(const std::string& from, const std::string& to) {
  using synctask::TaskObj;
  TaskObj old(from, TaskObj::kOpenExisting);
  if (!old.IsOpen()) return -1;
  if (old.CopyTo(to) != 0) return -1;
  TaskObj copy(to, TaskObj::kOpenExisting);
  if (!copy.IsOpen()) return -1;
  const bool wasRunning = old.IsRunning();
  old.TerminateIfRunning();
  int state = 0;
  QuerySchedulerService(false, state);
  const bool running = state == synctask::kRunning;
  if (copy.GetTrigger()) copy.Activate(running);
  if (wasRunning) copy.Run();
  old.Delete();
  return 0;
}

int DeleteSyncTask(const std::string& name) {
  synctask::TaskObj task(name, synctask::TaskObj::kOpenExisting);
  return task.IsOpen() ? task.Delete() : 0;
}

void ScheduleSyncProfile(const std::string& name, QWidget* parent) {
  SyncCommand command;
  command.name = name;
  if (!sync_settings::FindSyncProgram(command.program)) return;
  command.parameters = ScheduledParameters(name);
  ScheduleSyncTask(command, parent);
}
