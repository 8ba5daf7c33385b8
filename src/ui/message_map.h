#pragma once
// Message maps: a table per class, built once, from message numbers, command ids and
// control notifications to the class's member functions. A map chains to its base
// class's map; look-ups walk the chain from the most derived class.
//
//   const ui::MessageMap& CMyWnd::GetMessageMap() const {
//     static const auto map = ui::MessageMap::For<CMyWnd>(ui::Wnd::BaseMap())
//         .Message(WM_APP + 3, &CMyWnd::OnThumbnailReady)
//         .Command(2000, &CMyWnd::OnViewFolders)
//         .Update(2000, &CMyWnd::OnUpdateViewFolders)
//         .Notify(3268, ui::EN_CHANGE, &CMyWnd::OnGammaChange)
//         .Timer(&CMyWnd::OnTimer);
//     return map;
//   }
#include <functional>
#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "ui/messages.h"

class QWidget;

namespace ui {

class CmdUI;
class CmdTarget;

// The header every control notification carries; richer notifications (list and tree
// views, tooltips) derive from it and add their fields.
struct NotifyHeader {
  QWidget* from = nullptr;
  UINT idFrom = 0;
  int code = 0;
};

// The number of a message registered by name: equal names give equal numbers for the
// life of the process, from 0xC000 up.
UINT RegisterWindowMessage(const std::string& name);

class MessageMap {
 public:
  enum class Kind { Message, Command, Update, Notify, Timer };

  struct Entry {
    Kind kind = Kind::Message;
    UINT first = 0;  // message number, command id or control id
    UINT last = 0;   // equal to first except for ranges
    int code = 0;    // notification code (Notify)
    std::function<LRESULT(CmdTarget&, UINT, WPARAM, LPARAM)> message;
    std::function<void(CmdTarget&, UINT)> command;  // also Timer
    std::function<void(CmdTarget&, CmdUI&)> update;
    std::function<void(CmdTarget&, NotifyHeader&, LRESULT&)> notify;
  };

  MessageMap() = default;
  explicit MessageMap(const MessageMap* base) : base_(base) {}

  template <class T>
  class Builder;

  // Starts the map of class T, chained to `base` (the base class's map).
  template <class T>
  static Builder<T> For(const MessageMap& base);

  // The first entry of the chain for the message, command, update, notification or timer.
  const Entry* FindMessage(UINT msg) const;
  const Entry* FindCommand(UINT id) const;
  const Entry* FindUpdate(UINT id) const;
  const Entry* FindNotify(UINT id, int code) const;
  const Entry* FindTimer() const;

  const MessageMap* Base() const { return base_; }

 protected:
  const Entry* Find(Kind kind, UINT id, int code) const;

  const MessageMap* base_ = nullptr;
  std::vector<Entry> entries_;
};

template <class T>
class MessageMap::Builder : public MessageMap {
 public:
  explicit Builder(const MessageMap* base) : MessageMap(base) {}

  Builder& Message(UINT msg, LRESULT (T::*fn)(WPARAM, LPARAM)) {
    return Add(Kind::Message, msg, msg,
               [fn](CmdTarget& t, UINT, WPARAM w, LPARAM l) { return (Self(t).*fn)(w, l); });
  }
  Builder& Message(UINT msg, void (T::*fn)(WPARAM, LPARAM)) {
    return Add(Kind::Message, msg, msg, [fn](CmdTarget& t, UINT, WPARAM w, LPARAM l) {
      (Self(t).*fn)(w, l);
      return LRESULT(0);
    });
  }
  Builder& Message(UINT msg, void (T::*fn)()) {
    return Add(Kind::Message, msg, msg, [fn](CmdTarget& t, UINT, WPARAM, LPARAM) {
      (Self(t).*fn)();
      return LRESULT(0);
    });
  }
  // A message registered by name (RegisterWindowMessage).
  Builder& Registered(const std::string& name, LRESULT (T::*fn)(WPARAM, LPARAM)) {
    return Message(RegisterWindowMessage(name), fn);
  }
  // Messages first..last, the handler told which one came.
  Builder& MessageRange(UINT first, UINT last, LRESULT (T::*fn)(UINT, WPARAM, LPARAM)) {
    return Add(Kind::Message, first, last, [fn](CmdTarget& t, UINT msg, WPARAM w, LPARAM l) {
      return (Self(t).*fn)(msg, w, l);
    });
  }

