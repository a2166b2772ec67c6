// The shell's tests and tour run the app's screens over the preferences the
// app starts with, so their pictures show what a user sees: on a computer
// without a keyring the AI provider settings come from the preferences, and
// only the keys are out of reach.
#include "core/security/credential_store_provider.h"
#include "features/ai/presentation/ai_provider_workspace_screen.h"
#include "shell/shell_fixture.h"
#include "support/in_memory_credential_store.h"

#include <QLabel>

namespace zelk::testing {
namespace {

std::shared_ptr<CredentialStore> keyringThatFails() {
  auto vault = std::make_shared<InMemoryCredentialStore>();
  vault->failAlways(QStringLiteral("Cannot autolaunch D-Bus without X11 $DISPLAY"));
  return vault;
}

class ShellPreferencesTest : public ShellTest {
 protected:
  ShellPreferencesTest() : ShellTest({credentialStoreProvider.overrideWithValue(keyringThatFails())}) {}
};

TEST_F(ShellPreferencesTest, ProviderSettingsLoadWithoutAKeyring) {
  preferences->setString(QStringLiteral("ai.ollama.endpoint"), QStringLiteral("http://127.0.0.1:7"));
  AiProviderWorkspaceScreen screen(*container, {});
  screen.resize(1000, 700);
  screen.show();
  auto* error = screen.findChild<QLabel*>(QStringLiteral("ai-providers-error"));
  ASSERT_NE(error, nullptr);
  ASSERT_TRUE(waitUntil([&] {
    return error->isVisible() || screen.findChild<QWidget*>(QStringLiteral("ai-provider-Ollama")) != nullptr;
  }));
  EXPECT_FALSE(error->isVisible()) << error->text().toStdString();
  auto* detail = screen.findChild<QWidget*>(QStringLiteral("ai-provider-Ollama"))
                     ->findChild<QLabel*>(QStringLiteral("ai-provider-detail"));
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->text(), QStringLiteral("http://127.0.0.1:7"));
}

}  // namespace
}  // namespace zelk::testing
