/* The launcher an autorun disc starts: it opens the documents named on its command line with
 * the shell's "open" verb, in order, from its own folder, and stops at the first that opens.
 * Without arguments it shows a short page about itself. It is a Windows program because only
 * a Windows reader acts on the disc's "Autorun.inf". */
/* windows.h first: the shell's header builds on its types. */
#include <windows.h>
/* (a line between keeps the two blocks in this order) */
#include <shellapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char kAboutPage[] =
    "<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\"><title>ShellExe</title></head>"
    "<body><h1>ShellExe</h1><p>This small program opens the document named on its command "
    "line, relative to its own folder. A disc's Autorun.inf runs it when the disc is "
    "inserted.</p></body></html>\r\n";

/* The launcher's own folder, with a trailing backslash; empty when it cannot be had. */
static void OwnFolder(char* folder, DWORD size) {
  DWORD length = GetModuleFileNameA(NULL, folder, size);
  if (length == 0 || length >= size) {
    folder[0] = '\0';
    return;
  }
  while (length > 0 && folder[length - 1] != '\\' && folder[length - 1] != '/') --length;
  folder[length] = '\0';
}

static int ShowState(void) {
  STARTUPINFOA startup;
  GetStartupInfoA(&startup);
  return (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWNORMAL;
}

static int OpenAbout(int show) {
  char path[MAX_PATH + 32];
  DWORD length = GetTempPathA(MAX_PATH, path);
  if (length == 0 || length > MAX_PATH) return 1;
  strcat(path, "aboutShellexe.htm");
  FILE* file = fopen(path, "wb");
  if (file == NULL) return 1;
  size_t written = fwrite(kAboutPage, 1, sizeof kAboutPage - 1, file);
  if (fclose(file) != 0 || written != sizeof kAboutPage - 1) return 1;
  return (INT_PTR)ShellExecuteA(NULL, "open", path, NULL, NULL, show) > 32 ? 0 : 1;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
  (void)instance, (void)previous, (void)commandLine, (void)showCommand;
  const int show = ShowState();
  if (__argc < 2) return OpenAbout(show);
  char folder[MAX_PATH + 1];
  OwnFolder(folder, sizeof folder);
  for (int i = 1; i < __argc; ++i) {
    HINSTANCE result =
        ShellExecuteA(NULL, "open", __argv[i], NULL, folder[0] ? folder : NULL, show);
    if ((INT_PTR)result > 32) return 0;
  }
  return 1;
}
