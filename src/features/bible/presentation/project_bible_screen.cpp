#include "features/bible/presentation/project_bible_screen.h"

#include "core/async/completer.h"
#include "core/async/generation_counter.h"
#include "core/async/launch_action.h"
#include "core/async/worker.h"
#include "core/errors.h"
#include "core/platform/modal_dialog.h"
#include "core/state/provider_container.h"
#include "core/state/provider_watcher.h"
#include "core/time/clock.h"
#include "database/project/daos/character_dao.h"
#include "database/project/enums/asset_relation_type.h"
#include "database/project/project_database.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_card.h"
#include "design_system/zelk_centred_column.h"
#include "design_system/zelk_icon_view.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_text_colours.h"
#include "design_system/zelk_theme_context.h"
#include "features/bible/application/lore_creation_services.h"
#include "features/bible/data/bible_figures_reader.h"
#include "features/bible/data/bible_repositories.h"
#include "features/project_resilience/presentation/resilience_confirm_dialog.h"
#include "features/relations/application/character_relation_map_service.h"
#include "features/relations/application/relation_command.h"
#include "features/relations/application/relation_repository.h"
#include "project_store/commands/command_bus.h"
#include "project_store/persistence/open_project_session.h"
#include "project_store/persistence/project_mutation_runtime.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"
#include "shared/widgets/themed_label.h"
#include "shared/widgets/wrap_layout.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace zelk {

namespace {

QString projectIdOf(const std::shared_ptr<ProjectSession>& session) {
  return session ? session->manifest().projectId() : QString();
}

QString commandStamp() { return QString::number(SystemClock::instance().nowUtc().microsecondsSinceEpoch()); }

ThemedLabel* text(const QString& value, int size, int weight, ThemedLabel::ColorRole color,
                  const QString& name = {}) {
  auto* label = new ThemedLabel(value, size, weight, std::move(color));
  if (!name.isEmpty()) label->setObjectName(name);
  return label;
}

// The frame of every card of the page: an optional small spaced title over
// the content.
ZelkCard* bibleCard(const QString& title, QWidget* content, const QString& name = {}) {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  if (!title.isEmpty()) {
    ThemedLabel* heading = text(title, 11, QFont::Bold, mutedText);
    QFont font = heading->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    heading->setFont(font);
    column->addWidget(heading);
  }
  column->addWidget(content);
  auto* card = new ZelkCard(body);
  if (!name.isEmpty()) card->setObjectName(name);
  return card;
}

// One line of an icon-less row: a title and a muted subtitle.
QWidget* noteRow(const QString& title, const QString& subtitle, const QString& name) {
  auto* row = new QWidget;
  row->setObjectName(name);
  auto* column = new QVBoxLayout(row);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  column->addWidget(text(title, 14, QFont::DemiBold, primaryText, name + QStringLiteral("-title")));
  ThemedLabel* below = text(subtitle, 12, QFont::Normal, mutedText, name + QStringLiteral("-subtitle"));
  below->setWordWrap(true);
  column->addWidget(below);
  return row;
}

QWidget* chip(const QString& value, const QString& name) {
  ThemedLabel* label = text(value, 12, QFont::DemiBold, primaryText, name);
  label->setContentsMargins(10, 4, 10, 4);
  label->setStyleSheet(QStringLiteral("border: 1px solid palette(mid); border-radius: 12px;"));
  auto* holder = new QWidget;
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(label);
  row->addStretch(1);
  return holder;
}

void clearLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
}

QWidget* windowWidthHolder(QWidget* widget) { return widget->window(); }

// A bordered tile of the factions and relationship lists.
QWidget* tile(const QString& name) {
  auto* frame = new QWidget;
  frame->setObjectName(name);
  frame->setAttribute(Qt::WA_StyledBackground, true);
  frame->setStyleSheet(QStringLiteral("#%1 { border: 1px solid palette(mid); border-radius: 10px; }").arg(name));
  return frame;
}

QString factionDetail(const FactionModel& faction) {
  QStringList parts;
  if (!faction.ideology.isEmpty()) parts << faction.ideology;
  if (!faction.status.isEmpty()) parts << QStringLiteral("Status: ") + faction.status;
  if (!faction.headquarters.isEmpty()) parts << faction.headquarters;
  return parts.join(QStringLiteral("  |  "));
}

// At most `lines` lines of wrapped text.
void capLines(ThemedLabel* label, int lines) {
  label->setWordWrap(true);
  label->setMaximumHeight(label->fontMetrics().lineSpacing() * lines + 2);
}

// A tile's leading icon, in the accent.
ZelkIconView* tileIcon(const QString& name) {
  return new ZelkIconView(name, 20, [](const ZelkPalette& palette) { return accentText(palette); });
}

