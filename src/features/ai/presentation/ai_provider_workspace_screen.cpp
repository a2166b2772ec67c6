/*
 * Shows a card for each AI provider and lets the user edit, test and remove its settings through a
 * dialog. Loading reads the setting keys into m_values, and the cards, the dialog and the
 * connection test work from that cache instead of the store. A save or removal goes to the store
 * first, then into the cache, and rebuild makes new cards from it. The steps that wait are static
 * coroutines holding the screen through a QPointer, which they check after waiting because the
 * screen may be closed by then.
 */
#include "features/ai/presentation/ai_provider_workspace_screen.h"

#include "core/async/launch_action.h"
#include "core/auth/account_http_client.h"
#include "core/diagnostics/ai_error_text.h"
#include "core/security/credential_store.h"
#include "core/state/provider_container.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_app_bar.h"
#include "design_system/zelk_card.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme_context.h"
#include "features/ai/application/ai_generation_runtime_provider.h"
#include "features/ai/data/ai_setting_store.h"
#include "features/ai/data/http_gemini_client.h"
#include "features/ai/data/http_open_ai_client.h"
#include "shared/widgets/retire_widget.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace zelk {

namespace {

const QString kLocalEndpointNote = QStringLiteral("Use an http:// or https:// endpoint.");

// Adds a caption, an input and a hint to the column and returns the input. The widgets belong to
// the dialog that carries the layout, so the caller must not delete the pointer.
QLineEdit* field(QVBoxLayout* column, const QString& label, const QString& note, const QString& name) {
  auto* caption = new QLabel(label);
  setTextRole(caption, ZelkTextRole::labelMedium);
  column->addWidget(caption);
  auto* edit = new QLineEdit;
  edit->setObjectName(name);
  caption->setBuddy(edit);
  column->addWidget(edit);
  auto* hint = new QLabel(note);
  hint->setWordWrap(true);
  setFieldHint(hint);
  column->addWidget(hint);
  column->addSpacing(8);
  return edit;
}

QPushButton* outlined(const QString& text, const QString& name) {
  auto* button = new QPushButton(text);
  button->setObjectName(name);
  return button;
}

}  // namespace

