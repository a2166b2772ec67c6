/*
 * Shows the agents derived from the tool registry, the mounted tools and a task card, and runs a
 * task with the picked agent. The method rebuild derives the agents again and replaces everything
 * below the task card; the constructor, the refresh button and a successful server connection call
 * it. A task goes from run through runAndShow and runAgentTask to finishRun, and m_running turns
 * away a second task meanwhile. Both coroutines here hold the screen through a QPointer, since it
 * may be destroyed while they wait.
 */
#include "features/agents/presentation/agent_workspace_screen.h"

#include "core/async/launch_action.h"
#include "core/platform/timer_source.h"
#include "core/state/provider_container.h"
#include "design_system/zelk_card.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_qt_style.h"
#include "features/agents/application/agent_from_tools.h"
#include "features/agents/application/agent_providers.h"
#include "features/agents/application/mcp_server_runtime.h"
#include "features/agents/application/tool_registry.h"
#include "features/agents/presentation/agent_screen_parts.h"
#include "features/agents/presentation/agent_task_card.h"
#include "features/agents/presentation/agent_task_run.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

// Connects the enabled servers, then rebuilds the screen so that their tools appear. The runtime
// and store are shared pointers held by the coroutine, so they last through the wait even if the
// screen does not. When no server connected, the parts already shown are kept.
QCoro::Task<void> autoConnect(QPointer<AgentWorkspaceScreen> screen, std::shared_ptr<agent::McpServerRuntime> runtime,
                              std::shared_ptr<agent::McpServerConfigStore> store) {
  const QStringList connected = co_await agent::connectEnabledServers(runtime, store, TimerSource::system());
  if (screen && !connected.isEmpty()) screen->rebuild();
}

// Gives back two things: the card to place in a layout, and through `column` the layout inside it
// that the caller fills. Whatever `column` pointed to before is overwritten.
QWidget* cardOf(QVBoxLayout*& column, const char* name) {
  auto* body = new QWidget;
  column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto* card = new ZelkCard(body);
  card->setObjectName(QLatin1String(name));
  return card;
}

}  // namespace