QWidget* factionTile(const FactionModel& faction, bool compact) {
  QWidget* frame = tile(QStringLiteral("bible-faction-") + faction.assetId);
  auto* row = new QHBoxLayout(frame);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(10);
  row->addWidget(tileIcon(QStringLiteral("bible_groups")), 0, Qt::AlignTop);
  auto* column = new QVBoxLayout;
  row->addLayout(column, 1);
  column->setSpacing(4);
  ThemedLabel* name = text(faction.name, 14, QFont::Bold, primaryText, QStringLiteral("bible-faction-name"));
  name->setElided(true);
  column->addWidget(name);
  const QString detail = factionDetail(faction);
  if (!detail.isEmpty()) {
    ThemedLabel* line = text(detail, 12, QFont::Normal, mutedText, QStringLiteral("bible-faction-detail"));
    capLines(line, compact ? 2 : 6);
    column->addWidget(line);
  }
  return frame;
}

// ---------------------------------------------------------------------------

// The column of a create dialog: wide enough for a name on one line, with
// room around its fields.
QVBoxLayout* dialogColumn(QDialog* dialog) {
  dialog->setMinimumWidth(360);
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(8);
  return column;
}

class CreateFactionDialog final : public QDialog {
 public:
  // The created faction is left in `created`, which outlives the dialog.
  CreateFactionDialog(ProjectDatabase& database, QString projectId,
                      std::shared_ptr<std::optional<FactionModel>> created, QWidget* parent)
      : QDialog(parent), m_database(database), m_projectId(std::move(projectId)), m_created(std::move(created)) {
    setObjectName(QStringLiteral("create-faction-dialog"));
    setWindowTitle(QStringLiteral("Faksi Baru"));
    auto* column = dialogColumn(this);
    column->addWidget(text(QStringLiteral("Faksi Baru"), 18, QFont::Bold, primaryText));
    column->addWidget(text(QStringLiteral("Nama Faksi"), 12, QFont::Normal, mutedText));
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("create-faction-name"));
    column->addWidget(m_name);
    m_error = text(QString(), 12, QFont::Normal, [](const ZelkPalette& p) { return dangerText(p); },
                   QStringLiteral("create-faction-error"));
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);
    column->addWidget(text(QStringLiteral("Ideologi"), 12, QFont::Normal, mutedText));
    m_ideology = new QLineEdit;
    m_ideology->setObjectName(QStringLiteral("create-faction-ideology"));
    column->addWidget(m_ideology);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Batal"));
    m_cancel->setObjectName(QStringLiteral("create-faction-cancel"));
    setButtonVariant(m_cancel, QStringLiteral("text"));
    m_save = new QPushButton(QStringLiteral("Simpan"));
    m_save->setObjectName(QStringLiteral("create-faction-save"));
    setButtonVariant(m_save, QStringLiteral("filled"));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    column->addSpacing(8);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] { submit(); });
    m_name->setFocus();
  }

 private:
  void submit() {
    if (m_busy) return;
    setBusy(true);
    m_error->hide();
    try {
      *m_created = CreateFactionService::create(m_database, m_name->text(), m_projectId, m_ideology->text());
      accept();
      return;
    } catch (const ArgumentError&) {
      m_error->setFullText(QStringLiteral("Nama tidak boleh kosong."));
    } catch (const StateError& error) {
      m_error->setFullText(error.message());
    } catch (...) {
      m_error->setFullText(QStringLiteral("Gagal membuat faksi."));
    }
    m_error->show();
    setBusy(false);
  }
  void setBusy(bool busy) {
    m_busy = busy;
    m_save->setEnabled(!busy);
    m_cancel->setEnabled(!busy);
  }

  ProjectDatabase& m_database;
  QString m_projectId;
  QLineEdit* m_name;
  QLineEdit* m_ideology;
  ThemedLabel* m_error;
  QPushButton* m_cancel;
  QPushButton* m_save;
  bool m_busy = false;
  std::shared_ptr<std::optional<FactionModel>> m_created;
};

class CreateRelationshipDialog final : public QDialog {
 public:
  struct Choice {
    QString sourceId;
    QString targetId;
    AssetRelationType type;
  };

