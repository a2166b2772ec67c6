// The callback URL among the program's arguments, and the conversion of
// Windows arguments that decides what is compared.
#include "callback_arguments.h"

#include <gtest/gtest.h>

namespace zelk {
namespace {

// These table tests cover the path from a Windows argument to the callback URL: wideToUtf8()
// converts and shortens the text, findCallbackArgument() picks the URL out of the converted
// arguments, and appArguments() builds the list the app gets. Matching is by exact bytes at the
// start of an argument, either bare or behind "--oauth-callback=", which is removed once. An empty
// string stands for no callback.
TEST(CallbackArguments, FindsTheFirstArgumentWithThePrefix) {
  struct Case {
    const char* label;
    std::vector<std::string> arguments;
    std::string expected;
  };
  const Case cases[] = {
      {"nothing", {}, ""},
      {"plain arguments", {"--verbose", "project"}, ""},
      {"a whole callback", {"ztalvenor://oauth/callback?code=c&state=s"}, "ztalvenor://oauth/callback?code=c&state=s"},
      {"the bare prefix", {"ztalvenor://oauth/callback"}, "ztalvenor://oauth/callback"},
      {"anything straight after the prefix", {"ztalvenor://oauth/callbackXYZ"}, "ztalvenor://oauth/callbackXYZ"},
      {"one byte short", {"ztalvenor://oauth/callbac"}, ""},
      {"capitals", {"ZTALVENOR://OAUTH/CALLBACK?code=c"}, ""},
      {"capital in the path", {"ztalvenor://oauth/Callback?code=c"}, ""},
      {"not at the start", {" ztalvenor://oauth/callback?code=c"}, ""},
      {"first match only", {"x", "ztalvenor://oauth/callback?code=1", "ztalvenor://oauth/callback?code=2"},
       "ztalvenor://oauth/callback?code=1"},
      {"the start argument form", {"--oauth-callback=ztalvenor://oauth/callback?code=c"},
       "ztalvenor://oauth/callback?code=c"},
      {"the start argument without a callback", {"--oauth-callback=https://example.com/callback"}, ""},
      {"the start argument in capitals", {"--oauth-callback=ZTALVENOR://OAUTH/CALLBACK?code=c"}, ""},
      {"the start argument, empty", {"--oauth-callback="}, ""},
      {"the prefix twice", {"--oauth-callback=--oauth-callback=ztalvenor://oauth/callback?code=c"}, ""},
      {"first of either form", {"--oauth-callback=ztalvenor://oauth/callback?code=1", "ztalvenor://oauth/callback?code=2"},
       "ztalvenor://oauth/callback?code=1"},
  };
  for (const Case& c : cases) EXPECT_EQ(findCallbackArgument(c.arguments), c.expected) << c.label;
}

TEST(CallbackArguments, TheAppSeesTheUrlTwice) {
  const std::string url = "ztalvenor://oauth/callback?code=c&state=s";
  // The URL keeps its own place and is added again at the end behind "--oauth-callback=". With an
  // empty URL the list stays as it was.
  EXPECT_EQ(appArguments({"--x", url}, url),
            (std::vector<std::string>{"--x", url, "--oauth-callback=ztalvenor://oauth/callback?code=c&state=s"}));
  EXPECT_EQ(appArguments({"--x"}, ""), std::vector<std::string>{"--x"});
}

TEST(CallbackArguments, ConvertsWindowsTextToUtf8) {
  struct Case {
    const char* label;
    std::u16string text;
    std::string expected;
  };
  // The explicit length 5 keeps the zero inside the text, which a plain literal would end at. The
  // unpaired surrogate is written as two literals because c and d are hex digits and would
  // otherwise join the escape. A broken pair empties the whole result, even the valid "ab" before
  // it.
  const Case cases[] = {
      {"empty", u"", ""},
      {"ASCII", u"ztalvenor://oauth/callback?code=c", "ztalvenor://oauth/callback?code=c"},
      {"non-ASCII", u"caf\u00e9 \u2026 \u203a", "caf\xc3\xa9 \xe2\x80\xa6 \xe2\x80\xba"},
      {"a surrogate pair", u"\U0001F600", "\xf0\x9f\x98\x80"},
      {"cut at a zero", std::u16string(u"ab\0cd", 5), "ab"},
      {"unpaired high surrogate", u"ab\xD83D" u"cd", ""},
      {"high surrogate at the end", u"ab\xD83D", ""},
      {"unpaired low surrogate", u"ab\xDE00", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(wideToUtf8(c.text), c.expected) << c.label;
}

TEST(CallbackArguments, CutsAVeryLongArgumentBeforeConverting) {
  std::u16string text(40000, u'a');
  const std::string converted = wideToUtf8(text);
  // The limit counts UTF-16 units. For ASCII each unit becomes one byte, so 40000 units give 32767
  // bytes.
  EXPECT_EQ(converted.size(), 32767u);
  EXPECT_EQ(converted, std::string(32767, 'a'));

  // A callback URL that long still counts: the prefix survives the cut.
  const std::string prefix = "ztalvenor://oauth/callback?code=";
  std::u16string url(prefix.begin(), prefix.end());
  // The prefix has 32 characters, so 39968 are added to reach 40000. Only the tail is cut, and the
  // start that findCallbackArgument() compares stays whole.
  url.append(40000 - url.size(), u'c');
  EXPECT_EQ(findCallbackArgument({wideToUtf8(url)}).size(), 32767u);
}

}  // namespace
}  // namespace zelk
