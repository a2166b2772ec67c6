/*
 * Draws the stored list of MCP servers and turns presses on it into asynchronous work. A press
 * starts a coroutine that holds shared pointers to the services and a QPointer to the screen, and
 * the coroutine reports back through one of the screen's public methods. Those update the member
 * state, and showServers() then draws the page again from that state and the runtime's live
 * connections. Changes to the list work on a copy: persist() stores it, and m_servers takes it
 * over in listSaved(). Connecting runs apart from storing, with its progress kept by server id.
 */
#include "features/agents/presentation/mcp_servers_screen.h"

#include "core/async/launch_action.h"
#include "core/diagnostics/ai_error_text.h"
#include "core/platform/file_dialogs.h"
#include "core/platform/text_scale.h"
#include "core/platform/timer_source.h"
#include "core/state/provider_container.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_button.h"
#include "design_system/zelk_card.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_text_colours.h"
#include "design_system/zelk_theme_context.h"
#include "features/agents/application/agent_providers.h"
#include "features/agents/application/mcp_server_config_store.h"
#include "features/agents/application/mcp_server_runtime.h"
#include "features/agents/application/tool_registry.h"
#include "features/agents/presentation/agent_screen_parts.h"
#include "features/agents/presentation/agent_task_card.h"
#include "features/agents/presentation/agent_task_run.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelk {

using agent::McpServerConfig;
using agent::McpServerPreset;

QString uniqueMcpServerId(const QString& base, const QStringList& taken) {
  // The pattern knows lower-case letters only, so toLower() must come first: "GitHub" would
  // otherwise turn into "-it-ub".
  static const QRegularExpression others(QStringLiteral("[^a-z0-9]+"));
  // For example "My Server (2)!" becomes "my-server-2-" here, and the loops below trim it to
  // "my-server-2".
  QString id = base.toLower().replace(others, QStringLiteral("-"));
  while (id.startsWith(QLatin1Char('-'))) id.remove(0, 1);
  while (id.endsWith(QLatin1Char('-'))) id.chop(1);
  // A label with no Latin letter or digit, such as one in Cyrillic, has nothing left at this
  // point. The fallback goes through the same check against the taken ids, so a second such server
  // gets "server-2".
  if (id.isEmpty()) id = QStringLiteral("server");
  if (!taken.contains(id)) return id;
  // The loop ends because the list of taken ids is finite. With "files" and "files-2" taken, it
  // tries "files-2", then returns "files-3".
  for (int n = 2;; ++n) {
    const QString candidate = id + QLatin1Char('-') + QString::number(n);
    if (!taken.contains(candidate)) return candidate;
  }
}

