/*
 * Turns UTF-16 arguments into UTF-8, picks the sign-in callback out of an argument list and
 * appends it in the form the app looks for.
 */
#include "callback_arguments.h"

namespace zelk {

namespace {

// Expects a code point of at most 0x10FFFF that is no surrogate; wideToUtf8 rejects lone
// surrogates before calling. For example, 0x1F600 takes the last branch and becomes F0 9F 98 80.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string wideToUtf8(std::u16string_view text) {
  const auto zero = text.find(u'\0');
  if (zero != std::u16string_view::npos) text = text.substr(0, zero);
  if (text.size() > kMaxConvertedArgumentLength) text = text.substr(0, kMaxConvertedArgumentLength);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return {};
      const char32_t high = unit - 0xD800;
      // The increment also consumes the low half, so the loop doesn't meet it again as an unpaired
      // one. D83D DE00 gives high 0x3D and low 0x200, hence 0x10000 + 0xF400 + 0x200 = 0x1F600.
      const char32_t low = text[++i] - 0xDC00;
      appendUtf8(out, 0x10000 + (high << 10) + low);
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return {};
    } else {
      appendUtf8(out, unit);
    }
  }
  return out;
}

std::string findCallbackArgument(const std::vector<std::string>& arguments) {
  const auto isCallback = [](std::string_view text) {
    return text.substr(0, kCallbackUrlPrefix.size()) == kCallbackUrlPrefix;
  };
  for (const std::string& argument : arguments) {
    std::string_view text(argument);
    // substr stops at the end of a shorter argument, which then merely compares unequal.
    if (text.substr(0, kOAuthCallbackArgumentPrefix.size()) == kOAuthCallbackArgumentPrefix) {
      text.remove_prefix(kOAuthCallbackArgumentPrefix.size());
    }
    // Returned without the option prefix, so that appArguments can add it exactly once.
    if (isCallback(text)) return std::string(text);
  }
  return {};
}

std::vector<std::string> appArguments(std::vector<std::string> arguments, const std::string& url) {
  if (!url.empty()) arguments.push_back(std::string(kOAuthCallbackArgumentPrefix) + url);
  return arguments;
}

}  // namespace zelk
