#pragma once
// The message pump of a wizard that runs a long job on the interface thread: between two work
// items the job hands the events that arrived meanwhile to their windows, so the window
// repaints, the progress shows and the sheet's Cancel is heard. The page's own controls take
// no input while the job runs: a second click on them cannot start the job again from inside
// itself.
class QWidget;

namespace batch {

// Delivers the pending events of this thread. Mouse, key and wheel input aimed at `page` or a
// control on it is dropped (Escape excepted: it asks the sheet to cancel); every other window,
// the sheet's buttons included, gets its events as usual.
void PumpDialogMessages(QWidget* page);

}  // namespace batch