// Lays out the form by what the definition offers. Without a credential key there is just an
// endpoint; with one there are a key, a base URL and a model, and a header choice if the
// definition has an authKey. Current values come from the passed map and are read only during
// construction.
AiProviderConfigurationDialog::AiProviderConfigurationDialog(const AiProviderDefinition& definition, bool configured,
                                                             const QHash<QString, std::optional<QString>>& values,
                                                             bool keysStorable, QWidget* parent)
    : QDialog(parent), m_definition(definition), m_keysStorable(keysStorable) {
  setObjectName(QStringLiteral("ai-provider-dialog"));
  setWindowTitle(QStringLiteral("Configure ") + definition.name);
  // The handler of finished still reads the result from the dialog and then deletes it, so closing
  // must not destroy it first.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setMinimumWidth(460);
  auto* column = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("Configure ") + definition.name);
  setTextRole(title, ZelkTextRole::titleLarge);
  column->addWidget(title);
  column->addSpacing(8);
  // Gives an empty string when the definition lacks the key, when the map does not hold it and
  // when its value is unset, so a field can be filled without checks.
  const auto stored = [&values](const std::optional<QString>& key) {
    return key ? values.value(*key).value_or(QString()) : QString();
  };
  if (!definition.credentialKey) {
    m_endpoint = field(column, QStringLiteral("Endpoint URL"), kLocalEndpointNote, QStringLiteral("ai-provider-endpoint"));
    m_endpoint->setText(stored(definition.endpointKey));
  } else {
    m_credential = field(column, QStringLiteral("API credential"),
                         keysStorable ? QStringLiteral("Stored in the operating system credential vault.")
                                      : kAiKeysNeedKeyring,
                         QStringLiteral("ai-provider-credential"));
    // Without a keyring a key has nowhere safe to go, so none is taken.
    m_credential->setEnabled(keysStorable);
    // Never filled: a stored key is never shown.
    m_credential->setEchoMode(QLineEdit::Password);
    m_credential->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase |
                                      Qt::ImhHiddenText);
    m_endpoint = field(column, QStringLiteral("Base URL (optional)"),
                       QStringLiteral("Empty uses ") + definition.defaultEndpoint +
                           QStringLiteral(". Point this at a compatible gateway to route elsewhere."),
                       QStringLiteral("ai-provider-endpoint"));
    m_endpoint->setText(stored(definition.endpointKey));
    m_model = field(column, QStringLiteral("Model (optional)"),
                    QStringLiteral("Empty uses ") + definition.defaultModel.value_or(QString()) + QStringLiteral("."),
                    QStringLiteral("ai-provider-model"));
    m_model->setText(stored(definition.modelKey));
    if (definition.authKey) {
      auto* caption = new QLabel(QStringLiteral("Key header"));
      setTextRole(caption, ZelkTextRole::labelMedium);
      column->addWidget(caption);
      m_auth = new QComboBox;
      m_auth->setObjectName(QStringLiteral("ai-provider-auth"));
      m_auth->addItem(QStringLiteral("x-goog-api-key (Google)"), QStringLiteral("api_key"));
      m_auth->addItem(QStringLiteral("Authorization: Bearer (gateway)"), QStringLiteral("bearer"));
      // Nothing stored counts as api_key. findData returns -1 for a value not in the list, and the
      // next line turns that into the first entry: "bearer" gives index 1, an unknown word gives
      // 0.
      const int chosen = m_auth->findData(values.value(*definition.authKey).value_or(QStringLiteral("api_key")));
      m_auth->setCurrentIndex(chosen < 0 ? 0 : chosen);
      caption->setBuddy(m_auth);
      column->addWidget(m_auth);
      auto* hint = new QLabel(QStringLiteral("Google wants x-goog-api-key; most compatible gateways want Authorization: Bearer."));
      hint->setWordWrap(true);
      setFieldHint(hint);
      column->addWidget(hint);
    }
  }
  column->addSpacing(8);
  auto* buttons = new QHBoxLayout;
  // A provider without a credential key always counts as configured, so its dialog offers Remove
  // as well.
  if (configured) {
    auto* remove = new QPushButton(QStringLiteral("Remove"));
    remove->setObjectName(QStringLiteral("ai-provider-remove"));
    setButtonVariant(remove, QStringLiteral("text"));
    connect(remove, &QPushButton::clicked, this, [this] {
      // The true is the remove flag. applyIn then deletes all setting keys of the definition and
      // does not look at the value list, which is why it stays empty.
      m_result = AiProviderConfiguration{true, {}};
      accept();
    });
    buttons->addWidget(remove);
  }
  buttons->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  cancel->setObjectName(QStringLiteral("ai-provider-cancel"));
  setButtonVariant(cancel, QStringLiteral("text"));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addWidget(cancel);
  auto* save = new QPushButton(QStringLiteral("Save"));
  save->setObjectName(QStringLiteral("ai-provider-save"));
  setButtonVariant(save, QStringLiteral("filled"));
  save->setAutoDefault(false);
  connect(save, &QPushButton::clicked, this, &AiProviderConfigurationDialog::save);
  buttons->addWidget(save);
  column->addLayout(buttons);
}

// Collects the fields as pairs of setting key and text and closes the dialog. Nothing is written
// here; the screen passes the result to applyIn.
void AiProviderConfigurationDialog::save() {
  AiProviderConfiguration result;
  if (m_definition.credentialKey && m_keysStorable) {
    const QString credential = m_credential->text().trimmed();
    // A blank key keeps the dialog open and saves nothing. As the field is never filled in
    // advance, the key must be entered with every save. When keys cannot be stored this block is
    // skipped, so the other settings can still be saved.
    if (credential.isEmpty()) return;
    result.values.emplace_back(*m_definition.credentialKey, credential);
  }
  // A blank text is passed on as it is: applyIn removes the key for it, which brings the default
  // back.
  result.values.emplace_back(m_definition.endpointKey, m_endpoint->text().trimmed());
  if (m_definition.modelKey && m_model) result.values.emplace_back(*m_definition.modelKey, m_model->text().trimmed());
  if (m_definition.authKey && m_auth) result.values.emplace_back(*m_definition.authKey, m_auth->currentData().toString());
  // Must be set before accept, because accept emits finished and the screen reads the result in
  // that handler. Cancel leaves it unset, and nothing is applied.
  m_result = std::move(result);
  accept();
}

