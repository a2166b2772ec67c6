#pragma once
// The sign-in callback as it reaches the program on its command line, and
// the arguments the app is started with.
#include <string>
#include <string_view>
#include <vector>

namespace zelk {

// What a callback argument begins with; compared byte for byte, so the same
// text in capitals is not a callback.
inline constexpr std::string_view kCallbackUrlPrefix = "ztalvenor://oauth/callback";
// How the app finds the callback among its arguments.
inline constexpr std::string_view kOAuthCallbackArgumentPrefix = "--oauth-callback=";
// Longest argument converted; the rest of a longer one is dropped.
inline constexpr std::size_t kMaxConvertedArgumentLength = 32767;

// UTF-16 to UTF-8, cut to its first kMaxConvertedArgumentLength code units
// (at a terminating zero, if one comes first). Text that is not valid UTF-16
// (an unpaired surrogate) gives the empty string.
std::string wideToUtf8(std::u16string_view text);

// The callback address of the first argument that is one: the address
// itself (what the scheme handlers pass) or kOAuthCallbackArgumentPrefix
// followed by it (desktop entries written by earlier versions). Empty when
// there is none. `arguments` excludes the program name.
std::string findCallbackArgument(const std::vector<std::string>& arguments);

// The arguments unchanged, plus kOAuthCallbackArgumentPrefix + url when
// there is a url (the app then sees it twice).
std::vector<std::string> appArguments(std::vector<std::string> arguments, const std::string& url);

}  // namespace zelk