  // The choice is left in `choice`, which outlives the dialog.
  CreateRelationshipDialog(const std::vector<db::Character>& characters, std::shared_ptr<std::optional<Choice>> choice,
                           QWidget* parent)
      : QDialog(parent), m_choice(std::move(choice)) {
    setObjectName(QStringLiteral("create-relationship-dialog"));
    setWindowTitle(QStringLiteral("Create Relationship"));
    auto* column = dialogColumn(this);
    column->addWidget(text(QStringLiteral("Create Relationship"), 18, QFont::Bold, primaryText));
    const auto field = [&](const QString& label, const QString& name) {
      column->addWidget(text(label, 12, QFont::Normal, mutedText));
      auto* box = new QComboBox;
      box->setObjectName(name);
      column->addWidget(box);
      return box;
    };
    m_source = field(QStringLiteral("Source character"), QStringLiteral("relationship-source"));
    m_target = field(QStringLiteral("Target character"), QStringLiteral("relationship-target"));
    m_type = field(QStringLiteral("Relationship type"), QStringLiteral("relationship-type"));
    for (const db::Character& character : characters) {
      m_source->addItem(character.displayName(), character.assetId());
      m_target->addItem(character.displayName(), character.assetId());
    }
    m_source->setCurrentIndex(-1);
    m_target->setCurrentIndex(-1);
    for (const AssetRelationType type : kAllAssetRelationTypes) m_type->addItem(toText(type));
    m_type->setCurrentText(toText(AssetRelationType::relatedTo));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("relationship-cancel"));
    setButtonVariant(cancel, QStringLiteral("text"));
    m_create = new QPushButton(QStringLiteral("Create Relation"));
    m_create->setObjectName(QStringLiteral("relationship-create"));
    setButtonVariant(m_create, QStringLiteral("filled"));
    buttons->addWidget(cancel);
    buttons->addWidget(m_create);
    column->addSpacing(8);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_create, &QPushButton::clicked, this, [this] {
      if (!ready()) return;
      *m_choice = Choice{m_source->currentData().toString(), m_target->currentData().toString(),
                        parseAssetRelationType(m_type->currentText())};
      accept();
    });
    connect(m_source, &QComboBox::currentIndexChanged, this, [this] { update(); });
    connect(m_target, &QComboBox::currentIndexChanged, this, [this] { update(); });
    update();
  }

 private:
  bool ready() const {
    return m_source->currentIndex() >= 0 && m_target->currentIndex() >= 0 &&
           m_source->currentData() != m_target->currentData();
  }
  void update() { m_create->setEnabled(ready()); }

  QComboBox* m_source;
  QComboBox* m_target;
  QComboBox* m_type;
  QPushButton* m_create;
  std::shared_ptr<std::optional<Choice>> m_choice;
};

// ---------------------------------------------------------------------------

// A section that follows the open project: it loads when first shown and
// whenever the project changes, and drops a load that finished too late.
class ProjectSection : public QWidget {
 public:
  explicit ProjectSection(ProviderContainer& providers)
      : m_providers(providers), m_watcher(new ProviderWatcher(providers, this, [this] { follow(); })) {}

  void setWindowCompact(bool compact) {
    if (compact == m_windowCompact && m_arranged) return;
    m_windowCompact = compact;
    m_arranged = true;
    render();
  }

 protected:
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    if (!m_shown) {
      m_shown = true;
      m_watcher->refreshNow();
    }
  }

  virtual QCoro::Task<void> load() = 0;
  virtual void render() = 0;

  std::shared_ptr<ProjectSession> session() { return readOpenProjectSession(m_providers); }
  // True when a load of `generation` for `projectId` may still be shown.
  bool stillWanted(GenerationCounter::Generation generation, const QString& projectId) {
    return m_generation.isCurrent(generation) && projectIdOf(session()) == projectId;
  }
  void reload() { async::launchAction(this, QStringLiteral("Muat bible"), load()); }

  ProviderContainer& m_providers;
  GenerationCounter m_generation;
  bool m_windowCompact = false;

 private:
  void follow() {
    const auto state = m_watcher->watch(projectSessionProvider);
    const std::shared_ptr<ProjectSession>* value = state.valueOrNull();
    const QString projectId = projectIdOf(value ? *value : nullptr);
    if (m_followed && projectId == m_projectId) return;
    m_followed = true;
    m_projectId = projectId;
    reload();
  }

  ProviderWatcher* m_watcher;
  QString m_projectId;
  bool m_followed = false;
  bool m_shown = false;
  bool m_arranged = false;
};

class FactionsSection final : public ProjectSection {
 public:
  FactionsSection(ProviderContainer& providers, ProjectBibleScreen::FactionLoader loader)
      : ProjectSection(providers), m_loader(std::move(loader)) {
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
    m_buttonRow->addStretch(0);
    m_buttonRow->addWidget(m_add);
    m_buttonRow->addStretch(1);
    column->addLayout(m_buttonRow);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(bibleCard(QStringLiteral("FACTIONS"), content));
    connect(m_add, &QPushButton::clicked, this,
            [this] { async::launchAction(this, QStringLiteral("Create faction"), createFaction()); });
    if (!m_loader) {
      m_loader = [](ProjectDatabase& database, QString projectId) -> QCoro::Task<std::vector<FactionModel>> {
        co_return FactionRepository(database).listForProject(projectId);
      };
    }
    render();
  }

 private:
  QCoro::Task<void> load() override {
    const QPointer<FactionsSection> self(this);
    const auto generation = m_generation.next();
    const std::shared_ptr<ProjectSession> open = session();
    if (!open) {
      m_factions.reset();
      render();
      co_return;
    }
    const QString projectId = projectIdOf(open);
    auto read = m_loader(open->database(), projectId);
    std::vector<FactionModel> factions = co_await std::move(read);
    if (!self || !stillWanted(generation, projectId)) co_return;
    m_factions = std::move(factions);
    render();
  }

