// zelbo.com: the console's way into zelbo.exe. A console waits for a console program
// but not for one of the windows subsystem, so `zelbo inspect shot.png` typed in a
// console would come back to the prompt before zelbo.exe printed. Typed as `zelbo`, this
// launcher starts first (.com comes before .exe), runs zelbo.exe from its own folder with
// the same arguments and standard handles, waits for it and ends with its status.

#include "platform/win32/WindowsApi.h"

#include <string>

namespace {

// The arguments of this program's command line, as typed, without the program's name.
const wchar_t* Arguments(const wchar_t* line) {
  bool quoted = false;
  for (; *line; ++line) {
    if (*line == L'"') quoted = !quoted;
    else if (!quoted && (*line == L' ' || *line == L'\t')) break;
  }
  while (*line == L' ' || *line == L'\t') ++line;
  return line;
}

}  // namespace

int main() {
  std::wstring program(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, program.data(), DWORD(program.size()));
    if (length == 0) return 2;
    if (length < program.size()) {
      program.resize(length);
      break;
    }
    program.resize(program.size() * 2);
  }
  program.replace(program.find_last_of(L"\\/") + 1, std::wstring::npos, L"zelbo.exe");

  std::wstring line = L"\"" + program + L"\"";
  if (const wchar_t* arguments = Arguments(GetCommandLineW()); *arguments) line += L" " + std::wstring(arguments);

  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  start.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &process)) {
    const char message[] = "zelbo: cannot start zelbo.exe beside this launcher\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), message, sizeof message - 1, &written, nullptr);
    return 2;
  }
  // Ctrl+C is zelbo.exe's to answer (it joins this console); the launcher waits for it.
  SetConsoleCtrlHandler(nullptr, TRUE);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 2;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return int(status);
}
