// The desktop's answer on animations: only a definite "false" from the
// settings tool switches them off; a missing tool, a failure or an answer
// it does not know leaves the question open, which counts as allowed.
#include "core/platform/animation_preference.h"
#include "support/async/blocking_wait.h"
#include "support/fake_process_runner.h"

#include <gtest/gtest.h>

namespace zelk {
namespace {

TEST(AnimationPreference, ReadsTheDesktopsAnimationKey) {
  const struct {
    const char* name;
    ProcessResult result;
    std::optional<bool> disabled;
  } cases[] = {
      {"switched off", {true, 0, "false\n"}, true},
      {"switched on", {true, 0, "true\n"}, false},
      {"tool missing", {false, -1, {}}, std::nullopt},
      {"schema missing", {true, 1, {}}, std::nullopt},
      {"unexpected answer", {true, 0, "'yes'\n"}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeProcessRunner runner;
    runner.respond = [&](const QString&, const QStringList&) { return c.result; };
    EXPECT_EQ(testing::blockingWait(readPlatformAnimationsDisabled(runner)), c.disabled);
    ASSERT_EQ(runner.calls.size(), 1);
    EXPECT_EQ(runner.calls[0].program, QStringLiteral("gsettings"));
    EXPECT_EQ(runner.calls[0].arguments, (QStringList{QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                                                      QStringLiteral("enable-animations")}));
    EXPECT_EQ(animationsDisabled(AsyncValue<std::optional<bool>>::data(c.disabled)), c.disabled.value_or(false));
  }
  EXPECT_FALSE(animationsDisabled(AsyncValue<std::optional<bool>>::loading()));
}

}  // namespace
}  // namespace zelk