  void render() override {
    clearLayout(m_list);
    // The button stands at the right edge in a wide window.
    m_buttonRow->setStretch(0, m_windowCompact ? 0 : 1);
    m_buttonRow->setStretch(2, m_windowCompact ? 1 : 0);
    if (!m_factions) {
      m_list->addWidget(text(QStringLiteral("Memuat faksi..."), 13, QFont::Normal, mutedText,
                             QStringLiteral("bible-factions-message")));
      return;
    }
    if (m_factions->empty()) {
      m_list->addWidget(text(QStringLiteral("Belum ada faksi"), 13, QFont::Normal, mutedText,
                             QStringLiteral("bible-factions-message")));
      return;
    }
    for (const FactionModel& faction : *m_factions) m_list->addWidget(factionTile(faction, m_windowCompact));
  }

  QCoro::Task<void> createFaction() {
    const QPointer<FactionsSection> self(this);
    const std::shared_ptr<ProjectSession> open = session();
    if (!open) co_return;
    auto created = std::make_shared<std::optional<FactionModel>>();
    co_await runModalDialog(new CreateFactionDialog(open->database(), projectIdOf(open), created, window()));
    if (!*created || !self) co_return;
    const QString name = (*created)->name;
    co_await load();
    if (!self || !isVisible()) co_return;
    if (NoticeHost* notices = NoticeHost::of(this)) {
      notices->show(QStringLiteral("Faksi \"") + name + QStringLiteral("\" dibuat"));
    }
  }

  ProjectBibleScreen::FactionLoader m_loader;
  std::optional<std::vector<FactionModel>> m_factions;
  QVBoxLayout* m_list;
  QHBoxLayout* m_buttonRow;
  QPushButton* m_add;
};

class RelationMapSection final : public ProjectSection {
 public:
  explicit RelationMapSection(ProviderContainer& providers) : ProjectSection(providers) {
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
    render();
  }

 private:
  QCoro::Task<void> load() override {
    const auto generation = m_generation.next();
    const std::shared_ptr<ProjectSession> open = session();
    if (!open) {
      m_entries.reset();
    } else if (stillWanted(generation, projectIdOf(open))) {
      m_entries = CharacterRelationMapService::mapForProject(open->database(), projectIdOf(open));
    }
    render();
    co_return;
  }

  void render() override {
    clearLayout(m_list);
    if (!m_entries || m_entries->empty()) {
      m_list->addWidget(text(m_entries ? QStringLiteral("Belum ada relasi karakter") : QStringLiteral("Memuat relasi..."),
                             13, QFont::Normal, mutedText, QStringLiteral("bible-relations-message")));
      return;
    }
    for (const CharacterRelationMapEntry& entry : *m_entries) m_list->addWidget(entryTile(entry));
  }

  QWidget* entryTile(const CharacterRelationMapEntry& entry) {
    QWidget* frame = tile(QStringLiteral("bible-relation-") + entry.relationId);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 10, 8, 10);
    row->setSpacing(10);
    row->addWidget(tileIcon(QStringLiteral("bible_hub")), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    ThemedLabel* source = text(entry.sourceName, 14, QFont::Bold, primaryText, QStringLiteral("bible-relation-source"));
    source->setElided(true);
    column->addWidget(source);
    column->addWidget(text(entry.type, 12, QFont::DemiBold, accentText, QStringLiteral("bible-relation-type")));
    ThemedLabel* target = text(entry.targetName, 13, QFont::Normal, primaryText, QStringLiteral("bible-relation-target"));
    capLines(target, m_windowCompact ? 2 : 6);
    column->addWidget(target);
    row->addLayout(column, 1);
    auto* remove = new QPushButton;
    remove->setObjectName(QStringLiteral("bible-relation-delete"));
    remove->setToolTip(QStringLiteral("Delete relation"));
    remove->setAccessibleName(QStringLiteral("Delete relation"));
    remove->setIcon(ZelkIcons::icon(QStringLiteral("bible_delete_outline"), ZelkThemeContext::palette().textSecondary, 20));
    setButtonVariant(remove, QStringLiteral("text"));
    row->addWidget(remove, 0, Qt::AlignTop);
    connect(remove, &QPushButton::clicked, this, [this, entry] {
      async::launchAction(this, QStringLiteral("Delete relation"), deleteRelation(entry));
    });
    return frame;
  }

  // A refused command (a read-only session, a database error) changed
  // nothing; say so and keep the list.
  QCoro::Task<bool> run(std::shared_ptr<ProjectSession> open, std::shared_ptr<RelationCommand> command) {
    const QPointer<RelationMapSection> self(this);
    std::exception_ptr failure;
    try {
      QCoro::Task<void> running = open->mutationRuntime().bus().execute(std::move(command));
      co_await std::move(running);
    } catch (...) {
      failure = std::current_exception();
    }
    if (!failure) co_return true;
    if (self) {
      if (NoticeHost* notices = NoticeHost::of(self)) {
        notices->show(QStringLiteral("Relation update failed: ") + async::failureMessage(failure));
      }
    }
    co_return false;
  }

