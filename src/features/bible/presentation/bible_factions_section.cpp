/*
 * Shows the open project's factions as tiles and lets the user add one. load reads the list into
 * m_factions and render rebuilds the tiles from it, where an unset list gives the loading text and
 * an empty one the text for no factions. createFaction runs the dialog and reloads before it
 * announces the new faction. The coroutines check a QPointer after their waits, since the section
 * may be destroyed meanwhile.
 */
#include "features/bible/presentation/bible_factions_section.h"

#include "core/async/launch_action.h"
#include "core/platform/modal_dialog.h"
#include "database/project/project_database.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_card.h"
#include "design_system/zelk_icon_view.h"
#include "design_system/zelk_qt_style.h"
#include "features/bible/data/bible_repositories.h"
#include "features/bible/presentation/bible_create_dialogs.h"
#include "features/bible/presentation/bible_page_widgets.h"
#include "project_store/persistence/project_session.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

// Empty fields drop out together with their separator: ideology "Order" and status "Active"
// without headquarters give "Order  |  Status: Active". With all three empty the result is empty
// and the tile gets no second line.
QString factionDetail(const FactionModel& faction) {
  QStringList parts;
  if (!faction.ideology.isEmpty()) parts << faction.ideology;
  if (!faction.status.isEmpty()) parts << QStringLiteral("Status: ") + faction.status;
  if (!faction.headquarters.isEmpty()) parts << faction.headquarters;
  return parts.join(QStringLiteral("  |  "));
}

QWidget* factionTile(const FactionModel& faction, bool compact) {
  QWidget* frame = bibleTile(QStringLiteral("bible-faction-") + faction.assetId);
  auto* row = new QHBoxLayout(frame);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(10);
  row->addWidget(bibleTileIcon(QStringLiteral("bible_groups")), 0, Qt::AlignTop);
  auto* column = new QVBoxLayout;
  row->addLayout(column, 1);
  column->setSpacing(4);
  ThemedLabel* name = bibleText(faction.name, 14, QFont::Bold, primaryText, QStringLiteral("bible-faction-name"));
  name->setElided(true);
  column->addWidget(name);
  const QString detail = factionDetail(faction);
  if (!detail.isEmpty()) {
    ThemedLabel* line = bibleText(detail, 12, QFont::Normal, mutedText, QStringLiteral("bible-faction-detail"));
    capBibleLines(line, compact ? 2 : 6);
    column->addWidget(line);
  }
  return frame;
}

}  // namespace

FactionsSection::FactionsSection(ProviderContainer& providers, ProjectBibleScreen::FactionLoader loader)
    : BibleProjectSection(providers), m_loader(std::move(loader)) {
  setObjectName(QStringLiteral("bible-factions"));
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  m_list = new QVBoxLayout;
  m_list->setSpacing(8);
  column->addLayout(m_list);
  m_buttonRow = new QHBoxLayout;
  m_add = new QPushButton(QStringLiteral("+  Faksi Baru"));
  m_add->setObjectName(QStringLiteral("bible-faction-add"));
  setButtonVariant(m_add, QStringLiteral("outlined"));
  // The stretches are items 0 and 2 around the button, and render sets their factors by index, so
  // another item in this row would shift them.
  m_buttonRow->addStretch(0);
  m_buttonRow->addWidget(m_add);
  m_buttonRow->addStretch(1);
  column->addLayout(m_buttonRow);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(bibleCard(QStringLiteral("FACTIONS"), content));
  connect(m_add, &QPushButton::clicked, this,
          [this] { async::launchAction(this, QStringLiteral("Create faction"), createFaction()); });
  // The default when the caller passes no loader. It captures nothing, because a coroutine
  // lambda's captures live in the closure and not in the coroutine's frame.
  if (!m_loader) {
    m_loader = [](ProjectDatabase& database, QString projectId) -> QCoro::Task<std::vector<FactionModel>> {
      co_return FactionRepository(database).listForProject(projectId);
    };
  }
  render();
}

QCoro::Task<void> FactionsSection::load() {
  const QPointer<FactionsSection> self(this);
  // Marks this load, so that stillWanted can tell after the wait whether its result may still be
  // shown.
  const auto generation = m_generation.next();
  const std::shared_ptr<ProjectSession> open = session();
  if (!open) {
    // Back to unset, so no tile of a previously open project remains.
    m_factions.reset();
    render();
    co_return;
  }
  const QString projectId = bibleProjectIdOf(open);
  auto read = m_loader(open->database(), projectId);
  // `open` stays in the coroutine's frame during the wait and keeps the session alive for the
  // loader. The old tiles stay visible too, as m_factions is replaced only once the new list is
  // here.
  std::vector<FactionModel> factions = co_await std::move(read);
  if (!self || !stillWanted(generation, projectId)) co_return;
  m_factions = std::move(factions);
  render();
}

void FactionsSection::render() {
  clearBibleLayout(m_list);
  // The button stands at the right edge in a wide window.
  m_buttonRow->setStretch(0, m_windowCompact ? 0 : 1);
  m_buttonRow->setStretch(2, m_windowCompact ? 1 : 0);
  if (!m_factions) {
    m_list->addWidget(bibleText(QStringLiteral("Memuat faksi..."), 13, QFont::Normal, mutedText,
                                QStringLiteral("bible-factions-message")));
    return;
  }
  if (m_factions->empty()) {
    m_list->addWidget(bibleText(QStringLiteral("Belum ada faksi"), 13, QFont::Normal, mutedText,
                                QStringLiteral("bible-factions-message")));
    return;
  }
  for (const FactionModel& faction : *m_factions) m_list->addWidget(factionTile(faction, m_windowCompact));
}

QCoro::Task<void> FactionsSection::createFaction() {
  const QPointer<FactionsSection> self(this);
  const std::shared_ptr<ProjectSession> open = session();
  if (!open) co_return;
  auto created = std::make_shared<std::optional<FactionModel>>();
  co_await runModalDialog(new CreateFactionDialog(open->database(), bibleProjectIdOf(open), created, window()));
  // Empty after a cancel. The optional is shared with the dialog, so it can be read here whether
  // or not the dialog still exists.
  if (!*created || !self) co_return;
  const QString name = (*created)->name;
  co_await load();
  // The reload was another wait, so `self` is tested again, and before isVisible, which needs a
  // living section. A hidden section shows no notice.
  if (!self || !isVisible()) co_return;
  if (NoticeHost* notices = NoticeHost::of(this)) {
    notices->show(QStringLiteral("Faksi \"") + name + QStringLiteral("\" dibuat"));
  }
}

}  // namespace zelk
