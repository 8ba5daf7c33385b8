#pragma once
// The scheduled runs of saved folder synchronisations, as systemd user timers: the task of a
// synchronisation is the pair of unit files "Zav_<name>.service" (which starts the
// synchronisation program on the settings file) and "Zav_<name>.timer" (when), in the
// user's unit folder, the name escaped by systemd's unit-name rules so that no name can
// change what the units say or run. systemctl is reached through one small interface
// (SystemCtl), which tests replace with a recorder.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace synctask {

// "systemctl --user <arguments>".
class SystemCtl {
 public:
  virtual ~SystemCtl() = default;
  // The exit status (-1 when systemctl could not be run); its standard output into `output`.
  virtual int Run(const std::vector<std::string>& arguments, std::string* output = nullptr) = 0;
};
// The one in use: the slot's when a test filled it, else the real systemctl.
SystemCtl& GetSystemCtl();
SystemCtl*& SystemCtlSlot();

// "$XDG_CONFIG_HOME/systemd/user" (or ~/.config/systemd/user).
std::string UnitFolder();
// The name in systemd-escape form: "/" becomes "-", every byte but ASCII letters, digits,
// ':', '_' and a '.' that does not lead becomes "\xNN".
std::string EscapeUnitName(std::string_view name);
// "Zav_" + the escaped name; empty when the unit names would be longer than systemd takes.
std::string TaskName(std::string_view name);
// A value as one ExecStart= argument: double-quoted, '\' and '"' escaped, "%" and "$" doubled.
std::string QuoteArgument(std::string_view value);

// When a task runs: every day, or on the chosen days of the week, at a time.
struct Schedule {
  static constexpr unsigned kEveryDay = 0x7f;  // bit 0 Monday ... bit 6 Sunday
  bool weekly = false;
  unsigned days = kEveryDay;
  int hour = 0, minute = 0;
  // The OnCalendar= value ("*-*-* 00:00:00", "Mon,Thu *-*-* 07:30:00").
  std::string Calendar() const;
  // The schedule of an OnCalendar= value written by Calendar(); none for any other.
  static std::optional<Schedule> Parse(std::string_view calendar);
  bool operator==(const Schedule&) const = default;
};

// What every task operation stands on: systemctl and the unit folder. -1 from an operation
// means there was none to stand on.
class TaskBase {
 public:
  TaskBase();
  int GetResult() const { return result_; }

 protected:
  SystemCtl* ctl_ = nullptr;
  std::string folder_;
  int result_ = 0;
};

class TaskObj : public TaskBase {
 public:
  static constexpr unsigned kOpenExisting = 1;  // open a task that exists, never make one
  static constexpr unsigned kNoTrigger = 4;     // a new task gets no schedule

  // Opens the task of a synchronisation's name, or (without kOpenExisting) creates it with
  // the daily schedule at 00:00 unless kNoTrigger; an existing task is opened then too.
  TaskObj(const std::string& name, unsigned mode);

  bool IsOpen() const { return open_; }
  bool WasCreated() const { return created_; }
  const std::string& GetName() const { return task_; }  // "Zav_..."
  std::string ServicePath() const;
  std::string TimerPath() const;

  // Each setter saves the unit files; -1 without a task.
  int SetApplicationName(const std::string& program);
  int SetParameters(const std::vector<std::string>& parameters);
  int SetWorkingDirectory(const std::string& folder);
  int SetComment(const std::string& comment);
  int SetTrigger(const std::optional<Schedule>& schedule);
  const std::string& GetApplicationName() const { return program_; }
  const std::vector<std::string>& GetParameters() const { return parameters_; }
  const std::string& GetWorkingDirectory() const { return workingFolder_; }
  const std::optional<Schedule>& GetTrigger() const { return schedule_; }

  // Writes both unit files (each replaced only when complete); 0, or -1 when one could not
  // be written.
  int Save();
  // Makes systemd take the timer: reloaded and enabled at once when the user's manager runs,
  // else linked into timers.target for the next login (`running` tells which).
  int Activate(bool running);
  // Our schedule dialog; -1 when cancelled, else the result of saving the new schedule.
  int EditSchedule(QWidget* parent);
  // A copy under another synchronisation's name (refused when that one has units); the
  // copy's result.
  int CopyTo(const std::string& name);
  bool IsRunning();
  void TerminateIfRunning();
  int Run();
  // Stops and disables the timer and removes both units; 0 when there was nothing.
  int Delete();

 private:
  bool Load();
  std::string name_, task_;
  bool open_ = false, created_ = false;
  std::string program_, workingFolder_, comment_;
  std::vector<std::string> parameters_;
  std::optional<Schedule> schedule_;
};

}  // namespace synctask

// What a scheduled synchronisation runs.
struct SyncCommand {
  std::string name;
  std::string program;
  std::vector<std::string> parameters;
};

// The task of the command: opened (keeping its schedule) or created, pointed at the
// program, its schedule edited; a new task is deleted again when that is cancelled. 0 when
// scheduled, -1 when cancelled or refused.
int ScheduleSyncTask(const SyncCommand& command, QWidget* parent);
// Moves the task of `from` to `to`: -1 when `from` has none or `to` already has units; the
// old task stays as it was when the copy fails.
int RenameSyncTask(const std::string& from, const std::string& to);
// 0 when there was none.
int DeleteSyncTask(const std::string& name);
// Whether the user's service manager runs: `state` 4 when it does, 1 when not; 0, or
// systemctl's status when it could not be asked. A user manager cannot be started from
// here: `start` changes nothing.
int QuerySchedulerService(bool start, int& state);
// The folder of the program's own executable.
bool FindProgramFolder(std::string& folder);
// The parameters of a scheduled run of a synchronisation.
std::vector<std::string> ScheduledParameters(const std::string& name);
// Schedules the synchronisation of that name when the synchronisation program is found.
void ScheduleSyncProfile(const std::string& name, QWidget* parent);