  QCoro::Task<void> addRelation() {
    const QPointer<RelationMapSection> self(this);
    const std::shared_ptr<ProjectSession> open = session();
    if (!open) co_return;
    ProjectDatabase* database = &open->database();
    const QString projectId = projectIdOf(open);
    const std::vector<db::Character> characters = CharacterDao(*database).getAllCharacters(projectId);
    auto chosen = std::make_shared<std::optional<CreateRelationshipDialog::Choice>>();
    co_await runModalDialog(new CreateRelationshipDialog(characters, chosen, window()));
    const std::optional<CreateRelationshipDialog::Choice> choice = *chosen;
    if (!choice || !self) co_return;
    const std::shared_ptr<ProjectSession> now = session();
    // The project may have changed while the dialog was open.
    if (!now || projectIdOf(now) != projectId || &now->database() != database) co_return;
    auto command = RelationCommand::create(
        QStringLiteral("relation.create:") + choice->sourceId + QLatin1Char(':') + commandStamp(), projectId,
        std::make_shared<RelationRepositoryImpl>(*database), choice->sourceId, choice->targetId, choice->type);
    const bool done = co_await run(now, std::move(command));
    if (done && self) co_await load();
  }

  QCoro::Task<void> deleteRelation(CharacterRelationMapEntry entry) {
    const QPointer<RelationMapSection> self(this);
    auto* dialog = new ResilienceConfirmDialog(
        QStringLiteral("delete-relationship-dialog"), QStringLiteral("Delete relation?"),
        QStringLiteral("This removes only the relation between ") + entry.sourceName + QStringLiteral(" and ") +
            entry.targetName + QStringLiteral(". The characters will not be deleted."),
        QStringLiteral("Delete relation"), true, window());
    const int answer = co_await runModalDialog(dialog);
    if (answer != QDialog::Accepted || !self) co_return;
    const std::shared_ptr<ProjectSession> open = session();
    if (!open) co_return;
    auto repository = std::make_shared<RelationRepositoryImpl>(open->database());
    const std::optional<AssetRelation> relation = repository->getById(entry.relationId);
    const QString projectId = projectIdOf(open);
    if (!relation || relation->projectId != projectId) co_return;
    auto command = std::make_shared<RelationCommand>(
        QStringLiteral("relation.delete:") + relation->id + QLatin1Char(':') + commandStamp(), projectId, *relation,
        repository);
    const bool done = co_await run(open, std::move(command));
    if (done && self) co_await load();
  }

  std::optional<std::vector<CharacterRelationMapEntry>> m_entries;
  QVBoxLayout* m_list;
};

class TimelineCard final : public ProjectSection {
 public:
  explicit TimelineCard(ProviderContainer& providers) : ProjectSection(providers) {
    setObjectName(QStringLiteral("bible-timeline"));
    auto* content = new QWidget;
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(8);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(bibleCard(QStringLiteral("TIMELINE / ERAS"), content));
    render();
  }

 private:
  QCoro::Task<void> load() override {
    const auto generation = m_generation.next();
    const std::shared_ptr<ProjectSession> open = session();
    m_open = open != nullptr;
    m_eras.clear();
    m_failure.reset();
    if (open && stillWanted(generation, projectIdOf(open))) {
      try {
        m_eras = BibleTimelineRepository(open->database()).listEras(projectIdOf(open));
      } catch (...) {
        // Not an empty timeline: the card says so and the user hears why.
        m_failure = async::failureMessage(std::current_exception());
        async::reportActionFailure(this, window(), QStringLiteral("Load eras"), std::current_exception());
      }
    }
    render();
    co_return;
  }

  void render() override {
    clearLayout(m_list);
    if (!m_open) {
      m_list->addWidget(noteRow(QStringLiteral("No project session"),
                                QStringLiteral("Open a project to manage its timeline."),
                                QStringLiteral("bible-timeline-note")));
      return;
    }
    if (m_failure) {
      m_list->addWidget(noteRow(QStringLiteral("Eras could not be loaded"), *m_failure,
                                QStringLiteral("bible-timeline-note")));
      return;
    }
    if (m_eras.empty()) {
      m_list->addWidget(noteRow(QStringLiteral("No eras yet"),
                                QStringLiteral("Create eras in the Worldbuilding workspace to build chronology."),
                                QStringLiteral("bible-timeline-note")));
    }
    for (std::size_t index = 0; index < m_eras.size() && index < 5; ++index) {
      const TimelineEraModel& era = m_eras[index];
      QStringList labels;
      for (const std::optional<QString>& label : {era.startLabel, era.endLabel}) {
        if (label && !label->isEmpty()) labels << *label;
      }
      auto* row = new QWidget;
      row->setObjectName(QStringLiteral("bible-era-row"));
      auto* column = new QVBoxLayout(row);
      column->setContentsMargins(0, 0, 0, 0);
      column->setSpacing(0);
      column->addWidget(text(era.name, 13, QFont::DemiBold, primaryText, QStringLiteral("bible-era-name")));
      column->addWidget(text(labels.join(QStringLiteral(" - ")), 11, QFont::Normal, mutedText,
                             QStringLiteral("bible-era-labels")));
      m_list->addWidget(row);
    }
    m_list->addWidget(chip(QString::number(m_eras.size()) + QStringLiteral(" era(s)"), QStringLiteral("bible-era-count")));
  }

