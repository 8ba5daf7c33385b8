#pragma once
// The messages between a plug-in view (CPlugInView) and the widget a decoder plug-in made for
// it, as events sent to that widget (and, for the double click, from it to the plug-in
// view). Shared with the plug-ins, so it holds nothing but the event class and the numbers.
#include <QEvent>
#include <QRect>
#include <QSize>
#include <string>

namespace plugins {

// The event type of every message; the message number tells them apart. Fixed rather than
// registered, so a plug-in and the host agree on it without sharing state.
inline constexpr QEvent::Type kPlugInViewEventType = QEvent::Type(QEvent::User + 0x0401);

// To the plug-in's widget.
inline constexpr int kViewShowFile = 1;       // `path`: the file to show
inline constexpr int kViewLayout = 2;         // `client`: the size; may fill `rect`, result 1
inline constexpr int kViewPlaceRect = 3;      // `rect`: what the widget filled at kViewLayout
inline constexpr int kViewPreviewMode = 205;  // `value`: 1 viewer or file list, 0 preview pane
inline constexpr int kViewRefresh = 207;      // the media plug-in shows the file afresh
// From the plug-in's widget to its plug-in view.
inline constexpr int kViewDoubleClick = 206;

class PlugInViewEvent : public QEvent {
 public:
  explicit PlugInViewEvent(int message) : QEvent(kPlugInViewEventType), message(message) {}

  int message;
  int value = 0;
  std::string path;
  QSize client;
  QRect rect;
  int result = 0;  // set by the receiver
};

}  // namespace plugins
