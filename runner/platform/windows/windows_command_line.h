#pragma once
// The program's command line on Windows, as UTF-8.
#include <string>
#include <vector>

namespace zelk {

// Every argument after the program name; one that does not convert gives
// an empty string.
std::vector<std::string> commandLineArgumentsUtf8();
// The wide text up to its terminating zero as UTF-8; null gives empty.
std::string wideToUtf8(const wchar_t* text);

}  // namespace zelk
