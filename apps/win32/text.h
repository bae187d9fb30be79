// Text across the Windows API: UTF-8 inside the programs, UTF-16 at the …W functions.
#pragma once
#include <string>

namespace qv::win32 {

std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& utf16);

}  // namespace qv::win32
