/*
 * Draws the open project's character relations as tiles and turns clicks into relation commands.
 * load() fills m_entries and render() rebuilds the whole list from it. Adding and deleting wait
 * for a dialog, read the session again, send a command through run() to that session's bus and, on
 * success, load again, so a tile is not patched in place. These coroutines keep a QPointer to the
 * section, because it may be destroyed while they wait.
 */
#include "features/bible/presentation/bible_relation_map_section.h"

#include "core/async/launch_action.h"
#include "core/platform/modal_dialog.h"
#include "core/time/clock.h"
#include "database/project/daos/character_dao.h"
#include "database/project/project_database.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_card.h"
#include "design_system/zelk_confirm_dialog.h"
#include "design_system/zelk_icon_view.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme_context.h"
#include "features/bible/presentation/bible_create_dialogs.h"
#include "features/bible/presentation/bible_page_widgets.h"
#include "features/relations/application/character_relation_map_service.h"
#include "features/relations/application/relation_command.h"
#include "features/relations/application/relation_repository.h"
#include "project_store/commands/command_bus.h"
#include "project_store/persistence/project_mutation_runtime.h"
#include "project_store/persistence/project_session.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

// Ends each command id, so that two adds from the same source character, made at different
// microseconds, get different ids.
QString bibleCommandStamp() { return QString::number(SystemClock::instance().nowUtc().microsecondsSinceEpoch()); }

}  // namespace

RelationMapSection::RelationMapSection(ProviderContainer& providers) : BibleProjectSection(providers) {
  setObjectName(QStringLiteral("bible-relations"));
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto* top = new QHBoxLayout;
  top->addStretch(1);
  auto* add = new QPushButton(QStringLiteral("+  Add Relation"));
  add->setObjectName(QStringLiteral("bible-relation-add"));
  setButtonVariant(add, QStringLiteral("filled"));
  top->addWidget(add);
  column->addLayout(top);
  m_list = new QVBoxLayout;
  m_list->setSpacing(8);
  column->addLayout(m_list);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(bibleCard(QStringLiteral("RELATIONSHIP MAP"), content));
  connect(add, &QPushButton::clicked, this,
          [this] { async::launchAction(this, QStringLiteral("Add relation"), addRelation()); });
  // Shows the loading message until the first load. m_list must exist by now, since render()
  // clears it first.
  render();
}

QCoro::Task<void> RelationMapSection::load() {
  // Taking a new generation makes every earlier load of this section stale.
  const auto generation = m_generation.next();
  const std::shared_ptr<ProjectSession> open = session();
  if (!open) {
    m_entries.reset();
  } else if (stillWanted(generation, bibleProjectIdOf(open))) {
    m_entries = CharacterRelationMapService::mapForProject(open->database(), bibleProjectIdOf(open));
  }
  render();
  co_return;
}

void RelationMapSection::render() {
  clearBibleLayout(m_list);
  // Two states share this branch: no value means that nothing has been loaded, an empty vector
  // means that the project has no relations. Each has its own message.
  if (!m_entries || m_entries->empty()) {
    m_list->addWidget(bibleText(m_entries ? QStringLiteral("Belum ada relasi karakter")
                                          : QStringLiteral("Memuat relasi..."),
                                13, QFont::Normal, mutedText, QStringLiteral("bible-relations-message")));
    return;
  }
  for (const CharacterRelationMapEntry& entry : *m_entries) m_list->addWidget(entryTile(entry));
}

QWidget* RelationMapSection::entryTile(const CharacterRelationMapEntry& entry) {
  QWidget* frame = bibleTile(QStringLiteral("bible-relation-") + entry.relationId);
  auto* row = new QHBoxLayout(frame);
  row->setContentsMargins(12, 10, 8, 10);
  row->setSpacing(10);
  row->addWidget(bibleTileIcon(QStringLiteral("bible_hub")), 0, Qt::AlignTop);
  auto* column = new QVBoxLayout;
  column->setSpacing(2);
  ThemedLabel* source =
      bibleText(entry.sourceName, 14, QFont::Bold, primaryText, QStringLiteral("bible-relation-source"));
  source->setElided(true);
  column->addWidget(source);
  column->addWidget(bibleText(entry.type, 12, QFont::DemiBold, accentText, QStringLiteral("bible-relation-type")));
  ThemedLabel* target =
      bibleText(entry.targetName, 13, QFont::Normal, primaryText, QStringLiteral("bible-relation-target"));
  // The cap is fixed when the tile is built. It follows the window because setWindowCompact()
  // renders again, which replaces the tiles.
  capBibleLines(target, m_windowCompact ? 2 : 6);
  column->addWidget(target);
  row->addLayout(column, 1);
  auto* remove = new QPushButton;
  remove->setObjectName(QStringLiteral("bible-relation-delete"));
  remove->setToolTip(QStringLiteral("Delete relation"));
  remove->setAccessibleName(QStringLiteral("Delete relation"));
  remove->setIcon(
      ZelkIcons::icon(QStringLiteral("bible_delete_outline"), ZelkThemeContext::palette().textSecondary, 20));
  setButtonVariant(remove, QStringLiteral("text"));
  row->addWidget(remove, 0, Qt::AlignTop);
  // The entry is captured by value: load() replaces the vector it came from, so a reference could
  // dangle by the time of the click.
  connect(remove, &QPushButton::clicked, this, [this, entry] {
    async::launchAction(this, QStringLiteral("Delete relation"), deleteRelation(entry));
  });
  return frame;
}