  Builder& Command(UINT id, void (T::*fn)()) {
    Entry e = Make(Kind::Command, id, id);
    e.command = [fn](CmdTarget& t, UINT) { (Self(t).*fn)(); };
    entries_.push_back(std::move(e));
    return *this;
  }
  Builder& CommandRange(UINT first, UINT last, void (T::*fn)(UINT)) {
    Entry e = Make(Kind::Command, first, last);
    e.command = [fn](CmdTarget& t, UINT id) { (Self(t).*fn)(id); };
    entries_.push_back(std::move(e));
    return *this;
  }
  Builder& Update(UINT id, void (T::*fn)(CmdUI&)) { return UpdateRange(id, id, fn); }
  Builder& UpdateRange(UINT first, UINT last, void (T::*fn)(CmdUI&)) {
    Entry e = Make(Kind::Update, first, last);
    e.update = [fn](CmdTarget& t, CmdUI& ui) { (Self(t).*fn)(ui); };
    entries_.push_back(std::move(e));
    return *this;
  }
  Builder& Notify(UINT id, int code, void (T::*fn)()) {
    return AddNotify(id, id, code,
                     [fn](CmdTarget& t, NotifyHeader&, LRESULT&) { (Self(t).*fn)(); });
  }
  Builder& Notify(UINT id, int code, void (T::*fn)(NotifyHeader&, LRESULT&)) {
    return AddNotify(id, id, code,
                     [fn](CmdTarget& t, NotifyHeader& h, LRESULT& r) { (Self(t).*fn)(h, r); });
  }
  Builder& NotifyRange(UINT first, UINT last, int code, void (T::*fn)(UINT)) {
    return AddNotify(first, last, code,
                     [fn](CmdTarget& t, NotifyHeader& h, LRESULT&) { (Self(t).*fn)(h.idFrom); });
  }
  Builder& NotifyRange(UINT first, UINT last, int code, void (T::*fn)(NotifyHeader&, LRESULT&)) {
    return AddNotify(first, last, code,
                     [fn](CmdTarget& t, NotifyHeader& h, LRESULT& r) { (Self(t).*fn)(h, r); });
  }
  Builder& Timer(void (T::*fn)(UINT)) {
    Entry e = Make(Kind::Timer, 0, 0);
    e.command = [fn](CmdTarget& t, UINT id) { (Self(t).*fn)(id); };
    entries_.push_back(std::move(e));
    return *this;
  }

 private:
  static T& Self(CmdTarget& t) { return static_cast<T&>(t); }
  static Entry Make(Kind kind, UINT first, UINT last) {
    Entry e;
    e.kind = kind;
    e.first = first;
    e.last = last;
    return e;
  }
  template <class F>
  Builder& Add(Kind kind, UINT first, UINT last, F&& fn) {
    Entry e = Make(kind, first, last);
    e.message = std::forward<F>(fn);
    entries_.push_back(std::move(e));
    return *this;
  }
  template <class F>
  Builder& AddNotify(UINT first, UINT last, int code, F&& fn) {
    Entry e = Make(Kind::Notify, first, last);
    e.code = code;
    e.notify = std::forward<F>(fn);
    entries_.push_back(std::move(e));
    return *this;
  }
};

template <class T>
MessageMap::Builder<T> MessageMap::For(const MessageMap& base) {
  return Builder<T>(&base);
}

// Anything that has a message map and takes part in command routing: windows and the
// application object.
class CmdTarget {
 public:
  virtual ~CmdTarget() = default;

  virtual const MessageMap& GetMessageMap() const { return BaseMap(); }
  static const MessageMap& BaseMap();

  // Looks for the command `id` in this target's map. code CN_COMMAND runs the handler
  // (unless `queryOnly`, which only asks whether one exists); CN_UPDATE_COMMAND_UI runs
  // the update handler with `ui`. True when an entry was found.
  virtual bool OnCmdMsg(UINT id, int code, CmdUI* ui, bool queryOnly = false);
};

}  // namespace ui
