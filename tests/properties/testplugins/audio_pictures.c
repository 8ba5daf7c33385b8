/* Pictures that carry embedded sound ("AUD1"), read by the grey test decoder, and an encoder
 * for the same format that only embeds sound: IEP_SetAudio appends "EMBD" and the sound
 * file's bytes to the picture. PICORA_TEST_EMBED_FAIL in the environment makes it fail. */
#define GREY_DECODER_AUDIO
#include "../../support/testplugins/grey_decoder.c"

static const IEP_FormatInfoS g_encodeFormats[] = {
    {IEP_FORMAT_SET_AUDIO, GREY_FORMAT, "Sound test pictures", "GAU", "gau"},
};
static const PI_PlugInInfoS g_encodeInfo = {0, 0, "Sound test encoder", 0, 1, g_encodeFormats};

int32_t IEP_Init(const PI_HostInfoS* host) {
  return host ? 0 : 1;
}
int32_t IEP_GetPlugInInfo(const void** info) {
  *info = &g_encodeInfo;
  return 0;
}
int32_t IEP_GetValidPixelFormats(uint32_t id, const void* params, uint32_t* count,
                                 uint32_t* formats) {
  (void)id, (void)params, (void)count, (void)formats;
  return IEP_ERR_PARAM;
}
int32_t IEP_ImageEncode(const IEP_TargetS* target, const void* params,
                        const IEP_PagePositionS* position, const IEP_PageS* page,
                        const IEP_ProgressS* progress) {
  (void)target, (void)params, (void)position, (void)page, (void)progress;
  return IEP_ERR_NOT_IMPLEMENTED;
}
int32_t IEP_SetAudio(const char* path, int32_t page, const char* audioPath,
                     const IEP_ProgressS* progress) {
  (void)page;
  if (getenv("PICORA_TEST_EMBED_FAIL") || !path || !audioPath) return IEP_ERR_WRITE;
  FILE* in = fopen(audioPath, "rb");
  FILE* out = in ? fopen(path, "ab") : NULL;
  int ok = in && out && fwrite("EMBD", 1, 4, out) == 4;
  char buffer[4096];
  size_t n;
  while (ok && (n = fread(buffer, 1, sizeof buffer, in)) > 0) ok = fwrite(buffer, 1, n, out) == n;
  if (in) fclose(in);
  if (out && fclose(out) != 0) ok = 0;
  if (progress && progress->function) progress->function(progress->context, 1, 1);
  return ok ? 0 : IEP_ERR_WRITE;
}