// Executes one command and tells the caller whether it succeeded; an exception from the bus
// becomes a notice and false. Session and command are taken by value, so the coroutine frame owns
// them while it waits.
QCoro::Task<bool> RelationMapSection::run(std::shared_ptr<ProjectSession> open,
                                          std::shared_ptr<RelationCommand> command) {
  const QPointer<RelationMapSection> self(this);
  std::exception_ptr failure;
  try {
    QCoro::Task<void> running = open->mutationRuntime().bus().execute(std::move(command));
    co_await std::move(running);
  } catch (...) {
    failure = std::current_exception();
  }
  // Success returns without looking at the section, so callers must check their own pointer before
  // they load again.
  if (!failure) co_return true;
  // The section may have gone during the wait. Then there is no place to find a notice host from,
  // and the failure is reported only by the return value.
  if (self) {
    if (NoticeHost* notices = NoticeHost::of(self)) {
      notices->show(QStringLiteral("Relation update failed: ") + async::failureMessage(failure));
    }
  }
  co_return false;
}

QCoro::Task<void> RelationMapSection::addRelation() {
  const QPointer<RelationMapSection> self(this);
  const std::shared_ptr<ProjectSession> open = session();
  if (!open) co_return;
  // The address is kept beside the project id to recognise the same open database after the
  // dialog. An equal id alone would also match a project that was closed and opened again with
  // another database object.
  ProjectDatabase* database = &open->database();
  const QString projectId = bibleProjectIdOf(open);
  const std::vector<db::Character> characters = CharacterDao(*database).getAllCharacters(projectId);
  // The choice lives outside the dialog, shared with it, so it can still be read once the dialog
  // has ended. It stays empty until the dialog stores one, and an empty choice ends the add
  // without a command.
  auto chosen = std::make_shared<std::optional<CreateRelationshipDialog::Choice>>();
  co_await runModalDialog(new CreateRelationshipDialog(characters, chosen, window()));
  const std::optional<CreateRelationshipDialog::Choice> choice = *chosen;
  if (!choice || !self) co_return;
  const std::shared_ptr<ProjectSession> now = session();
  // The project may have changed while the dialog was open.
  if (!now || bibleProjectIdOf(now) != projectId || &now->database() != database) co_return;
  // With source "c1" and stamp 1700000000000000 the id is "relation.create:c1:1700000000000000".
  // The repository is built on the database checked just above.
  auto command = RelationCommand::create(
      QStringLiteral("relation.create:") + choice->sourceId + QLatin1Char(':') + bibleCommandStamp(), projectId,
      std::make_shared<RelationRepositoryImpl>(*database), choice->sourceId, choice->targetId, choice->type);
  const bool done = co_await run(now, std::move(command));
  // Checked again because run() is a second wait during which the section can be destroyed.
  if (done && self) co_await load();
}

// Asks for confirmation, then deletes the relation as it is stored now. The entry is a copy, since
// the tile it came from may be rebuilt while the dialog is open; it supplies the names in the
// question and the id to look up.
QCoro::Task<void> RelationMapSection::deleteRelation(CharacterRelationMapEntry entry) {
  const QPointer<RelationMapSection> self(this);
  auto* dialog = new ZelkConfirmDialog(
      QStringLiteral("delete-relationship-dialog"), QStringLiteral("Delete relation?"),
      QStringLiteral("This removes only the relation between ") + entry.sourceName + QStringLiteral(" and ") +
          entry.targetName + QStringLiteral(". The characters will not be deleted."),
      QStringLiteral("Delete relation"), true, window());
  const int answer = co_await runModalDialog(dialog);
  if (answer != QDialog::Accepted || !self) co_return;
  const std::shared_ptr<ProjectSession> open = session();
  if (!open) co_return;
  auto repository = std::make_shared<RelationRepositoryImpl>(open->database());
  // Reads the relation afresh after the dialog. If it has been removed meanwhile, or belongs to a
  // project other than the one now open, the delete ends quietly without a command.
  const std::optional<AssetRelation> relation = repository->getById(entry.relationId);
  const QString projectId = bibleProjectIdOf(open);
  if (!relation || relation->projectId != projectId) co_return;
  // The command is given the whole relation as just read, not only its id.
  auto command = std::make_shared<RelationCommand>(
      QStringLiteral("relation.delete:") + relation->id + QLatin1Char(':') + bibleCommandStamp(), projectId, *relation,
      repository);
  const bool done = co_await run(open, std::move(command));
  if (done && self) co_await load();
}

}  // namespace zelk
