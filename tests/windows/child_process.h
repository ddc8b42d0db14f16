// Runs a program as a Windows parent would, so that the test sees the full
// 32-bit exit status and everything the program writes to stdout and stderr.
#pragma once

#include <windows.h>

#include <string>

namespace zentario::testing {

struct ChildResult {
  DWORD exit_status = 0;
  std::string output;  // stdout and stderr together
};

class Child {
 public:
  // `path` is a full path, or a file name looked up beside the test program.
  explicit Child(const std::wstring& path);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return process_.hProcess != nullptr; }
  DWORD id() const { return process_.dwProcessId; }
  // Reads the output to its end, then waits for the exit.
  ChildResult wait();

 private:
  PROCESS_INFORMATION process_{};
  HANDLE output_ = nullptr;
};

inline ChildResult run_child(const std::wstring& path) { return Child(path).wait(); }

}  // namespace zentario::testing
