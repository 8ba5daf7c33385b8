#pragma once
// Texts of plug-in result codes: a fixed host text for each standard code of a kind, the
// plug-in's own text (its GetError entry) for codes below -999.
#include <string>

namespace plugins {

class PlugIn;

// 0 with the text in `out`; on failure -1 (decoder, encoder), -10 (archive), -3 (command).
int GetDecoderErrorText(PlugIn* plugIn, int code, std::string& out);
int GetEncoderErrorText(PlugIn* plugIn, int code, std::string& out);
int GetArchiveErrorText(PlugIn* plugIn, int code, std::string& out);
int GetCommandErrorText(PlugIn* plugIn, int code, std::string& out);

}  // namespace plugins
