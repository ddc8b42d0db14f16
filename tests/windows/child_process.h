// Runs a program of the test folder as a Windows parent would, so that the
// test sees the full 32-bit exit status and everything written to stderr.
#pragma once

#include <windows.h>

#include <string>

namespace zentario::testing {

struct ChildResult {
  DWORD exit_status = 0;
  std::string standard_error;
};

// `program` is looked up beside the running test executable.
ChildResult run_child(const std::wstring& program, const std::wstring& arguments = L"");

}  // namespace zentario::testing
