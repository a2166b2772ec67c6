/*
 * Shows the supports a character gives and lets the user add, edit and delete them. load() reads
 * the list and the names into members, and render() draws from those members alone. The watcher
 * only tracks the open project: refresh() drops the list and queues a load when the project
 * changes. Each action takes a repository from beginAction(), waits for a dialog and then for the
 * fold gate, and checks after each wait that the same project is still open. After a write the
 * section calls load() itself, as no provider carries this list.
 */
#include "features/inspector/presentation/support_relationship_section.h"

#include "core/async/launch_action.h"
#include "core/diagnostics/error_hooks.h"
#include "core/platform/modal_dialog.h"
#include "core/state/provider_watcher.h"
#include "database/project/daos/asset_dao.h"
#include "database/project/project_database.h"
#include "database/project/tables/assets.h"
#include "database/sql/fold_gate_pass.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_icon_view.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme_context.h"
#include "features/inspector/application/support_novel_options.h"
#include "features/inspector/presentation/inspector_dialogs.h"
#include "features/inspector/presentation/inspector_fit.h"
#include "features/inspector/presentation/inspector_widgets.h"
#include "features/inspector/presentation/support_edit_dialog.h"
#include "features/narrative/data/narrative_assignment_repository.h"
#include "project_store/persistence/open_project_session.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"
#include "shared/widgets/themed_label.h"
#include "shared/widgets/retire_widget.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelk {

SupportRelationshipSection::SupportRelationshipSection(ProviderContainer& providers, QString characterId,
                                                       QWidget* parent)
    : QWidget(parent),
      m_characterId(std::move(characterId)),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_add(new QPushButton(QStringLiteral("Add Support"), this)),
      m_body(new QVBoxLayout) {
  setObjectName(QStringLiteral("support-relationship-section"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* header = new QHBoxLayout;
  header->addWidget(inspectorText(QStringLiteral("Support"), 13, accentColor), 1);
  m_add->setObjectName(QStringLiteral("support-add"));
  setButtonVariant(m_add, QStringLiteral("text"));
  setInspectorButtonIcon(m_add, QStringLiteral("add"), 15, accentColor);
  connect(m_add, &QPushButton::clicked, this,
          [this] { async::launchAction(this, QStringLiteral("Add support"), addSupport()); });
  header->addWidget(m_add);
  layout->addLayout(header);
  layout->addSpacing(8);
  m_body->setContentsMargins(0, 0, 0, 0);
  m_body->setSpacing(0);
  layout->addLayout(m_body);
  // Runs before the first refresh because it records the project it loaded. When refresh() then
  // sees the same project id, it does not queue a second load.
  load();
  m_watcher->refreshNow();
}

SupportRelationshipSection::~SupportRelationshipSection() = default;

void SupportRelationshipSection::setCharacterId(const QString& characterId) {
  if (characterId == m_characterId) return;
  m_characterId = characterId;
  // Cleared before loading, so that the previous character's supports cannot appear under the new
  // one if there is no open project to load from.
  m_list.reset();
  m_names.clear();
  load();
}

void SupportRelationshipSection::refresh() {
  const std::optional<QString> projectId = m_watcher->watch(currentProjectIdProvider);
  // Set on each refresh, since adding needs an open session and the button is not part of what
  // render() rebuilds.
  m_add->setEnabled(readOpenProjectSession(m_watcher->container()) != nullptr);
  // Other refreshes, with an unchanged project, only draw again from the members and do not read
  // the database.
  if (projectId != m_lastProjectId) {
    m_lastProjectId = projectId;
    m_list.reset();
    // After this turn, and only while the section is still there.
    QTimer::singleShot(0, this, &SupportRelationshipSection::load);
  }
  render();
}

// Ends in one of three states: no open project, a fresh list with its names, or an error text
// without a list. Each path calls render(), so callers need not.
void SupportRelationshipSection::load() {
  const std::shared_ptr<ProjectSession> session = readOpenProjectSession(m_watcher->container());
  if (!session) {
    m_loadError.reset();
    render();
    return;
  }
  try {
    NarrativeAssignmentRepository repository(session->database(), session->manifest().projectId());
    std::vector<SupportRelationship> list = repository.listSupports(m_characterId);
    const std::vector<db::Asset> assets = session->database().assetDao().getAllAssets();
    // Members are replaced only after both reads have succeeded, so the new list is never paired
    // with names from an earlier load.
    m_list = std::move(list);
    m_lastProjectId = session->manifest().projectId();
    m_names.clear();
    for (const db::Asset& asset : assets) {
      // Only these two kinds can be chosen as supported in the editor, so names of other assets
      // are not kept.
      if (asset.type() == QStringLiteral("character") || asset.type() == QStringLiteral("faction")) {
        m_names.insert(asset.id(), asset.name());
      }
    }
    m_loadError.reset();
  } catch (...) {
    // The old list is dropped on failure, so relationships() reports none rather than outdated
    // entries.
    m_list.reset();
    m_loadError = userErrorText(std::current_exception());
  }
  render();
}

QString SupportRelationshipSection::displayName(const QString& supportedId) const {
  // An id without a known name is shown as it is: if "x9" has no entry in the map, the row reads
  // "x9".
  return m_names.value(supportedId, supportedId);
}

// Draws exactly one state, tested in this order: error, not loaded, empty, rows. The error comes
// first because a failed load also leaves the list unset and would otherwise read as "Loading...".
void SupportRelationshipSection::render() {
  while (QLayoutItem* item = m_body->takeAt(0)) {
    // A click on Retry runs load() and then this loop, which removes the button while its own
    // signal is still being delivered. A plain delete here would destroy the sender in the middle
    // of its call.
    if (QWidget* widget = item->widget()) retireWidget(widget);
    delete item;
  }
  const auto message = [this](const QString& text, PaletteColor color) {
    ThemedLabel* label = inspectorText(text, 12, std::move(color));
    label->setObjectName(QStringLiteral("support-message"));
    label->setWordWrap(true);
    m_body->addWidget(label);
  };
  if (m_loadError) {
    message(QStringLiteral("Support relationships failed to load: ") + *m_loadError, errorColor);
    m_body->addSpacing(4);
    auto* retry = new QPushButton(QStringLiteral("Retry"));
    retry->setObjectName(QStringLiteral("support-retry"));
    setInspectorButtonIcon(retry, QStringLiteral("refresh"), 14, secondaryText);
    connect(retry, &QPushButton::clicked, this, &SupportRelationshipSection::load);
    m_body->addWidget(retry, 0, Qt::AlignLeft);
    return;
  }
  if (!m_list) {
    message(QStringLiteral("Loading..."), mutedText);
    return;
  }
  if (m_list->empty()) {
    message(QStringLiteral("No support relationships yet"), mutedText);
    return;
  }
  // The callbacks capture a copy, because load() replaces the list these references point into
  // while a row's action may still be waiting.
  for (const SupportRelationship& relationship : *m_list) {
    auto* row = new InspectorListRow(
        QStringLiteral("volunteer_activism_outlined"),
        {displayName(relationship.supportedId()), 13, primaryText, QStringLiteral("support-row-name")},
        {supportSubtitle(relationship), 11, mutedText, QStringLiteral("support-row-subtitle")},
        QStringLiteral("support-delete"), QStringLiteral("Delete support"),
        [this, relationship] { async::launchAction(this, QStringLiteral("Edit support"), editSupport(relationship)); },
        [this, relationship] {
          async::launchAction(this, QStringLiteral("Delete support"), deleteSupport(relationship));
        });
    row->setObjectName(QStringLiteral("support-row"));
    m_body->addWidget(row);
  }
}

std::shared_ptr<NarrativeAssignmentRepository> SupportRelationshipSection::beginAction() {
  const std::shared_ptr<ProjectSession> session = readOpenProjectSession(m_watcher->container());
  if (!session) return nullptr;
  m_actionProjectId = session->manifest().projectId();
  return std::make_shared<NarrativeAssignmentRepository>(session->database(), session->manifest().projectId());
}

// The id alone is not enough: a project closed and opened again has the same id but may have a new
// database object, and the repository is bound to the old one. Callers test their QPointer first,
// since this is a member call.
bool SupportRelationshipSection::actionStillValid(const NarrativeAssignmentRepository& repository) const {
  const std::shared_ptr<ProjectSession> session = readOpenProjectSession(m_watcher->container());
  return session && session->manifest().projectId() == m_actionProjectId &&
         &session->database() == &repository.database();
}

void SupportRelationshipSection::showNotice(const QString& text) {
  if (NoticeHost* notices = NoticeHost::of(inspectorHostOf(this))) notices->show(text);
}

QCoro::Task<std::optional<SupportRelationship>> SupportRelationshipSection::showEditDialog(
    std::shared_ptr<NarrativeAssignmentRepository> repository, std::optional<SupportRelationship> editing) {
  const QPointer<SupportRelationshipSection> self(this);
  SupportEditDialog::Options options;
  options.characterId = m_characterId;
  options.editing = editing;
  try {
    QCoro::Task<std::vector<SupportNovelOption>> novels =
        m_watcher->container().future(supportNovelOptionsProvider);
    const std::vector<SupportNovelOption> novelOptions = co_await std::move(novels);
    // The section may have gone while the novels were loading, and the lines below read
    // m_characterId and later use the section to find the dialog's host.
    if (!self) co_return std::nullopt;
    for (const SupportNovelOption& novel : novelOptions) options.novels.push_back({novel.id, novel.name});
    for (const db::Asset& asset : repository->database().assetDao().getAllAssets()) {
      // A character cannot be offered as its own supported character. Factions become the groups,
      // and assets of other types are skipped.
      if (asset.type() == QStringLiteral("character") && asset.id() != m_characterId) {
        options.characters.push_back({asset.id(), asset.name()});
      } else if (asset.type() == QStringLiteral("faction")) {
        options.groups.push_back({asset.id(), asset.name()});
      }
    }
  } catch (...) {
    // The wait itself can throw after the section has gone, so the notice needs its own test.
    if (self) showNotice(QStringLiteral("Failed to open editor: ") + userErrorText(std::current_exception()));
    co_return std::nullopt;
  }
  // Only adding can be blocked, as an edit brings its own key. Novels are tested first, so with
  // neither novels nor characters the user is told about the novel. A single faction is enough to
  // lift the second message.
  if (!editing) {
    if (options.novels.empty()) {
      options.blockingMessage = QStringLiteral(
          "No stories/novels exist yet. Create a novel first, then add support relationships.");
    } else if (options.characters.empty() && options.groups.empty()) {
      options.blockingMessage = QStringLiteral(
          "No other characters exist yet. Create another character first, then add support relationships.");
    }
  }
  auto* dialog = new SupportEditDialog(std::move(options), inspectorHostOf(this));
  const SharedFuture<std::optional<SupportRelationship>> chosen = dialogAnswer<std::optional<SupportRelationship>>(
      dialog, [dialog](int) { return dialog->relationship(); }, std::nullopt);
  co_return co_await chosen;
}

// No previous relationship means a new one. This and editSupport() simply return the task of
// save().
QCoro::Task<void> SupportRelationshipSection::addSupport() { return save(std::nullopt); }

QCoro::Task<void> SupportRelationshipSection::editSupport(SupportRelationship relationship) {
  return save(std::move(relationship));
}

QCoro::Task<void> SupportRelationshipSection::save(std::optional<SupportRelationship> previous) {
  const QPointer<SupportRelationshipSection> self(this);
  const std::shared_ptr<NarrativeAssignmentRepository> repository = beginAction();
  if (!repository) co_return;
  // The previous relationship is passed as a copy, because it is needed again below to choose
  // between saving and replacing.
  QCoro::Task<std::optional<SupportRelationship>> edit = showEditDialog(repository, previous);
  const std::optional<SupportRelationship> result = co_await std::move(edit);
  // The order matters: self must be known to exist before actionStillValid() is called on the
  // section.
  if (!result || !self || !actionStillValid(*repository)) co_return;
  try {
    // The pass is kept in a named local so that it lasts until the try block ends, past the write.
    // As a temporary it would be gone before the repository is called.
    const sql::FoldGate::Pass passed = co_await sql::passFoldGate(repository->database());
    // The project may have closed while the write waited; a section gone
    // meanwhile still has the user's change written.
    if (self && !actionStillValid(*repository)) co_return;
    // A new relationship or one with an unchanged key is saved directly. With a changed key the
    // repository needs both versions, since the new one alone no longer tells which entry it
    // replaces.
    if (!previous || previous->sameKey(*result)) {
      repository->saveSupport(*result);
    } else {
      repository->replaceSupport(*previous, *result);
    }
  } catch (...) {
    if (self) {
      showNotice(QStringLiteral("Failed to save support relationship: ") + userErrorText(std::current_exception()));
    }
    co_return;
  }
  // Reads the stored list again instead of patching m_list, so the rows show what the repository
  // now holds.
  if (self) load();
}

QCoro::Task<void> SupportRelationshipSection::deleteSupport(SupportRelationship relationship) {
  const QPointer<SupportRelationshipSection> self(this);
  const std::shared_ptr<NarrativeAssignmentRepository> repository = beginAction();
  if (!repository) co_return;
  QCoro::Task<bool> ask = confirmSupportDeletion(inspectorHostOf(this), displayName(relationship.supportedId()));
  const bool confirmed = co_await std::move(ask);
  // Checked here and once more after the gate, because the project can change during either wait.
  if (!confirmed || !self || !actionStillValid(*repository)) co_return;
  try {
    const sql::FoldGate::Pass passed = co_await sql::passFoldGate(repository->database());
    if (self && !actionStillValid(*repository)) co_return;
    // The key consists of source character, novel and supported id, in that order. All three come
    // from the row's own copy, so a call to setCharacterId() meanwhile does not redirect the
    // deletion.
    repository->removeSupport(relationship.sourceCharacterId(), relationship.storyNovelWorkspaceId(),
                              relationship.supportedId());
  } catch (...) {
    if (self) {
      showNotice(QStringLiteral("Failed to delete support relationship: ") + userErrorText(std::current_exception()));
    }
    co_return;
  }
  if (self) load();
}

}  // namespace zelk