namespace {

// For a server "files" of version "1.2" with three tools this gives "Connected to files 1.2 — 3
// tools".
QString connectedText(const agent::McpServerConnection& connection) {
  return QStringLiteral("Connected to %1 %2 — %3 tools")
      .arg(connection.serverName, connection.serverVersion)
      .arg(connection.toolNames.size());
}

// The form for a new server or one being edited; it closes only with a
// complete entry.
class McpServerDialog final : public QDialog {
 public:
  // Without an entry the form starts empty and enabled. With one it shows that entry's values and
  // keeps the entry, so that trySave() can reuse its id.
  McpServerDialog(const std::optional<McpServerConfig>& entry, QStringList takenIds, QWidget* parent)
      : QDialog(parent), m_entry(entry), m_takenIds(std::move(takenIds)) {
    setObjectName(QStringLiteral("mcp-server-dialog"));
    setWindowTitle(entry ? QStringLiteral("Edit server") : QStringLiteral("Add MCP server"));
    setMinimumWidth(460);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(6);
    column->addWidget(agentLabel(windowTitle(), ZelkTextRole::titleLarge, QStringLiteral("mcp-server-dialog-title")));
    column->addSpacing(8);
    m_label = addLine(column, QStringLiteral("Label"), QStringLiteral("mcp-server-label"), entry ? entry->label : QString());
    m_command =
        addLine(column, QStringLiteral("Command"), QStringLiteral("mcp-server-command"), entry ? entry->command : QString());
    QLabel* commandHint = new QLabel(QStringLiteral("The executable to start, e.g. npx or node."));
    setFieldHint(commandHint);
    column->addWidget(commandHint);
    column->addSpacing(6);
    auto* argumentsLabel = new QLabel(QStringLiteral("Arguments (one per line)"));
    setFieldHint(argumentsLabel);
    column->addWidget(argumentsLabel);
    // One argument per line is the reverse of the split in trySave(), so the arguments of an
    // edited server come back as the same list.
    m_arguments = new QPlainTextEdit(entry ? entry->arguments.join(QLatin1Char('\n')) : QString());
    m_arguments->setObjectName(QStringLiteral("mcp-server-arguments"));
    m_arguments->setAccessibleName(QStringLiteral("Arguments (one per line)"));
    // Tab moves on to the next field; by default the editor would insert a tab character and hold
    // the keyboard focus.
    m_arguments->setTabChangesFocus(true);
    // Room for four lines of text plus 18 pixels: with a line spacing of 17 the height is 86.
    m_arguments->setFixedHeight(4 * m_arguments->fontMetrics().lineSpacing() + 18);
    column->addWidget(m_arguments);
    QLabel* argumentsHint =
        new QLabel(QStringLiteral("Each line is passed as a separate argument, so a path with spaces needs no quoting."));
    argumentsHint->setWordWrap(true);
    setFieldHint(argumentsHint);
    column->addWidget(argumentsHint);
    column->addSpacing(6);
    m_enabled = new QCheckBox(QStringLiteral("Enabled"));
    m_enabled->setObjectName(QStringLiteral("mcp-server-enabled"));
    m_enabled->setChecked(entry ? entry->enabled : true);
    column->addWidget(m_enabled);
    m_error = agentLabel(QString(), ZelkTextRole::bodyMedium, QStringLiteral("mcp-server-error"));
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(dangerText(ZelkThemeContext::palette()).name()));
    m_error->hide();
    column->addWidget(m_error);
    column->addSpacing(8);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("mcp-server-cancel"));
    setButtonVariant(cancel, QStringLiteral("text"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    auto* save = new QPushButton(QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("mcp-server-save"));
    setButtonVariant(save, QStringLiteral("filled"));
    // As the default button, Save is also pressed by Enter in one of the single-line fields, while
    // Enter in the arguments editor starts a new line.
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, [this] { trySave(); });
    buttons->addWidget(save);
    column->addLayout(buttons);
  }

  // Hides QDialog::result(), which returns an int. It holds a value once trySave() has accepted
  // the form, and the caller must go through a McpServerDialog pointer to reach it.
  const std::optional<McpServerConfig>& result() const { return m_result; }

 private:
  static QLineEdit* addLine(QVBoxLayout* column, const QString& label, const QString& name, const QString& text) {
    auto* caption = new QLabel(label);
    setFieldHint(caption);
    column->addWidget(caption);
    auto* field = new QLineEdit(text);
    field->setObjectName(name);
    field->setAccessibleName(label);
    column->addWidget(field);
    return field;
  }

  void trySave() {
    const QString label = m_label->text().trimmed();
    const QString command = m_command->text().trimmed();
    // Both texts are trimmed already, so a field with nothing but spaces counts as empty. The form
    // stays open with what was typed.
    if (label.isEmpty() || command.isEmpty()) {
      m_error->setText(QStringLiteral("A label and a command are both required."));
      m_error->show();
      return;
    }
    QStringList arguments;
    // Blank lines are dropped and outer spaces removed, while inner spaces stay: the lines "-y",
    // "" and " /my files " give the two arguments "-y" and "/my files".
    for (const QString& line : m_arguments->toPlainText().split(QLatin1Char('\n'))) {
      const QString trimmed = line.trimmed();
      if (!trimmed.isEmpty()) arguments << trimmed;
    }
    // An edited server keeps its id even when its label changes, because applyEdit(), the status
    // lines and the runtime find it by that id. A new id is made from the label for new entries
    // only.
    const QString id = m_entry ? m_entry->id : uniqueMcpServerId(label, m_takenIds);
    // The result must be set before accept(), since that emits accepted() and the handler in
    // openDialog() reads it at once.
    m_result = McpServerConfig{id, label, command, arguments, m_enabled->isChecked()};
    accept();
  }

