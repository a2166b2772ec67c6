/*
 * Shows the characters linked to a novel in a card and lets the user add another. The constructor
 * draws the card once and starts loadProjection(), which ends in the shown or the failed phase. A
 * click on the add button leads through addLink() to addLinkTask(), which takes over the
 * projection its callback returns. These steps change the members first and then call rebuild(),
 * which throws the content away and builds it again from the current state.
 */
#include "features/novel_workspaces/presentation/workspace_projection_card.h"

#include "core/async/launch_action.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_text_colours.h"
#include "design_system/zelk_theme_context.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

QLabel* heading() {
  auto* label = new QLabel(QStringLiteral("Linked Characters"));
  label->setObjectName(QStringLiteral("linked-characters-heading"));
  QFont font = label->font();
  font.setBold(true);
  font.setPixelSize(16);
  label->setFont(font);
  return label;
}

}  // namespace

WorkspaceProjectionCard::WorkspaceProjectionCard(Load load, LinkCallback link, QWidget* parent)
    : QFrame(parent), m_load(std::move(load)), m_link(std::move(link)) {
  setObjectName(QStringLiteral("workspace-projection-card"));
  setFrameShape(QFrame::StyledPanel);
  m_body = new QVBoxLayout(this);
  m_body->setContentsMargins(12, 10, 12, 12);
  m_body->setSpacing(6);
  // Drawn before the load starts, so the card has content while it waits.
  rebuild();
  async::launchAction(this, QStringLiteral("Load workspace"), loadProjection());
}

// The card may be destroyed during the await, so self is tested before members are touched again,
// in the handler too. The callback is copied to outlive the card.
QCoro::Task<void> WorkspaceProjectionCard::loadProjection() {
  const QPointer<WorkspaceProjectionCard> self = this;
  const Load load = m_load;
  std::optional<WorkspaceProjection> loaded;
  try {
    if (load) loaded = co_await load();
  } catch (...) {
    if (self) {
      m_phase = Phase::failed;
      rebuild();
    }
    co_return;
  }
  if (!self) co_return;
  m_projection = std::move(loaded);
  // Without a value the load counts as failed, so the shown phase implies a projection; rebuild()
  // dereferences it on that basis.
  m_phase = m_projection ? Phase::shown : Phase::failed;
  rebuild();
}

void WorkspaceProjectionCard::addLink() {
  // A request is dropped while another is running. The projection must exist because addLinkTask()
  // reads the novel id from it without a test.
  if (!m_link || !m_projection || m_busy) return;
  async::launchAction(this, QStringLiteral("Add link"), addLinkTask());
}

QCoro::Task<void> WorkspaceProjectionCard::addLinkTask() {
  const QPointer<WorkspaceProjectionCard> self = this;
  const LinkCallback link = m_link;
  const QString novelId = m_projection->novelWorkspaceId();
  // Set before the await, so that the rebuilt button is disabled and the previous error is gone
  // while the callback runs.
  m_busy = true;
  m_error.reset();
  rebuild();
  std::optional<WorkspaceProjection> updated;
  try {
    updated = co_await link(novelId);
  } catch (...) {
    if (self) {
      m_busy = false;
      m_error = QStringLiteral("Unable to add character link.");
      rebuild();
    }
    co_return;
  }
  if (!self) co_return;
  m_busy = false;
  // An empty result keeps the current list and shows no error.
  if (updated) m_projection = std::move(updated);
  rebuild();
}

void WorkspaceProjectionCard::rebuild() {
  while (QLayoutItem* item = m_body->takeAt(0)) {
    if (QWidget* old = item->widget()) {
      // Deletion is deferred because rebuild() can run inside the clicked signal of the very
      // button it removes. Until then the widget is hidden, and without its name a lookup cannot
      // confuse it with its replacement.
      old->setObjectName(QString());
      old->hide();
      old->deleteLater();
    }
    delete item->layout();
    delete item;
  }
  if (m_phase != Phase::shown) {
    m_body->addWidget(heading());
    m_body->addWidget(new QLabel(m_phase == Phase::loading ? QStringLiteral("Loading linked characters…")
                                                           : QStringLiteral("Unable to load linked characters.")));
    return;
  }
  auto* header = new QWidget;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(heading(), 1);
  if (m_link && !m_projection->novelWorkspaceId().isEmpty()) {
    auto* add = new QPushButton(QStringLiteral("+"));
    add->setObjectName(QStringLiteral("link-character-button"));
    add->setToolTip(QStringLiteral("Link character"));
    add->setMinimumWidth(36);
    add->setEnabled(!m_busy);
    connect(add, &QPushButton::clicked, this, &WorkspaceProjectionCard::addLink);
    row->addWidget(add);
  }
  m_body->addWidget(header);
  const std::vector<NovelCharacterLink>& links = m_projection->links();
  if (links.empty()) {
    m_body->addWidget(new QLabel(m_link ? QStringLiteral("No linked characters")
                                        : QStringLiteral("Select or create a character to link it here.")));
  }
  bool first = true;
  for (const NovelCharacterLink& link : links) {
    // The rule goes before every entry except the first: three links get two rules.
    if (!first) {
      auto* rule = new QFrame;
      rule->setFrameShape(QFrame::HLine);
      rule->setFrameShadow(QFrame::Plain);
      m_body->addWidget(rule);
    }
    first = false;
    auto* line = new QLabel(link.characterId() + QStringLiteral(" · ") + link.role());
    line->setObjectName(QStringLiteral("linked-character-") + link.linkId());
    line->setWordWrap(true);
    // Room for two lines of text plus 4 pixels; a line spacing of 17 gives 38.
    line->setMaximumHeight(2 * line->fontMetrics().lineSpacing() + 4);
    m_body->addWidget(line);
  }
  // Added below the list, which stays visible after a failed attempt.
  if (m_error) {
    auto* error = new QLabel(*m_error);
    error->setObjectName(QStringLiteral("linked-characters-error"));
    error->setStyleSheet(QStringLiteral("color: %1;").arg(dangerText(ZelkThemeContext::palette()).name()));
    m_body->addWidget(error);
  }
}

}  // namespace zelk