  bool m_open = false;
  std::vector<TimelineEraModel> m_eras;
  std::optional<QString> m_failure;
  QVBoxLayout* m_list;
};

// The overview grid, which also fills the canon health and conflict cards:
// every figure is counted from the open project, and none is shown before
// it has been read.
class BibleFiguresSection final : public ProjectSection {
 public:
  explicit BibleFiguresSection(ProviderContainer& providers) : ProjectSection(providers) {
    setObjectName(QStringLiteral("bible-overview"));
  }

  // The labels the figures go to, found by name in the cards once built.
  void showFiguresIn(QWidget* canonEntries, QWidget* worldbuilding, QWidget* historicalEvents, QWidget* health,
                     QWidget* conflicts) {
    const auto valueOf = [](QWidget* card) {
      return card->findChild<ThemedLabel*>(QStringLiteral("bible-metric-value"));
    };
    m_canonEntries = valueOf(canonEntries);
    m_worldbuilding = valueOf(worldbuilding);
    m_historicalEvents = valueOf(historicalEvents);
    m_healthValue = health->findChild<ThemedLabel*>(QStringLiteral("bible-health-value"));
    m_healthLine = health->findChild<ThemedLabel*>(QStringLiteral("bible-health-line"));
    m_healthBar = health->findChild<QProgressBar*>(QStringLiteral("bible-health-bar"));
    m_unresolved = conflicts->findChild<ThemedLabel*>(QStringLiteral("bible-conflict-count"));
    render();
  }

 private:
  QCoro::Task<void> load() override {
    const QPointer<BibleFiguresSection> self(this);
    const auto generation = m_generation.next();
    m_figures.reset();
    const std::shared_ptr<ProjectSession> open = session();
    m_open = open != nullptr;
    render();
    if (!open) co_return;
    // Counted on a worker, so the page never waits for the project's rows.
    const QString projectId = projectIdOf(open);
    auto count = [path = open->database().path(), projectId] { return readBibleFigures(path, projectId); };
    std::optional<BibleFigures> figures;
    try {
      figures = co_await async::runOnWorker(std::move(count));
    } catch (...) {
      if (self && stillWanted(generation, projectId)) {
        async::reportActionFailure(this, window(), QStringLiteral("Count canon figures"), std::current_exception());
      }
    }
    if (!self || !stillWanted(generation, projectId)) co_return;
    m_figures = figures;
    render();
  }

  void render() override {
    if (m_canonEntries == nullptr) return;
    const QString none = QStringLiteral("\u2014");
    const auto count = [this, &none](std::int64_t BibleFigures::*field) {
      return m_figures ? QString::number((*m_figures).*field) : none;
    };
    m_canonEntries->setFullText(count(&BibleFigures::canonRules));
    m_worldbuilding->setFullText(m_figures ? count(&BibleFigures::loreEntities) + QStringLiteral(" entities") : none);
    m_historicalEvents->setFullText(count(&BibleFigures::historicalEvents));
    m_unresolved->setFullText(m_figures ? count(&BibleFigures::unresolvedConflicts) + QStringLiteral(" unresolved")
                                        : none + QStringLiteral(" unresolved"));
    // Health is the share of recorded conflicts that are resolved; with
    // none recorded there is no share to show.
    if (!m_figures || m_figures->conflicts == 0) {
      m_healthValue->setFullText(none);
      m_healthLine->setFullText(!m_open      ? QStringLiteral("No project session")
                                : m_figures ? QStringLiteral("No conflicts recorded")
                                            : QString());
      m_healthBar->setValue(0);
      return;
    }
    const std::int64_t resolved = m_figures->conflicts - m_figures->unresolvedConflicts;
    const int share = int(resolved * 100 / m_figures->conflicts);
    m_healthValue->setFullText(QString::number(share) + QLatin1Char('%'));
    m_healthLine->setFullText(m_figures->unresolvedConflicts == 0
                                  ? QStringLiteral("No unresolved conflicts")
                                  : QString::number(m_figures->unresolvedConflicts) +
                                        QStringLiteral(" unresolved conflict(s)"));
    m_healthBar->setValue(share);
  }

  bool m_open = false;
  std::optional<BibleFigures> m_figures;
  ThemedLabel* m_canonEntries = nullptr;
  ThemedLabel* m_worldbuilding = nullptr;
  ThemedLabel* m_historicalEvents = nullptr;
  ThemedLabel* m_healthValue = nullptr;
  ThemedLabel* m_healthLine = nullptr;
  QProgressBar* m_healthBar = nullptr;
  ThemedLabel* m_unresolved = nullptr;
};

