#pragma once
// What a catalogue of items asks for on behalf of a window's file list, read from the
// window's options: thumbnails when the list's style shows them, embedded thumbnails,
// folder thumbnails, the metadata import and the catalog date. One home for the rule: the
// browser's scans and the folders its dialogs create are catalogued alike.
class CScanParam;
namespace app {
class COptions;
}  // namespace app

// `importMetadata`: the metadata import only when the caller's scan takes it (a completed
// browse) and the options ask for it.
void FillListScanSettings(app::COptions& options, CScanParam& scan, bool importMetadata);
