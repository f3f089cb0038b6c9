/*
 * Runs a helper program from the test program's own folder, with two pipes as its standard input
 * and output. StartIn returns once the child has written a line or its output has ended, and the
 * child may run on after that. Release closes the child's input, waits for it and nulls each
 * handle it closes, so a second call finds nothing to do; Kill terminates first and leaves the
 * rest to Release.
 */
#include "holder_process.h"

#include <string>

#include "platform/wide_string.h"

namespace kelvane::win32 {
namespace {

std::wstring HolderPath() {
  wchar_t self[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, length);
  return path.substr(0, path.find_last_of(L"\\/") + 1) + L"kelvane_held_run.exe";
}

}  // namespace

std::string HolderProcess::Start(const char* mode, const std::string& path) { return StartIn("", {mode, path}); }

std::string HolderProcess::StartIn(const std::string& folder, const std::vector<std::string>& args) {
  // Both ends of each pipe start inheritable and ours are then excluded: a child holding its own
  // copy of m_input would never see its input end.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE childInput = nullptr;
  HANDLE childOutput = nullptr;
  if (!::CreatePipe(&childInput, &m_input, &inherit, 0)) return "";
  if (!::CreatePipe(&m_output, &childOutput, &inherit, 0)) return "";
  ::SetHandleInformation(m_input, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(m_output, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = childInput;
  startup.hStdOutput = childOutput;
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  const std::wstring program = HolderPath();
  std::wstring commandLine = L"\"" + program + L"\"";
  for (const std::string& arg : args) commandLine += L" \"" + Utf8ToWide(arg) + L"\"";
  const std::wstring directory = Utf8ToWide(folder);
  PROCESS_INFORMATION info{};
  const BOOL started = ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        directory.empty() ? nullptr : directory.c_str(), &startup, &info);
  ::CloseHandle(childInput);
  ::CloseHandle(childOutput);
  if (!started) return "";
  ::CloseHandle(info.hThread);
  m_process = info.hProcess;

  std::string line;
  char c = 0;
  DWORD got = 0;
  // Also stops at end of file, which can arrive because our copy of childOutput is closed by now;
  // "held\r\n" gives "held".
  while (::ReadFile(m_output, &c, 1, &got, nullptr) && got == 1 && c != '\n') {
    if (c != '\r') line += c;
  }
  return line;
}

int HolderProcess::Release() {
  // Must precede the wait, which has no timeout and would hang on a child still reading its input.
  if (m_input != nullptr) ::CloseHandle(m_input);
  m_input = nullptr;
  int code = -1;
  if (m_process != nullptr) {
    ::WaitForSingleObject(m_process, INFINITE);
    DWORD exitCode = 0;
    if (::GetExitCodeProcess(m_process, &exitCode)) code = static_cast<int>(exitCode);
    ::CloseHandle(m_process);
    m_process = nullptr;
  }
  if (m_output != nullptr) ::CloseHandle(m_output);
  m_output = nullptr;
  return code;
}

void HolderProcess::Kill() {
  if (m_process != nullptr) ::TerminateProcess(m_process, 9);
  Release();
}

}  // namespace kelvane::win32