// The figure cards' icons: globe, books, branching tree, history clock.
QString metricIcon(const QString& label) {
  if (label == QLatin1String("Universe")) return QStringLiteral("bible_public");
  if (label == QLatin1String("Canon Entries")) return QStringLiteral("bible_auto_stories");
  if (label == QLatin1String("Worldbuilding")) return QStringLiteral("bible_account_tree");
  return QStringLiteral("bible_history");
}

QWidget* metricCard(const QString& label, const QString& value) {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  column->addWidget(tileIcon(metricIcon(label)));
  column->addWidget(text(label, 12, QFont::Normal, mutedText, QStringLiteral("bible-metric-label")));
  ThemedLabel* figure = text(value, 16, QFont::Bold, primaryText, QStringLiteral("bible-metric-value"));
  figure->setElided(true);
  column->addWidget(figure);
  return bibleCard(QString(), body, QStringLiteral("bible-metric"));
}

QWidget* canonHealthCard() {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(text(QString(), 32, QFont::Black, primaryText, QStringLiteral("bible-health-value")));
  column->addWidget(text(QString(), 13, QFont::Normal, mutedText, QStringLiteral("bible-health-line")));
  auto* bar = new QProgressBar;
  bar->setObjectName(QStringLiteral("bible-health-bar"));
  bar->setRange(0, 100);
  bar->setValue(0);
  bar->setTextVisible(false);
  bar->setFixedHeight(6);
  column->addWidget(bar);
  return bibleCard(QStringLiteral("CANON HEALTH"), body, QStringLiteral("bible-health"));
}

QWidget* conflictCard() {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(noteRow(QStringLiteral("\u2713  Conflict detector ready"),
                            QStringLiteral("Run a scan to validate project canon."), QStringLiteral("bible-conflict")));
  column->addWidget(chip(QString(), QStringLiteral("bible-conflict-count")));
  return bibleCard(QStringLiteral("CANON CONFLICTS"), body, QStringLiteral("bible-conflicts"));
}

}  // namespace

const QStringList& ProjectBibleScreen::sectionLabels() {
  static const QStringList labels{QStringLiteral("Universe Overview"), QStringLiteral("Canon Rules"),
                                  QStringLiteral("Worldbuilding"),     QStringLiteral("Factions"),
                                  QStringLiteral("Timeline / Eras"),   QStringLiteral("Canon Conflicts")};
  return labels;
}