  std::optional<McpServerConfig> m_entry;
  QStringList m_takenIds;
  QLineEdit* m_label;
  QLineEdit* m_command;
  QPlainTextEdit* m_arguments;
  QCheckBox* m_enabled;
  QLabel* m_error;
  std::optional<McpServerConfig> m_result;
};

// The parameters of these coroutines are taken by value because the coroutine frame outlives the
// call that started it. The shared pointer keeps the store alive across the wait, and the QPointer
// turns null if the screen is destroyed meanwhile.
QCoro::Task<void> loadList(QPointer<McpServersScreen> screen, std::shared_ptr<agent::McpServerConfigStore> store) {
  std::vector<McpServerConfig> servers = co_await store->load();
  if (screen) screen->listLoaded(std::move(servers));
}

QCoro::Task<void> autoConnectAll(QPointer<McpServersScreen> screen, std::shared_ptr<agent::McpServerRuntime> runtime,
                                 std::shared_ptr<agent::McpServerConfigStore> store) {
  const QStringList connected = co_await agent::connectEnabledServers(runtime, store, TimerSource::system());
  if (screen) screen->autoConnected(connected);
}

QCoro::Task<void> connectOne(QPointer<McpServersScreen> screen, std::shared_ptr<agent::McpServerRuntime> runtime,
                             McpServerConfig server) {
  QString status;
  // Any failure becomes a status text, so connectFinished() is reached either way. It takes the id
  // out of m_connecting; if an exception left this coroutine, later presses of Connect for this
  // server would be ignored.
  try {
    const agent::McpServerConnection connection = co_await runtime->connect(server);
    status = connectedText(connection);
  } catch (...) {
    status = QStringLiteral("Failed: ") + aiErrorText(std::current_exception());
  }
  if (screen) screen->connectFinished(server.id, status);
}

QCoro::Task<void> pickAndAdd(QPointer<McpServersScreen> screen, std::shared_ptr<FileDialogs> dialogs,
                             std::function<void(QString)> add) {
  const std::optional<QString> folder = co_await dialogs->pickFolder(screen.data());
  // The screen is checked again because it may have closed while the dialog was open. No folder or
  // a blank one ends the add without a message, and nothing is stored.
  if (!screen || !folder || folder->trimmed().isEmpty()) co_return;
  add(*folder);
}

// The container comes as a plain pointer, so nothing here keeps it alive: it must outlive the run.
// The registry is shared and needs no such care.
QCoro::Task<void> runAllTools(QPointer<McpServersScreen> screen, ProviderContainer* providers,
                              std::shared_ptr<agent::ToolRegistry> registry, QString task) {
  AgentTaskResult result = co_await runAgentTask(providers, std::move(registry), std::move(task), std::nullopt);
  if (screen) screen->runFinished(std::move(result.outcome), std::move(result.error));
}

// The list is shown once it is stored; a list that could not be stored is
// never shown as if it were.
QCoro::Task<void> saveList(QPointer<McpServersScreen> screen, std::shared_ptr<agent::McpServerConfigStore> store,
                           std::vector<McpServerConfig> servers) {
  // An empty text stands for success further down.
  QString failure;
  try {
    // The list is not moved into the store, because listSaved() needs it afterwards. A save under
    // way goes on when the screen closes; just the report is dropped.
    co_await store->save(servers);
  } catch (...) {
    failure = aiErrorText(std::current_exception());
  }
  if (!screen) co_return;
  if (failure.isEmpty()) {
    screen->listSaved(std::move(servers));
  } else {
    screen->saveFailed(failure);
  }
}

}  // namespace

