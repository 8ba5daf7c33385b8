#pragma once
// Whether a copy that a folder cannot take as files may go in as links instead.
class CVirtualFolder;

// True only for a folder kind that holds links but no files. A file-system folder never
// does: a user who asked for copies must not silently get links (which could not be
// written there either). No folder kind here holds links only, so every folder answers no.
bool AcceptsCopyAnyway(const CVirtualFolder& folder);
