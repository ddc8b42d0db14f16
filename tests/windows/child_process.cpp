/*
 * Runs a program with stdout and stderr joined into one pipe, then collects that output and the
 * exit status. The constructor makes the pipe and the process, wait drains the pipe before waiting
 * for the exit, and the destructor ends a child still running.
 */
#include "child_process.h"

#include <gtest/gtest.h>

#include <vector>

namespace zentario::testing {
namespace {

std::wstring resolve(const std::wstring& path) {
  // A path with either separator is used as given; a bare name is looked up beside the test
  // program.
  if (path.find_first_of(L"\\/") != std::wstring::npos) return path;
  std::vector<wchar_t> self(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
    // A length equal to the buffer size means the name was cut short, so the buffer doubles and
    // the call repeats.
    if (length < self.size()) {
      std::wstring full(self.data(), length);
      return full.substr(0, full.find_last_of(L"\\/") + 1) + path;
    }
    self.resize(self.size() * 2);
  }
}

}  // namespace

Child::Child(const std::wstring& path) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE write_end = nullptr;
  if (!CreatePipe(&output_, &write_end, &inherit, 0)) {
    ADD_FAILURE() << "CreatePipe failed: " << GetLastError();
    return;
  }
  SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write_end;
  startup.hStdError = write_end;
  const std::wstring program = resolve(path);
  std::wstring command_line = L"\"" + program + L"\"";
  if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      nullptr, &startup, &process_)) {
    ADD_FAILURE() << "CreateProcessW failed: " << GetLastError();
    process_ = {};
  }
  // Dropping the parent's write end lets reads reach the end of the output once the child exits.
  CloseHandle(write_end);
}

Child::~Child() {
  if (process_.hProcess != nullptr) {
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(process_.hProcess, 1);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
  if (output_ != nullptr) CloseHandle(output_);
}

ChildResult Child::wait() {
  ChildResult result;
  if (!started()) return result;
  char buffer[4096];
  DWORD got = 0;
  // Draining before waiting keeps a child that is blocked on a full pipe from never exiting.
  while (ReadFile(output_, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    result.output.append(buffer, got);
  }
  WaitForSingleObject(process_.hProcess, INFINITE);
  GetExitCodeProcess(process_.hProcess, &result.exit_status);
  return result;
}

}  // namespace zentario::testing
