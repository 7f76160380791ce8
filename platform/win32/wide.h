// wide.h -- UTF-8 and the UTF-16 of Windows' own calls.
#pragma once

#include <string>

std::wstring Widen(const std::string &utf8);
std::string Narrow(const std::wstring &utf16);