// Builds the three pages once: loading, empty and list. Later changes switch between them and
// replace the tiles, while the task card stays the same widget and so keeps the text typed into
// it.
McpServersScreen::McpServersScreen(ProviderContainer& providers, std::function<void(const QString&)> push,
                                   QWidget* parent)
    : QWidget(parent),
      m_providers(providers),
      m_push(std::move(push)),
      m_store(std::make_shared<agent::SharedPreferencesMcpServerConfigStore>(providers.read(userPreferencesProvider))) {
  setObjectName(QStringLiteral("mcp-servers-screen"));
  setAttribute(Qt::WA_StyledBackground, true);
  setSurfaceRole(this, QStringLiteral("canvas"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  auto* agentButton = new QPushButton(QStringLiteral("Agent"));
  agentButton->setObjectName(QStringLiteral("mcp-open-agent"));
  setButtonVariant(agentButton, QStringLiteral("text"));
  // The icon is drawn in the accent colour of the current palette, so it has to be made again at
  // each theme change. With the button as the context object, the connection ends when the button
  // is destroyed.
  const auto paintAgentIcon = [agentButton] {
    agentButton->setIcon(ZelkIcons::icon(QStringLiteral("agents_smart_toy"), ZelkThemeContext::palette().accent));
  };
  paintAgentIcon();
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, agentButton, paintAgentIcon);
  connect(agentButton, &QPushButton::clicked, this, [this] {
    if (m_push) m_push(QStringLiteral("/ai/agent"));
  });
  m_addMenu = agentIconButton(ZelkIcons::kAdd, QStringLiteral("Add server"), QStringLiteral("mcp-add-server"));
  m_addMenu->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(m_addMenu);
  menu->setObjectName(QStringLiteral("mcp-add-server-menu"));
  for (const McpServerPreset& preset : agent::mcpServerPresets()) {
    // The preset is captured by value, since the action outlives the loop variable.
    menu->addAction(preset.label, this, [this, preset] { addPreset(preset); });
  }
  menu->addSeparator();
  menu->addAction(QStringLiteral("Custom server…"), this, [this] { openDialog(std::nullopt); });
  m_addMenu->setMenu(menu);
  // Adding stays off until the list is loaded. An add stores a copy of m_servers plus the new
  // entry, so one made while m_servers is still empty would overwrite the stored servers with a
  // list of one.
  m_addMenu->setEnabled(false);
  outer->addWidget(agentAppBar(QStringLiteral("MCP SERVERS"), agentButton, m_addMenu));

  m_pages = new QStackedWidget;
  m_loadingPage = new QWidget;
  auto* loadingColumn = new QVBoxLayout(m_loadingPage);
  auto* progress = new QProgressBar;
  progress->setObjectName(QStringLiteral("mcp-servers-loading"));
  // A range of 0 to 0 makes the bar a busy indicator without a percentage.
  progress->setRange(0, 0);
  progress->setTextVisible(false);
  progress->setFixedWidth(160);
  loadingColumn->addWidget(progress, 0, Qt::AlignCenter);
  m_pages->addWidget(m_loadingPage);
  m_emptyPage = buildEmptyState();
  m_pages->addWidget(m_emptyPage);

  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget;
  m_listColumn = new QVBoxLayout(content);
  m_listColumn->setContentsMargins(24, 20, 24, 24);
  m_listColumn->setSpacing(16);
  // The card takes index 0 of the column and the stretch follows it; showServers() relies on this
  // when it inserts the tiles at index 1.
  m_card = new AgentTaskCard([this] { runTask(); });
  m_listColumn->addWidget(m_card);
  m_listColumn->addStretch(1);
  scroll->setWidget(content);
  m_listPage = scroll;
  m_pages->addWidget(m_listPage);
  outer->addWidget(m_pages, 1);
  // Comes after the card, the add button and the pages are made, because showServers() uses them
  // all. With m_loading still true it picks the loading page.
  showServers();

  const QPointer<McpServersScreen> self(this);
  // The list shows from the next turn on, so the page is in place first.
  QTimer::singleShot(
      0, this, [this, self] { async::launchAction(this, QStringLiteral("Load servers"), loadList(self, m_store)); });
  // This does not wait for the list to load. If connections are reported first, their status lines
  // are kept in m_status and appear with the tiles.
  async::launchAction(this, QStringLiteral("Connect servers"), autoConnectAll(self, runtime(), m_store));
}

// Read from the providers on first use and then kept, so the calls on this screen go to the same
// runtime object.
std::shared_ptr<agent::McpServerRuntime> McpServersScreen::runtime() {
  if (!m_runtime) m_runtime = m_providers.read(agent::mcpServerRuntimeProvider);
  return m_runtime;
}

QStringList McpServersScreen::takenIds() const {
  QStringList ids;
  for (const McpServerConfig& server : m_servers) ids << server.id;
  return ids;
}

// Clearing m_loading before the redraw is what unlocks the add button and lets showServers() leave
// the loading page.
void McpServersScreen::listLoaded(std::vector<McpServerConfig> servers) {
  m_servers = std::move(servers);
  m_loading = false;
  showServers();
}

// The argument only tells whether anything was connected. The status lines come from the runtime's
// full list of connections, so servers that were connected before this screen opened get theirs
// too.
void McpServersScreen::autoConnected(const QStringList& connected) {
  if (connected.isEmpty()) return;
  for (const agent::McpServerConnection& connection : runtime()->connections()) {
    m_status.insert(connection.config.id, connectedText(connection));
  }
  showServers();
}

// Taking the id out of m_connecting allows the next attempt, after a failure as well as after a
// success.
void McpServersScreen::connectFinished(const QString& id, const QString& status) {
  m_connecting.remove(id);
  m_status.insert(id, status);
  showServers();
}

// Only the card is updated; the tiles do not depend on the run.
void McpServersScreen::runFinished(std::optional<agent::ToolChatOutcome> outcome, std::optional<QString> error) {
  m_outcome = std::move(outcome);
  m_error = std::move(error);
  m_running = false;
  m_card->setRunState(m_running, m_outcome, m_error);
}

// Must be called after a change to m_servers, m_status or the connections, since the tiles are a
// snapshot and do not follow them. It can be called at any time after construction: while loading
// it just refreshes the button and the card.
void McpServersScreen::showServers() {
  m_addMenu->setEnabled(!m_loading);
  m_card->setRunState(m_running, m_outcome, m_error);
  if (m_loading) {
    m_pages->setCurrentWidget(m_loadingPage);
    return;
  }
  if (m_servers.empty()) {
    m_pages->setCurrentWidget(m_emptyPage);
    return;
  }
  if (m_tiles) {
    // The old tiles may hold the button whose press led here.
    m_tiles->hide();
    // The deletion waits for the event loop, so old and new tiles share the column for a moment.
    // Hiding the old ones keeps them from being seen or taking up space until then.
    m_tiles->deleteLater();
  }
  m_tiles = new QWidget;
  m_tiles->setObjectName(QStringLiteral("mcp-server-tiles"));
  auto* column = new QVBoxLayout(m_tiles);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  for (const McpServerConfig& server : m_servers) column->addWidget(buildTile(server));
  // Index 1 is the place between the task card and the stretch.
  m_listColumn->insertWidget(1, m_tiles);
  m_pages->setCurrentWidget(m_listPage);
}

// Called once, from the constructor. It offers the same presets as the add menu and leads to the
// same addPreset() and openDialog() calls.
QWidget* McpServersScreen::buildEmptyState() {
  auto* page = new QScrollArea;
  page->setWidgetResizable(true);
  page->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("mcp-servers-empty"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 32, 24, 24);
  column->setSpacing(12);
  QLabel* title = agentLabel(QStringLiteral("No MCP servers yet"), ZelkTextRole::titleLarge,
                             QStringLiteral("mcp-servers-empty-title"));
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  QLabel* intro = agentLabel(
      QStringLiteral(
          "A server runs as a small background process and adds its tools to the agent. Pick one to start with."),
      ZelkTextRole::bodyMedium, QStringLiteral("mcp-servers-empty-text"));
  intro->setAlignment(Qt::AlignCenter);
  column->addWidget(intro);
  column->addSpacing(8);
  for (const McpServerPreset& preset : agent::mcpServerPresets()) {
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(agentLabel(preset.label, ZelkTextRole::titleMedium, QStringLiteral("mcp-preset-title")));
    QLabel* subtitle =
        agentLabel(preset.description + QStringLiteral(" (%1 tools)").arg(preset.toolCount), ZelkTextRole::bodyMedium,
                   QStringLiteral("mcp-preset-subtitle"));
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    auto* add = new ZelkButton(QStringLiteral("Add"), [this, preset] { addPreset(preset); });
    add->setObjectName(QStringLiteral("mcp-preset-add-") + preset.id);
    row->addWidget(add, 0, Qt::AlignVCenter);
    auto* card = new ZelkCard(body);
    card->setObjectName(QStringLiteral("mcp-preset-") + preset.id);
    // A fixed width: a wrapped subtitle in a centred card would be given its
    // one-line height.
    card->setFixedWidth(680);
    column->addWidget(card, 0, Qt::AlignHCenter);
  }
  auto* custom = new QPushButton(QStringLiteral("Custom server…"));
  custom->setObjectName(QStringLiteral("mcp-empty-custom"));
  setButtonVariant(custom, QStringLiteral("text"));
  connect(custom, &QPushButton::clicked, this, [this] { openDialog(std::nullopt); });
  column->addWidget(custom, 0, Qt::AlignHCenter);
  column->addStretch(1);
  page->setWidget(content);
  return page;
}

// Draws one server as it is now. The button callbacks hold their own copies of the server or its
// id, because m_servers is replaced whenever a list is stored.
QWidget* McpServersScreen::buildTile(const McpServerConfig& server) {
  auto* body = new QWidget;
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(16);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(4);
  titleRow->addWidget(agentLabel(server.label, ZelkTextRole::titleMedium, QStringLiteral("mcp-server-title")));
  QToolButton* edit = agentIconButton(QStringLiteral("agents_edit"), QStringLiteral("Edit"), QStringLiteral("mcp-server-edit"));
  connect(edit, &QToolButton::clicked, this, [this, server] { openDialog(server); });
  titleRow->addWidget(edit);
  QToolButton* remove =
      agentIconButton(QStringLiteral("agents_delete"), QStringLiteral("Remove"), QStringLiteral("mcp-server-remove"));
  const QString id = server.id;
  connect(remove, &QToolButton::clicked, this, [this, id] { removeServer(id); });
  titleRow->addWidget(remove);
  titleRow->addStretch(1);
  texts->addLayout(titleRow);
  // For display only: arguments are joined without quotes, so "a b" as one argument looks the same
  // as two.
  QLabel* command = agentLabel((QStringList{server.command} + server.arguments).join(QLatin1Char(' ')),
                               ZelkTextRole::bodySmall, QStringLiteral("mcp-server-command-line"));
  setFieldHint(command);
  texts->addWidget(command);

  // Asked once, so the state line, the approval text and the choice between Connect and Disconnect
  // agree within a tile.
  const bool connected = runtime()->isConnected(server.id);
  QString state;
  // The server's own read-only hint decides which of its tools an agent
  // runs without asking; the user sees that here, before any run.
  QStringList unasked;
  QStringList asked;
  if (connected) {
    for (const agent::McpServerConnection& connection : runtime()->connections()) {
      if (connection.config.id != server.id) continue;
      state = QStringLiteral("Mounted: ") + connection.toolNames.join(QStringLiteral(", "));
      // The registry lists the tools of all servers, so they are narrowed to this one by name. A
      // tool with any risk other than readOnly goes to the list that asks.
      for (const agent::AgentTool& tool : m_providers.read(agent::agentToolRegistryProvider)->descriptors()) {
        if (!connection.toolNames.contains(tool.name)) continue;
        (tool.risk == agent::ToolRisk::readOnly ? unasked : asked) << tool.name;
      }
    }
  } else if (server.enabled) {
    state = QStringLiteral("Not connected — prefix \"%1\"").arg(server.prefix());
  } else {
    state = QStringLiteral("Disabled — turn it on to connect");
  }
  texts->addWidget(agentLabel(state, ZelkTextRole::bodyMedium, QStringLiteral("mcp-server-state")));
  if (connected) {
    QStringList lines;
    // With a read-only "list" and a riskier "write" the text has two lines, "Runs without asking:
    // list" and "Asks before it runs: write". If all tools are read-only the second line is left
    // out.
    if (unasked.isEmpty()) {
      lines << QStringLiteral("Every tool asks before it runs.");
    } else {
      lines << QStringLiteral("Runs without asking: ") + unasked.join(QStringLiteral(", "));
      if (!asked.isEmpty()) lines << QStringLiteral("Asks before it runs: ") + asked.join(QStringLiteral(", "));
    }
    QLabel* approval = agentLabel(lines.join(QLatin1Char('\n')),
        ZelkTextRole::bodySmall, QStringLiteral("mcp-server-approval"));
    approval->setWordWrap(true);
    setFieldHint(approval);
    texts->addWidget(approval);
  }
  // The text of the last connection attempt, apart from the live state above. It survives redraws,
  // so a failure stays readable until the next attempt, a disconnect, an edit or a removal.
  if (m_status.contains(server.id)) {
    texts->addWidget(agentLabel(m_status.value(server.id), ZelkTextRole::bodySmall, QStringLiteral("mcp-server-status")));
  }
  row->addLayout(texts, 1);
  if (connected) {
    auto* disconnect = new QPushButton(QStringLiteral("Disconnect"));
    disconnect->setObjectName(QStringLiteral("mcp-server-disconnect"));
    setButtonVariant(disconnect, QStringLiteral("outlined"));
    connect(disconnect, &QPushButton::clicked, this, [this, id] { disconnectServer(id); });
    row->addWidget(disconnect, 0, Qt::AlignVCenter);
  } else {
    auto* connectButton = new ZelkButton(QStringLiteral("Connect"), [this, server] { connectServer(server); });
    connectButton->setObjectName(QStringLiteral("mcp-server-connect"));
    // The button stays usable while the server is starting; connectServer() itself ignores the
    // extra press.
    connectButton->setEnabled(server.enabled && server.isRunnable());
    row->addWidget(connectButton, 0, Qt::AlignVCenter);
  }
  auto* card = new ZelkCard(body);
  card->setObjectName(QStringLiteral("mcp-server-") + server.id);
  return card;
}

// A preset that needs a directory is added only after a folder is picked; the others are added at
// once, with an empty folder that addPresetAt() does not pass on.
void McpServersScreen::addPreset(const McpServerPreset& preset) {
  if (!preset.needsDirectory) {
    addPresetAt(preset, QString());
    return;
  }
  const QPointer<McpServersScreen> self(this);
  auto add = [self, preset](QString folder) {
    if (self) self->addPresetAt(preset, folder);
  };
  async::launchAction(this, QStringLiteral("Add server"),
                      pickAndAdd(self, m_providers.read(fileDialogsProvider), std::move(add)));
}

void McpServersScreen::addPresetAt(const McpServerPreset& preset, const QString& folder) {
  const McpServerConfig server = preset.toConfig(
      preset.needsDirectory ? std::optional<QString>(folder) : std::nullopt, uniqueMcpServerId(preset.id, takenIds()));
  std::vector<McpServerConfig> servers = m_servers;
  servers.push_back(server);
  persist(std::move(servers));
  // Connecting does not wait for the save. The tile appears with listSaved(), and the status kept
  // under the new id shows up with it.
  connectServer(server);
}

void McpServersScreen::openDialog(std::optional<McpServerConfig> entry) {
  auto* dialog = new McpServerDialog(entry, takenIds(), this);
  // The dialog deletes itself after closing. That deletion is deferred to the event loop, so the
  // accepted() handler below can still read the result.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  const QPointer<McpServersScreen> self(this);
  connect(dialog, &QDialog::accepted, this, [self, dialog] {
    if (self && dialog->result()) self->applyEdit(*dialog->result());
  });
  // open() returns at once and does not run a nested event loop, which is why the result is
  // handled in the connection above.
  dialog->open();
}

void McpServersScreen::applyEdit(McpServerConfig entry) {
  // A running process was started with the old settings, so it is disconnected. The edited server
  // is not connected again here; the user does that with Connect.
  async::launchAction(this, QStringLiteral("Disconnect server"), runtime()->disconnect(entry.id));
  m_status.remove(entry.id);
  std::vector<McpServerConfig> servers = m_servers;
  const auto same =
      std::find_if(servers.begin(), servers.end(), [&entry](const McpServerConfig& known) { return known.id == entry.id; });
  // A known id is replaced in place and keeps its position in the list; an id not found belongs to
  // a new server, which goes to the end.
  if (same != servers.end()) {
    *same = entry;
  } else {
    servers.push_back(entry);
  }
  persist(std::move(servers));
}

void McpServersScreen::connectServer(const McpServerConfig& server) {
  // A second press while the server is still starting would start another
  // process of it; the one starting goes on and its status line stays.
  if (m_connecting.contains(server.id)) return;
  m_status.insert(server.id, QStringLiteral("Starting ") + server.command + QStringLiteral("..."));
  m_connecting.insert(server.id);
  // The reference may belong to the callback of the pressed button, which sits in the tiles being
  // replaced here. It stays valid for the call below because showServers() defers their deletion,
  // and connectOne() then takes its own copy.
  showServers();
  async::launchAction(this, QStringLiteral("Connect server"),
                      connectOne(QPointer<McpServersScreen>(this), runtime(), server));
}

// The stored entry is left alone, so the server stays in the list and can be connected again.
void McpServersScreen::disconnectServer(const QString& id) {
  async::launchAction(this, QStringLiteral("Disconnect server"), runtime()->disconnect(id));
  m_status.remove(id);
  showServers();
}

void McpServersScreen::removeServer(const QString& id) {
  async::launchAction(this, QStringLiteral("Disconnect server"), runtime()->disconnect(id));
  m_status.remove(id);
  std::vector<McpServerConfig> servers = m_servers;
  std::erase_if(servers, [&id](const McpServerConfig& server) { return server.id == id; });
  // The tile goes once the shorter list is stored. Removing the last server brings back the empty
  // page through listSaved().
  persist(std::move(servers));
}

// Takes the complete new list, not a change to it, and leaves m_servers alone. Callers must
// therefore start from a copy of m_servers, or the other servers would be lost from the store.
void McpServersScreen::persist(std::vector<McpServerConfig> servers) {
  async::launchAction(this, QStringLiteral("Save servers"),
                      saveList(QPointer<McpServersScreen>(this), m_store, std::move(servers)));
}

void McpServersScreen::listSaved(std::vector<McpServerConfig> servers) {
  m_servers = std::move(servers);
  showServers();
}

void McpServersScreen::saveFailed(const QString& error) {
  // The list is unchanged, but the tiles still need drawing again: an edit or a removal has
  // already started a disconnect and cleared the status line.
  showServers();
  if (NoticeHost* notices = NoticeHost::of(this)) {
    notices->show(QStringLiteral("The server list could not be saved: ") + error);
  }
}

void McpServersScreen::runTask() {
  const QString task = m_card->taskText().trimmed();
  // One run at a time: m_running is set before the coroutine starts and cleared in runFinished(),
  // so a second press in between does nothing.
  if (task.isEmpty() || m_running) return;
  m_running = true;
  // The previous answer and error are cleared first, so the card does not show them beside the new
  // run.
  m_outcome.reset();
  m_error.reset();
  m_card->setRunState(m_running, m_outcome, m_error);
  async::launchAction(this, QStringLiteral("Run tools"),
                      runAllTools(QPointer<McpServersScreen>(this), &m_providers,
                                  m_providers.read(agent::agentToolRegistryProvider), task));
}

}  // namespace zelk