AiProviderWorkspaceScreen::AiProviderWorkspaceScreen(ProviderContainer& providers,
                                                     std::function<void(const QString&)> push, QWidget* parent)
    : QWidget(parent), m_providers(providers), m_push(std::move(push)) {
  setObjectName(QStringLiteral("ai-provider-workspace-screen"));
  setAttribute(Qt::WA_StyledBackground, true);
  setSurfaceRole(this, QStringLiteral("canvas"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* bar = new ZelkAppBar(QStringLiteral("AI PROVIDERS"));
  auto* mcp = new QPushButton(QStringLiteral("MCP servers"));
  mcp->setObjectName(QStringLiteral("ai-providers-mcp"));
  mcp->setIcon(ZelkIcons::icon(QStringLiteral("ai_hub"), ZelkThemeContext::palette().textPrimary, 20));
  setButtonVariant(mcp, QStringLiteral("text"));
  connect(mcp, &QPushButton::clicked, this, [this] {
    // A screen built with an empty function must not call it, as that would throw.
    if (m_push) m_push(QStringLiteral("/ai/mcp-servers"));
  });
  bar->layout()->addWidget(mcp);
  column->addWidget(bar);

  m_pages = new QStackedWidget;
  m_loadingPage = new QWidget;
  auto* loading = new QVBoxLayout(m_loadingPage);
  auto* progress = new QProgressBar;
  progress->setObjectName(QStringLiteral("ai-providers-loading"));
  // An equal minimum and maximum turns the bar into a busy indicator with no percentage.
  progress->setRange(0, 0);
  progress->setTextVisible(false);
  progress->setFixedWidth(160);
  loading->addStretch(1);
  loading->addWidget(progress, 0, Qt::AlignCenter);
  loading->addStretch(1);

  m_failurePage = new QWidget;
  auto* failure = new QVBoxLayout(m_failurePage);
  m_failure = new QLabel;
  m_failure->setObjectName(QStringLiteral("ai-providers-error"));
  m_failure->setWordWrap(true);
  m_failure->setAlignment(Qt::AlignCenter);
  auto* retry = new QPushButton(QStringLiteral("Retry"));
  retry->setObjectName(QStringLiteral("ai-providers-retry"));
  connect(retry, &QPushButton::clicked, this, &AiProviderWorkspaceScreen::load);
  failure->addStretch(1);
  failure->addWidget(m_failure);
  failure->addWidget(retry, 0, Qt::AlignCenter);
  failure->addStretch(1);

  m_listHost = new QWidget;
  m_list = new QVBoxLayout(m_listHost);
  m_list->setContentsMargins(20, 20, 20, 20);
  m_list->setSpacing(12);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(m_listHost);
  // The order fixes the page numbers: 0 loading, 1 failure, 2 list. rebuild selects the list by
  // its number, so a page added before it would break that.
  for (QWidget* page : {m_loadingPage, m_failurePage, static_cast<QWidget*>(scroll)}) m_pages->addWidget(page);
  column->addWidget(m_pages, 1);
  // Comes last because loadIn starts running at once and may reach the pages, the failure label
  // and the card list, which all have to exist by then.
  load();
}

// Serves the first load and the Retry button. The page goes back to the busy bar until loadIn
// shows the cards or the failure text.
void AiProviderWorkspaceScreen::load() {
  m_pages->setCurrentWidget(m_loadingPage);
  async::launchAction(this, QStringLiteral("Load providers"), loadIn(this));
}

// A key missing from the cache gives no value, the same as one that was removed or could not be
// read.
std::optional<QString> AiProviderWorkspaceScreen::value(const QString& key) const { return m_values.value(key); }

QString AiProviderWorkspaceScreen::effectiveEndpoint(const AiProviderDefinition& definition) const {
  // Trimmed before the test, so a stored value of two spaces counts as empty and gives the default
  // endpoint.
  const QString stored = value(definition.endpointKey).value_or(QString()).trimmed();
  return stored.isEmpty() ? definition.defaultEndpoint : stored;
}

bool AiProviderWorkspaceScreen::isConfigured(const AiProviderDefinition& definition) const {
  if (!definition.credentialKey) return true;
  return !value(*definition.credentialKey).value_or(QString()).trimmed().isEmpty();
}

// Replaces all cards with new ones made from the cache and shows the list page. The old stretch at
// the end holds no widget, so only its layout item is deleted.
void AiProviderWorkspaceScreen::rebuild() {
  while (QLayoutItem* item = m_list->takeAt(0)) {
    // Deleting a layout item leaves its widget in place, so the card is retired separately. It
    // must not be destroyed on the spot: a click on its Test button can lead here, and that
    // button's handler is still running.
    if (QWidget* widget = item->widget()) retireWidget(widget);
    delete item;
  }
  for (const AiProviderDefinition& definition : aiProviderDefinitions()) m_list->addWidget(providerCard(definition));
  m_list->addStretch(1);
  m_pages->setCurrentIndex(2);
}

// The detail line has three sources. A local provider shows its endpoint, a cloud provider shows
// its latest test status if there is one, and otherwise its endpoint and model, with the default
// model when none is stored.
QWidget* AiProviderWorkspaceScreen::providerCard(const AiProviderDefinition& definition) {
  const bool cloud = definition.credentialKey.has_value();
  const bool configured = isConfigured(definition);
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* title = new QLabel(definition.name);
  setTextRole(title, ZelkTextRole::titleMedium);
  texts->addWidget(title);
  auto* status = new QLabel(!cloud ? QStringLiteral("Local endpoint")
                                   : (configured ? QStringLiteral("Credential configured") : QStringLiteral("Not configured")));
  status->setObjectName(QStringLiteral("ai-provider-status"));
  setTextRole(status, ZelkTextRole::bodyMedium);
  texts->addWidget(status);
  QString detail;
  if (!cloud) {
    detail = effectiveEndpoint(definition);
  } else if (m_testStatus.contains(definition.name)) {
    detail = m_testStatus.value(definition.name);
  } else {
    const std::optional<QString> model = definition.modelKey ? value(*definition.modelKey) : std::nullopt;
    detail = effectiveEndpoint(definition) + QStringLiteral(" · ") +
             model.value_or(definition.defaultModel.value_or(QString()));
  }
  auto* detailLabel = new QLabel(detail);
  detailLabel->setObjectName(QStringLiteral("ai-provider-detail"));
  detailLabel->setWordWrap(true);
  setTextRole(detailLabel, ZelkTextRole::bodySmall);
  texts->addWidget(detailLabel);
  row->addLayout(texts, 1);
  if (cloud && configured) {
    QPushButton* test = outlined(QStringLiteral("Test connection"), QStringLiteral("ai-provider-test"));
    // The handlers capture the definition by value, so they do not depend on the loop in rebuild
    // that made the card.
    connect(test, &QPushButton::clicked, this, [this, definition] { testConnection(definition); });
    row->addWidget(test, 0, Qt::AlignVCenter);
  }
  QPushButton* configureButton = outlined(QStringLiteral("Configure"), QStringLiteral("ai-provider-configure"));
  connect(configureButton, &QPushButton::clicked, this, [this, definition] { configure(definition); });
  row->addWidget(configureButton, 0, Qt::AlignVCenter);
  auto* card = new ZelkCard(content);
  card->setObjectName(QStringLiteral("ai-provider-") + definition.name);
  return card;
}

// Opens the dialog without blocking and applies its result once it finishes. Whether keys can be
// stored follows from the last load: if one secret could not be read, the key field is disabled
// for each cloud provider.
void AiProviderWorkspaceScreen::configure(const AiProviderDefinition& definition) {
  auto* dialog =
      new AiProviderConfigurationDialog(definition, isConfigured(definition), m_values, !m_keysUnavailable, this);
  QPointer<AiProviderWorkspaceScreen> self(this);
  connect(dialog, &QDialog::finished, this, [self, dialog, definition](int) {
    // The result is copied out before the dialog is scheduled for deletion, and applyIn gets its
    // own copy because it goes on after this handler returns.
    const std::optional<AiProviderConfiguration> result = dialog->result();
    dialog->deleteLater();
    if (self && result) async::launchAction(self, QStringLiteral("Save settings"), applyIn(self, definition, *result));
  });
  dialog->open();
}

void AiProviderWorkspaceScreen::testConnection(const AiProviderDefinition& definition) {
  // testIn reads the credential key without checking that the definition has one. This test lets
  // local providers through, so call this method for cloud providers only, as the cards do.
  if (!isConfigured(definition)) return;
  m_testStatus.insert(definition.name, QStringLiteral("Testing..."));
  rebuild();
  async::launchAction(this, QStringLiteral("Test connection"), testIn(this, definition));
}

// Fills a local map and hands it over only at the end, so a failed load leaves the former cache as
// it was. The screen is used before the first wait without a check, so it must be alive when this
// is called.
QCoro::Task<void> AiProviderWorkspaceScreen::loadIn(QPointer<AiProviderWorkspaceScreen> screen) {
  const std::shared_ptr<CredentialStore> store = screen->m_providers.read(aiSettingStoreProvider);
  QHash<QString, std::optional<QString>> values;
  bool keysUnavailable = false;
  try {
    for (const AiProviderDefinition& definition : aiProviderDefinitions()) {
      for (const QString& key : definition.settingKeys()) {
        if (!AiSettingStore::isSecret(key)) {
          // A plain setting that cannot be read is left to the outer handler, which gives up the
          // whole load and shows the failure page.
          values.insert(key, co_await store->read(key));
          continue;
        }
        // An unreachable vault costs the keys only: the rest of the page works.
        try {
          values.insert(key, co_await store->read(key));
        } catch (...) {
          keysUnavailable = true;
          values.insert(key, std::nullopt);
        }
      }
    }
  } catch (...) {
    if (screen) {
      screen->m_failure->setText(QStringLiteral("Could not load provider settings: ") +
                                 aiErrorText(std::current_exception()));
      screen->m_pages->setCurrentWidget(screen->m_failurePage);
    }
    co_return;
  }
  // The reads may have outlasted the screen, so nothing of it can be touched before this check.
  if (!screen) co_return;
  screen->m_values = std::move(values);
  screen->m_keysUnavailable = keysUnavailable;
  screen->rebuild();
}

// Writes or removes one key at a time. The loops go on even if the screen has been closed, so a
// save in progress is completed; only the cache updates are skipped then.
QCoro::Task<void> AiProviderWorkspaceScreen::applyIn(QPointer<AiProviderWorkspaceScreen> screen,
                                                     AiProviderDefinition definition, AiProviderConfiguration result) {
  ProviderContainer* providers = &screen->m_providers;
  const std::shared_ptr<CredentialStore> store = providers->read(aiSettingStoreProvider);
  QString failure;
  try {
    if (result.remove) {
      for (const QString& key : definition.settingKeys()) {
        co_await store->remove(key);
        // The cache follows each key after the store has accepted it. If the second of three
        // removals throws, the first key is shown as gone and the other two keep their values.
        if (screen) screen->m_values.insert(key, std::nullopt);
      }
    } else {
      for (const auto& [key, raw] : result.values) {
        const QString text = raw.trimmed();
        if (text.isEmpty()) {
          co_await store->remove(key);
          if (screen) screen->m_values.insert(key, std::nullopt);
        } else {
          co_await store->write(key, text);
          if (screen) screen->m_values.insert(key, text);
        }
      }
      // Reached only if every write succeeded. The old test result belonged to the former
      // settings, and dropping it lets the card show endpoint and model again.
      if (screen) screen->m_testStatus.remove(definition.name);
    }
  } catch (...) {
    failure = aiErrorText(std::current_exception());
  }
  if (!screen) co_return;
  // Summaries of the settings elsewhere (the dashboard's card) read them again.
  screen->m_providers.notifier(aiSettingsSavesProvider)->update([](int saves) { return saves + 1; });
  // Also runs after a failure, because some keys may have been changed before the error; the new
  // cards show what the store took.
  screen->rebuild();
  if (!failure.isEmpty()) {
    if (NoticeHost* host = NoticeHost::of(screen)) host->show(QStringLiteral("Could not save settings: ") + failure);
  }
}

QCoro::Task<void> AiProviderWorkspaceScreen::testIn(QPointer<AiProviderWorkspaceScreen> screen,
                                                    AiProviderDefinition definition) {
  // The settings are copied before the first wait, so a save made while the request is running
  // does not change what this test uses.
  const QString credential = screen->value(*definition.credentialKey).value_or(QString());
  const QString endpoint = screen->effectiveEndpoint(definition);
  const std::optional<QString> model = definition.modelKey ? screen->value(*definition.modelKey) : std::nullopt;
  const std::optional<QString> auth = definition.authKey ? screen->value(*definition.authKey) : std::nullopt;
  const AiGenerationRuntimeSetup setup = screen->m_providers.read(aiGenerationRuntimeSetupProvider);
  auto http = std::make_shared<QtAccountHttpClient>();
  QString status;
  try {
    std::vector<AiModelInfo> models;
    // Every name other than "OpenAI" goes to the Gemini client, so a cloud provider with another
    // protocol needs a branch of its own here.
    if (definition.name == QStringLiteral("OpenAI")) {
      HttpOpenAiClient client(http, endpoint, model, *setup.timers, setup.limits);
      models = co_await client.listModels(credential);
    } else {
      HttpGeminiClient client(parseGeminiAuthStyle(auth), endpoint, model, http, *setup.timers, setup.limits);
      models = co_await client.listModels(credential);
    }
    // The test counts as passed when the models could be listed, even if there are none: 12 models
    // give "Connected (12 models discovered)", an empty list gives 0.
    status = QStringLiteral("Connected (%1 models discovered)").arg(models.size());
  } catch (...) {
    status = QStringLiteral("Connection failed: ") + aiErrorText(std::current_exception());
  }
  http.reset();
  if (!screen) co_return;
  // Replaces the "Testing..." text that testConnection stored under the same name, and the rebuild
  // puts the outcome on the card.
  screen->m_testStatus.insert(definition.name, status);
  screen->rebuild();
}

}  // namespace zelk
