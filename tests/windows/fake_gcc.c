/* gcc.exe as the Windows golden cases see it, run under Wine. A Windows
 * program cannot wait for a Linux process there, so dodar.exe starts this
 * one instead; it records its argument vector (as CommandLineToArgvW splits
 * the command line, in UTF-8, one per line) and then does what the
 * environment tells it:
 *
 *   DODAR_FAKE_GCC         "record N": exit with status N, compile nothing
 *                          "record-c": keep a copy of the C file, then compile
 *                          "kill": end as a process killed from outside does
 *                          "real" (or unset): compile
 *   DODAR_FAKE_GCC_RECORD  the folder for the files "argv" and "c-file"
 *   DODAR_FAKE_GCC_REAL    the Unix path of the real compiler
 *   DODAR_FAKE_GCC_SCRIPT  the Unix path of a shell script, run (after the
 *                          recording, before the rest) with our arguments
 *                          as $1, $2, ...; when it fails, the file
 *                          "script-failed" appears in the record folder
 *
 * Compiling runs the real compiler as a Unix process through Wine's
 * __wine_unix_spawnvp (ntdll), in the current folder (which Wine keeps in
 * step with the Unix one), with "-Werror" appended and Windows paths turned
 * into Unix ones; its exit status becomes ours. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>
#include <stdlib.h>
#include <string.h>

typedef LONG(CDECL* SpawnFunction)(char* const argv[], int wait);
typedef char*(CDECL* UnixNameFunction)(const WCHAR* name);

/* STATUS_CONTROL_C_EXIT: how a process ended by Ctrl-C or a kill ends. */
#define KILLED_STATUS 0xC000013Au

static char* toUtf8(const WCHAR* text) {
  int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, NULL, 0, NULL, NULL);
  char* out = (char*)malloc(size > 0 ? (size_t)size : 1);
  if (size <= 0 || !WideCharToMultiByte(CP_UTF8, 0, text, -1, out, size, NULL, NULL)) out[0] = 0;
  return out;
}

/* The variable's value (a new string), or NULL when it is not set. */
static WCHAR* environment(const WCHAR* name) {
  DWORD size = GetEnvironmentVariableW(name, NULL, 0);
  WCHAR* value;
  if (size == 0) return NULL;
  value = (WCHAR*)malloc(size * sizeof *value);
  if (GetEnvironmentVariableW(name, value, size) + 1 != size) return NULL;
  return value;
}

/* The record folder's file `name`, or NULL without a record folder. */
static WCHAR* recordPath(const WCHAR* name) {
  WCHAR* folder = environment(L"DODAR_FAKE_GCC_RECORD");
  WCHAR* path;
  if (folder == NULL) return NULL;
  path = (WCHAR*)malloc((lstrlenW(folder) + lstrlenW(name) + 2) * sizeof *path);
  lstrcpyW(path, folder);
  lstrcatW(path, L"\\");
  lstrcatW(path, name);
  return path;
}

static void recordArguments(int count, WCHAR** arguments) {
  WCHAR* path = recordPath(L"argv");
  HANDLE file;
  int k;
  DWORD written;
  if (path == NULL) return;
  file = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) ExitProcess(120);
  for (k = 1; k < count; ++k) {
    char* text = toUtf8(arguments[k]);
    WriteFile(file, text, (DWORD)strlen(text), &written, NULL);
    WriteFile(file, "\n", 1, &written, NULL);
    free(text);
  }
  CloseHandle(file);
}

/* A Windows path as the Unix compiler reads it: absolute ones through
 * Wine's own mapping, relative ones with "/" for "\". */
static char* unixPath(const WCHAR* name, UnixNameFunction toUnix) {
  char* text = toUtf8(name);
  char* c;
  int absolute = (name[0] && name[1] == L':') || (name[0] == L'\\' && name[1] == L'\\');
  if (absolute) {
    char* mapped = toUnix(name);
    if (mapped != NULL) return mapped;
  }
  for (c = text; *c; ++c) {
    if (*c == '\\') *c = '/';
  }
  return text;
}

/* Runs the Unix program head[0] with the other `heads` words of `head`, then
 * our arguments (file names made Unix ones), then `last` if not NULL; its
 * exit status, or a code above 120 when it cannot be run. */
static DWORD spawnUnix(const char** head, int heads, int count, WCHAR** arguments,
                       const char* last) {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  SpawnFunction spawn = (SpawnFunction)(void (*)(void))GetProcAddress(ntdll, "__wine_unix_spawnvp");
  UnixNameFunction toUnix =
      (UnixNameFunction)(void (*)(void))GetProcAddress(kernel32, "wine_get_unix_file_name");
  char** argv;
  int used = 0;
  int k;
  if (spawn == NULL || toUnix == NULL) return 121;
  argv = (char**)calloc((size_t)(heads + count + 2), sizeof *argv);
  for (k = 0; k < heads; ++k) argv[used++] = (char*)head[k];
  for (k = 1; k < count; ++k) {
    argv[used++] = arguments[k][0] == L'-' ? toUtf8(arguments[k]) : unixPath(arguments[k], toUnix);
  }
  if (last != NULL) argv[used++] = (char*)last;
  argv[used] = NULL;
  return (DWORD)spawn(argv, 1);
}

/* The case's shell lines, when it has any. */
static void runScript(int count, WCHAR** arguments) {
  WCHAR* script = environment(L"DODAR_FAKE_GCC_SCRIPT");
  const char* head[3];
  HANDLE file;
  if (script == NULL) return;
  head[0] = "/bin/sh";
  head[1] = "-e";
  head[2] = toUtf8(script);
  if (spawnUnix(head, 3, count, arguments, NULL) == 0) return;
  file = CreateFileW(recordPath(L"script-failed"), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, NULL);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

static DWORD compile(int count, WCHAR** arguments) {
  WCHAR* real = environment(L"DODAR_FAKE_GCC_REAL");
  const char* head[1];
  if (real == NULL) return 121;
  head[0] = toUtf8(real);
  return spawnUnix(head, 1, count, arguments, "-Werror");
}

int main(void) {
  int count = 0;
  WCHAR** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  WCHAR* mode = environment(L"DODAR_FAKE_GCC");
  if (arguments == NULL) return 122;
  recordArguments(count, arguments);
  runScript(count, arguments);
  if (mode != NULL && wcsncmp(mode, L"record ", 7) == 0) return _wtoi(mode + 7);
  if (mode != NULL && lstrcmpW(mode, L"kill") == 0) {
    TerminateProcess(GetCurrentProcess(), KILLED_STATUS);
  }
  if (mode != NULL && lstrcmpW(mode, L"record-c") == 0 && count > 1) {
    WCHAR* copy = recordPath(L"c-file");
    if (copy != NULL && !CopyFileW(arguments[1], copy, FALSE)) return 123;
  }
  return (int)compile(count, arguments);
}
