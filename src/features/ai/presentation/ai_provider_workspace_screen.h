#pragma once
// Where the user configures the four AI providers and tests a cloud
// provider's credential by listing its models. API keys go to the keyring;
// without one the rest of the settings still show and save.
#include "features/ai/data/ai_provider_settings.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;

namespace zelk {

class ProviderContainer;

// What the configuration dialog closed with: a removal, or the values to
// store in order (empty ones delete their keys).
// What a key field says when no keyring can hold keys.
inline const QString kAiKeysNeedKeyring = QStringLiteral(
    "No keyring is running, so API keys cannot be stored here. Start one (such as GNOME Keyring or KWallet) "
    "and open this page again.");

struct AiProviderConfiguration {
  bool remove = false;
  std::vector<std::pair<QString, QString>> values;
};

class AiProviderConfigurationDialog final : public QDialog {
  Q_OBJECT

 public:
  AiProviderConfigurationDialog(const AiProviderDefinition& definition, bool configured,
                                const QHash<QString, std::optional<QString>>& values, bool keysStorable = true,
                                QWidget* parent = nullptr);
  const std::optional<AiProviderConfiguration>& result() const { return m_result; }

 private:
  void save();

  AiProviderDefinition m_definition;
  bool m_keysStorable = true;
  QLineEdit* m_credential = nullptr;
  QLineEdit* m_endpoint = nullptr;
  QLineEdit* m_model = nullptr;
  QComboBox* m_auth = nullptr;
  std::optional<AiProviderConfiguration> m_result;
};

class AiProviderWorkspaceScreen final : public QWidget {
  Q_OBJECT

 public:
  // `push` opens a route on top of this screen.
  AiProviderWorkspaceScreen(ProviderContainer& providers, std::function<void(const QString&)> push,
                            QWidget* parent = nullptr);

 private:
  void load();
  void rebuild();
  void configure(const AiProviderDefinition& definition);
  void testConnection(const AiProviderDefinition& definition);
  std::optional<QString> value(const QString& key) const;
  QString effectiveEndpoint(const AiProviderDefinition& definition) const;
  bool isConfigured(const AiProviderDefinition& definition) const;
  QWidget* providerCard(const AiProviderDefinition& definition);

  static QCoro::Task<void> loadIn(QPointer<AiProviderWorkspaceScreen> screen);
  static QCoro::Task<void> applyIn(QPointer<AiProviderWorkspaceScreen> screen, AiProviderDefinition definition,
                                   AiProviderConfiguration result);
  static QCoro::Task<void> testIn(QPointer<AiProviderWorkspaceScreen> screen, AiProviderDefinition definition);

  ProviderContainer& m_providers;
  std::function<void(const QString&)> m_push;
  QHash<QString, std::optional<QString>> m_values;
  QHash<QString, QString> m_testStatus;
  // The keyring could not be read: key fields are off, the rest works.
  bool m_keysUnavailable = false;
  QStackedWidget* m_pages = nullptr;
  QWidget* m_loadingPage = nullptr;
  QWidget* m_failurePage = nullptr;
  QLabel* m_failure = nullptr;
  QWidget* m_listHost = nullptr;
  QVBoxLayout* m_list = nullptr;
};

}  // namespace zelk
