/*
 * Runs shell scripts on the Unix host from a Windows test program under Wine, passing script and
 * output through files in the host's /tmp. HostShell writes the script, starts it, then polls for
 * the renamed output file. Each file goes by two names: the plain Unix path inside the script and
 * command line, and its HostPath form for Win32 and stream calls.
 */
#include "tests/win32/HostCommand.h"

#include "platform/win32/WindowsApi.h"
#include "tests/win32/TestWindow.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

namespace zelbo::win32test {
namespace {

bool Exists(const std::string& dosPath) { return GetFileAttributesA(dosPath.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  // Wine's ntdll exports this function and Windows' own does not.
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

bool HostHas(const std::string& path) { return UnderWine() && Exists(HostPath(path)); }

std::optional<std::string> HostShell(const std::string& script, std::chrono::milliseconds limit) {
  if (!UnderWine()) return std::nullopt;
  // With the process id this keeps names apart between calls and threads: process 312's second
  // call uses /tmp/zelbo-host-312-2.
  static std::atomic<int> counter{0};
  const std::string base =
      "/tmp/zelbo-host-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
  {
    // Written where it is read back: the script ends by renaming its output, so a
    // finished output is never read half-written.
    std::ofstream file(HostPath(base + ".sh"), std::ios::binary);
    // The parentheses make a subshell, so an `exit` in the script still lets the mv run.
    file << "export PATH=/usr/bin:/bin\n(\n" << script << "\n) >" << base << ".out 2>&1 </dev/null\nmv " << base
         << ".out " << base << ".done\n";
    if (!file) return std::nullopt;
  }
  std::string command = "/bin/sh " + base + ".sh";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    DeleteFileA(HostPath(base + ".sh").c_str());
    return std::nullopt;
  }
  // A Unix program's handle does not follow its end: the output's name does.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  const std::string done = HostPath(base + ".done");
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!Exists(done) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  DeleteFileA(HostPath(base + ".sh").c_str());
  // Looks once more, so output that arrived during the last sleep still counts.
  if (!Exists(done)) return std::nullopt;
  std::string output;
  {
    std::ifstream file(done, std::ios::binary);
    output.assign(std::istreambuf_iterator<char>(file), {});
  }
  DeleteFileA(done.c_str());
  // A script that printed nothing gives an empty string, not nullopt; its exit status is not
  // reported.
  return output;
}

}  // namespace zelbo::win32test
