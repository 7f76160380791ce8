// wide.h -- UTF-8 and the UTF-16 of Windows' own calls, and what Windows
// says of one of its error numbers.
#pragma once

#include <string>

std::wstring Widen(const std::string &utf8);
std::string Narrow(const std::wstring &utf16);

// The system's own words for an error number (GetLastError), without the
// closing period; "error N" when it has none.
std::string SystemError(unsigned long error);
