/*
 * Turns the process's wide command line into UTF-8 strings, reading at most
 * kMaxConvertedArgumentLength units of each argument.
 */
#include "platform/windows/windows_command_line.h"

#include "callback_arguments.h"

#include <windows.h>
#include <shellapi.h>

#include <cwchar>

namespace zelk {

std::string wideToUtf8(const wchar_t* text) {
  if (text == nullptr) return {};
  // The cast below reads wchar_t as UTF-16 units, which holds only while both have the same size.
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  const std::size_t length = wcsnlen(text, kMaxConvertedArgumentLength);
  return wideToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), length));
}

std::vector<std::string> commandLineArgumentsUtf8() {
  int count = 0;
  wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (arguments == nullptr) return {};
  std::vector<std::string> result;
  for (int i = 1; i < count; ++i) result.push_back(wideToUtf8(arguments[i]));
  ::LocalFree(arguments);
  return result;
}

}  // namespace zelk