ProjectBibleScreen::ProjectBibleScreen(ProviderContainer& providers, Navigation navigation,
                                       FactionLoader factionLoader, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("project-bible-screen"));
  setAttribute(Qt::WA_StyledBackground, true);
  setSurfaceRole(this, QStringLiteral("canvas"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("bible-scroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  outer->addWidget(scroll);
  // The column starts at the top of a taller viewport.
  auto* holder = new QWidget;
  auto* holderColumn = new QVBoxLayout(holder);
  holderColumn->setContentsMargins(0, 0, 0, 0);
  auto* centred = new ZelkCentredColumn(1280, 24);
  holderColumn->addWidget(centred);
  holderColumn->addStretch(1);
  scroll->setWidget(holder);
  m_page = centred;
  QVBoxLayout* column = centred->column();
  column->setSpacing(16);

  // Header: back, title and subtitle; the subtitle goes under the title
  // row on a compact page.
  auto* header = new QWidget;
  m_headerRow = new QBoxLayout(QBoxLayout::LeftToRight, header);
  m_headerRow->setContentsMargins(0, 0, 0, 0);
  auto* titleRow = new QHBoxLayout;
  auto* back = new QToolButton;
  back->setObjectName(QStringLiteral("bible-back"));
  back->setText(QStringLiteral("\u2190"));
  back->setToolTip(QStringLiteral("Back"));
  back->setAutoRaise(true);
  back->setEnabled(navigation.canGoBack && navigation.canGoBack());
  connect(back, &QToolButton::clicked, this, [goBack = navigation.goBack] {
    if (goBack) goBack();
  });
  titleRow->addWidget(back);
  ThemedLabel* title = text(QStringLiteral("PROJECT BIBLE"), 26, QFont::Black, primaryText, QStringLiteral("bible-title"));
  QFont titleFont = title->font();
  titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 2);
  title->setFont(titleFont);
  title->setElided(true);
  titleRow->addWidget(title, 1);
  m_headerRow->addLayout(titleRow, 1);
  m_headerRow->addWidget(text(QStringLiteral("Canon database and worldbuilding system"), 13, QFont::Normal,
                              mutedText, QStringLiteral("bible-subtitle")));
  column->addWidget(header);

  // Section selector: chips when wide, a drop-down when compact.
  m_selector = new QStackedWidget;
  m_selector->setObjectName(QStringLiteral("bible-selector"));
  auto* chips = new QWidget;
  auto* wrap = new WrapLayout(8, 8, chips);
  for (int index = 0; index < sectionLabels().size(); ++index) {
    auto* button = new QPushButton(sectionLabels().at(index));
    button->setObjectName(QStringLiteral("bible-section-chip"));
    button->setCheckable(true);
    setButtonVariant(button, QStringLiteral("outlined"));
    connect(button, &QPushButton::clicked, this, [this, index] { selectSection(index); });
    wrap->addWidget(button);
    m_chips.push_back(button);
  }
  auto* dropdownHolder = new QWidget;
  auto* dropdownColumn = new QVBoxLayout(dropdownHolder);
  dropdownColumn->setContentsMargins(0, 0, 0, 0);
  dropdownColumn->addWidget(text(QStringLiteral("Bible Section"), 12, QFont::Normal, mutedText));
  m_dropdown = new QComboBox;
  m_dropdown->setObjectName(QStringLiteral("bible-section-dropdown"));
  m_dropdown->addItems(sectionLabels());
  connect(m_dropdown, &QComboBox::activated, this, [this](int index) {
    if (index >= 0) selectSection(index);
  });
  dropdownColumn->addWidget(m_dropdown);
  m_selector->addWidget(chips);
  m_selector->addWidget(dropdownHolder);
  column->addWidget(m_selector);

  auto* overview = new BibleFiguresSection(providers);
  m_overview = new QGridLayout(overview);
  m_overview->setContentsMargins(0, 0, 0, 0);
  m_overview->setSpacing(12);
  const std::pair<QString, QString> figures[] = {{QStringLiteral("Universe"), QStringLiteral("Zelk Universe")},
                                                 {QStringLiteral("Canon Entries"), QString()},
                                                 {QStringLiteral("Worldbuilding"), QString()},
                                                 {QStringLiteral("Historical Events"), QString()}};
  for (const auto& [label, value] : figures) m_metrics.push_back(metricCard(label, value));
  column->addWidget(overview);

  auto* factions = new FactionsSection(providers, std::move(factionLoader));
  auto* relations = new RelationMapSection(providers);
  column->addWidget(factions);
  column->addWidget(relations);
  auto* cards = new QWidget;
  cards->setObjectName(QStringLiteral("bible-cards"));
  m_cards = new QBoxLayout(QBoxLayout::LeftToRight, cards);
  m_cards->setContentsMargins(0, 0, 0, 0);
  m_cards->setSpacing(16);
  QWidget* health = canonHealthCard();
  QWidget* conflicts = conflictCard();
  m_cards->addWidget(health, 1, Qt::AlignTop);
  m_cards->addWidget(conflicts, 1, Qt::AlignTop);
  overview->showFiguresIn(m_metrics[1], m_metrics[2], m_metrics[3], health, conflicts);
  m_cards->addWidget(new TimelineCard(providers), 1, Qt::AlignTop);
  column->addWidget(cards);

  m_windowWidthWatchers.push_back([this, factions] {
    factions->setWindowCompact(windowWidthHolder(this)->width() < kCompactBelow);
  });
  m_windowWidthWatchers.push_back([this, relations] {
    relations->setWindowCompact(windowWidthHolder(this)->width() < kCompactBelow);
  });
  applyWidth(width());
  syncSelector();
}

void ProjectBibleScreen::selectSection(int index) {
  if (index < 0 || index >= sectionLabels().size()) return;
  m_selected = index;
  syncSelector();
}

void ProjectBibleScreen::syncSelector() {
  for (int index = 0; index < int(m_chips.size()); ++index) {
    auto* chip = static_cast<QPushButton*>(m_chips[std::size_t(index)]);
    chip->setChecked(index == m_selected);
    setButtonVariant(chip, index == m_selected ? QStringLiteral("filled") : QStringLiteral("outlined"));
  }
  m_dropdown->setCurrentIndex(m_selected);
}

void ProjectBibleScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyWidth(event->size().width());
}

void ProjectBibleScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  applyWidth(width());
}

void ProjectBibleScreen::applyWidth(int width) {
  for (const auto& watch : m_windowWidthWatchers) watch();
  const bool compact = width < kCompactBelow;
  if (compact == m_compact && m_laidOut) return;
  m_compact = compact;
  m_laidOut = true;
  m_headerRow->setDirection(compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  m_selector->setCurrentIndex(compact ? 1 : 0);
  // The hidden form takes no room.
  for (int index = 0; index < m_selector->count(); ++index) {
    const bool shown = index == m_selector->currentIndex();
    m_selector->widget(index)->setSizePolicy(shown ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                                             shown ? QSizePolicy::Preferred : QSizePolicy::Ignored);
  }
  m_selector->updateGeometry();
  const int columns = compact ? 2 : 4;
  for (QWidget* metric : m_metrics) m_overview->removeWidget(metric);
  for (int index = 0; index < int(m_metrics.size()); ++index) {
    m_overview->addWidget(m_metrics[std::size_t(index)], index / columns, index % columns);
  }
  for (int column = 0; column < 4; ++column) m_overview->setColumnStretch(column, column < columns ? 1 : 0);
  m_cards->setDirection(compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

}  // namespace zelk
