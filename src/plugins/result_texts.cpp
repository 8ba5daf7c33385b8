/*
 * Maps a plug-in result code to a text. Each kind has a table of 14 string ids indexed by the
 * negated code, and TextFor does the work for the public functions, which differ in the table, in
 * whether the plug-in is asked first and in the failure value.
 */
#include "plugins/result_texts.h"

#include <cstdint>

#include "plugins/plugin.h"
#include "plugins/plugin_strings.h"

namespace plugins {
namespace {

constexpr unsigned kInternalError = 6743;

// String ids of the codes 0 to -13 per kind; everything else is the internal-error text.
constexpr unsigned kDecoderIds[] = {6742, 6743, 6744, 6745, 6746, 6747, 6748,
                                    6749, 6750, 6751, 6752, 6757, 6743, 6743};
constexpr unsigned kEncoderIds[] = {6742, 6743, 6744, 6745, 6746, 6761, 6750,
                                    6757, 6762, 6763, 6748, 6764, 6743, 6765};
constexpr unsigned kArchiveIds[] = {6742, 6748, 6749, 6747, 6754, 6745, 6755,
                                    6746, 6756, 6757, 6743, 6758, 6743, 6743};
constexpr unsigned kCommandIds[] = {6742, 6743, 6744, 6745, 6746, 6759, 6757,
                                    6743, 6743, 6743, 6743, 6743, 6743, 6743};

int TextFor(const unsigned (&ids)[14], PlugIn* plugIn, bool askPlugIn, int code, std::string& out,
            int failure) {
  if (askPlugIn && plugIn && code < -999) {
    char buffer[512] = {};
    if (plugIn->GetError(code, buffer, sizeof buffer) == 0) {
      // Ends the text even if the plug-in filled all 512 bytes.
      buffer[sizeof buffer - 1] = '\0';
      out = buffer;
      return 0;
    }
  }
  // For a decoder, -4 reads ids[4], which is 6746; 5, -14, or a -1000 the plug-in gave no text
  // for, falls back to 6743.
  const unsigned id = code <= 0 && code >= -13 ? ids[-code] : kInternalError;
  out = PlugInString(id);
  return out.empty() ? failure : 0;
}

}  // namespace

int GetDecoderErrorText(PlugIn* p, int code, std::string& out) {
  return TextFor(kDecoderIds, p, true, code, out, -1);
}
int GetEncoderErrorText(PlugIn* p, int code, std::string& out) {
  return TextFor(kEncoderIds, p, true, code, out, -1);
}
int GetArchiveErrorText(PlugIn* p, int code, std::string& out) {
  return TextFor(kArchiveIds, p, true, code, out, -10);
}
// The plug-in is not asked here, so a command code below -999 gets the internal-error text.
int GetCommandErrorText(PlugIn* p, int code, std::string& out) {
  return TextFor(kCommandIds, p, false, code, out, -3);
}

}  // namespace plugins
