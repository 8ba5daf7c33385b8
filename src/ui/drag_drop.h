#pragma once
// Drag and drop and the clipboard. Registered clipboard formats become private MIME types
// ("application/x-picora-<name>"); files travel as text/uri-list, and a cut or copy of
// files also writes "x-special/gnome-copied-files" so that the desktop's file managers
// can paste them.
#include <QByteArray>
#include <QPixmap>
#include <Qt>
#include <string>
#include <vector>

#include "platform/wintypes.h"

class QMimeData;
class QWidget;

namespace ui {

inline constexpr UINT CF_TEXT = 1;
inline constexpr UINT CF_DIB = 8;
inline constexpr UINT CF_UNICODETEXT = 13;
inline constexpr UINT CF_HDROP = 15;

inline constexpr DWORD DROPEFFECT_NONE = 0;
inline constexpr DWORD DROPEFFECT_COPY = 1;
inline constexpr DWORD DROPEFFECT_MOVE = 2;
inline constexpr DWORD DROPEFFECT_LINK = 4;

// The number of a format registered by name; equal names (without case) give equal numbers.
UINT RegisterClipboardFormat(const std::string& name);
// The MIME type of a standard or registered format; empty when unknown.
std::string MimeTypeOfFormat(UINT format);

void SetFormatData(QMimeData& data, UINT format, const QByteArray& bytes);
QByteArray GetFormatData(const QMimeData& data, UINT format);
bool HasFormat(const QMimeData& data, UINT format);

// Files as URLs; `cut` marks them as moved for file managers (otherwise copied).
void SetFiles(QMimeData& data, const std::vector<std::string>& paths, bool cut = false);
std::vector<std::string> GetFiles(const QMimeData& data);
// The drop effect a file manager asked for: DROPEFFECT_MOVE for cut files, else COPY.
DWORD PreferredDropEffect(const QMimeData& data);

Qt::DropActions ToDropActions(DWORD effects);
DWORD ToDropEffect(Qt::DropAction action);

// The clipboard takes `data` over.
void SetClipboardData(QMimeData* data);
// The clipboard's data (owned by the clipboard), or null.
const QMimeData* GetClipboardData();
bool IsClipboardFormatAvailable(UINT format);

// Runs a drag from `source` with `data` (taken over); answers the effect of the drop.
DWORD DoDragDrop(QWidget* source, QMimeData* data, DWORD allowedEffects, const QPixmap& image = {});

}  // namespace ui