AgentWorkspaceScreen::AgentWorkspaceScreen(ProviderContainer& providers, QWidget* parent)
    : QWidget(parent), m_providers(providers) {
  setObjectName(QStringLiteral("agent-workspace-screen"));
  setAttribute(Qt::WA_StyledBackground, true);
  setSurfaceRole(this, QStringLiteral("canvas"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  QToolButton* refresh = agentIconButton(ZelkIcons::kRefresh, QStringLiteral("Refresh tools"),
                                         QStringLiteral("agent-refresh-tools"));
  // Refreshing only reads the registry again; it does not connect any server.
  connect(refresh, &QToolButton::clicked, this, [this] { rebuild(); });
  outer->addWidget(agentAppBar(QStringLiteral("AGENT WORKSPACE"), refresh));

  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget;
  m_column = new QVBoxLayout(content);
  m_column->setContentsMargins(24, 20, 24, 24);
  m_column->setSpacing(16);
  // The task card is made once and stays outside the parts that rebuild replaces, so the typed
  // task and the last result survive a refresh.
  m_card = new AgentTaskCard([this] { run(); });
  m_column->addWidget(m_card);
  m_column->addStretch(1);
  scroll->setWidget(content);
  outer->addWidget(scroll, 1);

  // The registry has to be set before the first rebuild, which reads it. That rebuild shows the
  // tools already registered; autoConnect calls for another if servers add more.
  m_registry = providers.read(agent::agentToolRegistryProvider);
  rebuild();
  async::launchAction(this, QStringLiteral("Connect servers"),
                      autoConnect(QPointer<AgentWorkspaceScreen>(this), providers.read(agent::mcpServerRuntimeProvider),
                                  providers.read(agent::mcpServerConfigStoreProvider)));
}

void AgentWorkspaceScreen::rebuild() {
  // The agents come first because buildParts reads m_agents for the picker and the agent list.
  m_agents = agent::AgentFromTools::derive(*m_registry);
  if (m_parts) {
    // The old parts may hold the control whose signal led here.
    m_parts->hide();
    // Deletion waits for the event loop, so the old parts are still in the layout when the new
    // ones go in. Hiding them first keeps both from showing together.
    m_parts->deleteLater();
  }
  m_parts = buildParts();
  // Index 0 is the task card, so index 1 puts the new parts directly below it and above the
  // closing stretch.
  m_column->insertWidget(1, m_parts);
}

// Returns a copy, so a run keeps its agent even if a rebuild replaces m_agents. When the picked id
// is no longer listed, the first agent stands in, but m_selectedAgentId is kept and applies again
// if that agent comes back.
std::optional<agent::AgentDefinition> AgentWorkspaceScreen::currentAgent() const {
  if (m_agents.empty()) return std::nullopt;
  for (const agent::AgentDefinition& agent : m_agents) {
    if (m_selectedAgentId && agent.id == *m_selectedAgentId) return agent;
  }
  return m_agents.front();
}

QWidget* AgentWorkspaceScreen::buildParts() {
  auto* parts = new QWidget;
  auto* column = new QVBoxLayout(parts);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);

  if (!m_agents.empty()) {
    QVBoxLayout* pickerColumn = nullptr;
    QWidget* picker = cardOf(pickerColumn, "agent-picker");
    pickerColumn->addWidget(agentLabel(QStringLiteral("Agent"), ZelkTextRole::titleMedium));
    auto* choices = new QComboBox;
    choices->setObjectName(QStringLiteral("agent-picker-field"));
    choices->setAccessibleName(QStringLiteral("Agent"));
    // There is a value here because m_agents is not empty, so the loop can dereference it without
    // a check.
    const std::optional<agent::AgentDefinition> current = currentAgent();
    for (const agent::AgentDefinition& agent : m_agents) {
      choices->addItem(agent.name, agent.id);
      if (agent.id == current->id) choices->setCurrentIndex(choices->count() - 1);
    }
    // The activated signal fires for a choice by the user and not when code sets the index, so
    // preselecting an agent does not count as a pick. The id is stored rather than the index,
    // because a rebuild may change the order.
    connect(choices, &QComboBox::activated, this,
            [this, choices](int index) { m_selectedAgentId = choices->itemData(index).toString(); });
    pickerColumn->addWidget(choices);
    QLabel* hint = agentLabel(QStringLiteral("A run is limited to the tools this agent owns."), ZelkTextRole::bodySmall);
    setFieldHint(hint);
    pickerColumn->addWidget(hint);
    column->addWidget(picker);
  }

  // One list serves the heading, the rows and the check for missing tools, so the three agree.
  const std::vector<agent::AgentTool> tools = m_registry->descriptors();
  QVBoxLayout* toolsColumn = nullptr;
  QWidget* toolsCard = cardOf(toolsColumn, "agent-tools-card");
  toolsColumn->addWidget(agentLabel(QStringLiteral("Tools mounted (%1)").arg(tools.size()), ZelkTextRole::titleMedium,
                                    QStringLiteral("agent-tools-heading")));
  if (tools.empty()) {
    toolsColumn->addWidget(agentLabel(QStringLiteral("No tools yet. Connect an MCP server and its tools appear here."),
                                      ZelkTextRole::bodyMedium, QStringLiteral("agent-tools-empty")));
  } else {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    // The fixed minimum keeps the tool names aligned behind "read" and "write", and the second
    // column takes the remaining width.
    grid->setColumnMinimumWidth(0, 44);
    grid->setColumnStretch(1, 1);
    int row = 0;
    for (const agent::AgentTool& tool : tools) {
      QLabel* risk = agentLabel(tool.risk == agent::ToolRisk::readOnly ? QStringLiteral("read") : QStringLiteral("write"),
                                ZelkTextRole::labelMedium);
      // agentLabel turns wrapping on, which could break this short word in the narrow column.
      risk->setWordWrap(false);
      grid->addWidget(risk, row, 0, Qt::AlignTop);
      auto* text = new QWidget;
      text->setObjectName(QStringLiteral("agent-tool-row"));
      auto* lines = new QVBoxLayout(text);
      lines->setContentsMargins(0, 0, 0, 0);
      lines->setSpacing(2);
      lines->addWidget(agentLabel(tool.name, ZelkTextRole::bodyMedium));
      if (!tool.description.isEmpty()) {
        QLabel* description = agentLabel(tool.description, ZelkTextRole::bodySmall);
        setFieldHint(description);
        lines->addWidget(description);
      }
      grid->addWidget(text, row, 1);
      ++row;
    }
    toolsColumn->addLayout(grid);
  }
  column->addWidget(toolsCard);

  // A set of names for the agent rows below, so that marking unregistered tools does not search
  // the tool list for each name.
  QSet<QString> registered;
  for (const agent::AgentTool& tool : tools) registered.insert(tool.name);
  QVBoxLayout* agentsColumn = nullptr;
  QWidget* agentsCard = cardOf(agentsColumn, "agent-agents-card");
  agentsColumn->addWidget(agentLabel(QStringLiteral("Agents defined (%1)").arg(m_agents.size()),
                                     ZelkTextRole::titleMedium, QStringLiteral("agent-agents-heading")));
  if (m_agents.empty()) {
    agentsColumn->addWidget(
        agentLabel(QStringLiteral("No agents defined."), ZelkTextRole::bodyMedium, QStringLiteral("agent-agents-empty")));
  }
  for (const agent::AgentDefinition& agent : m_agents) {
    auto* entry = new QWidget;
    entry->setObjectName(QStringLiteral("agent-row"));
    auto* lines = new QVBoxLayout(entry);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    lines->addWidget(agentLabel(agent.name, ZelkTextRole::bodyLarge, QStringLiteral("agent-row-name")));
    QStringList names;
    for (const QString& name : agent.toolNames) {
      // With only "fs.read" registered, an agent that owns "fs.read" and "fs.write" is listed as
      // "fs.read, fs.write (missing)".
      names << (registered.contains(name) ? name : name + QStringLiteral(" (missing)"));
    }
    QLabel* owned = agentLabel(names.join(QStringLiteral(", ")), ZelkTextRole::bodySmall,
                               QStringLiteral("agent-row-tools"));
    setFieldHint(owned);
    lines->addWidget(owned);
    agentsColumn->addWidget(entry);
  }
  column->addWidget(agentsCard);
  return parts;
}

namespace {

QCoro::Task<void> runAndShow(QPointer<AgentWorkspaceScreen> screen, ProviderContainer* providers,
                             std::shared_ptr<agent::ToolRegistry> registry, QString task,
                             std::optional<agent::AgentDefinition> agent,
                             std::function<void(AgentTaskResult)> finish) {
  AgentTaskResult result = co_await runAgentTask(providers, std::move(registry), std::move(task), std::move(agent));
  // The finish callback captures the screen as a bare pointer, so it may be called only while the
  // QPointer is still set. Nothing suspends between the check and the call.
  if (screen) finish(std::move(result));
}

}  // namespace

void AgentWorkspaceScreen::run() {
  const QString task = m_card->taskText().trimmed();
  // A blank task is ignored. The m_running check holds even if this is reached by another way than
  // the disabled button.
  if (task.isEmpty() || m_running) return;
  // The agent is fixed at this point; picking another one during the run affects only the next
  // task.
  std::optional<agent::AgentDefinition> agent = currentAgent();
  // The state is set before the launch because the coroutine might finish without suspending. Set
  // afterwards, m_running would overwrite what finishRun stored and the screen would stay in its
  // running state.
  m_running = true;
  m_outcome.reset();
  m_error.reset();
  m_card->setRunState(m_running, m_outcome, m_error);
  auto finish = [this](AgentTaskResult result) { finishRun(std::move(result.outcome), std::move(result.error)); };
  async::launchAction(this, QStringLiteral("Run agent"),
                      runAndShow(QPointer<AgentWorkspaceScreen>(this), &m_providers, m_registry, task, std::move(agent),
                                 std::move(finish)));
}

// Stores the result and opens the screen for the next task. Clearing m_running is essential, since
// run turns every task away while it is set; runAgentTask returns failures as text, so failed runs
// come through here too.
void AgentWorkspaceScreen::finishRun(std::optional<agent::ToolChatOutcome> outcome, std::optional<QString> error) {
  m_outcome = std::move(outcome);
  m_error = std::move(error);
  m_running = false;
  m_card->setRunState(m_running, m_outcome, m_error);
}

}  // namespace zelk
