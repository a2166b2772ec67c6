/*
 * Lists the relations of one asset and carries out the actions started from that list. refresh()
 * draws the rows from relationDisplayProvider. Adding and deleting never touch the rows
 * themselves: they run a command on the project's bus and then invalidate that provider. These two
 * actions are coroutines that can outlast the section while a dialog is open, so they hold a
 * QPointer to it, test it once the dialog has answered, and read the open session anew before
 * writing.
 */
#include "features/inspector/presentation/relation_section.h"

#include "core/async/launch_action.h"
#include "core/diagnostics/error_hooks.h"
#include "core/platform/modal_dialog.h"
#include "core/state/provider_watcher.h"
#include "core/time/clock.h"
#include "database/project/daos/asset_dao.h"
#include "database/project/project_database.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_icon_view.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme_context.h"
#include "features/inspector/application/inspector_providers.h"
#include "features/inspector/presentation/add_relation_dialog.h"
#include "features/inspector/presentation/inspector_dialogs.h"
#include "features/inspector/presentation/inspector_fit.h"
#include "features/inspector/presentation/inspector_widgets.h"
#include "features/relations/application/relation_command.h"
#include "features/relations/application/relation_repository.h"
#include "project_store/commands/command_bus.h"
#include "project_store/persistence/open_project_session.h"
#include "project_store/persistence/project_mutation_runtime.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"
#include "project_store/selection/selection_controller.h"
#include "shared/widgets/themed_label.h"
#include "shared/widgets/retire_widget.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

const QString kLegacyRelationNotice =
    QStringLiteral("This relation was saved without its project and cannot be deleted here.");

// Gives command ids a varying tail, so that repeating an action on the same asset yields a new id.
// Five microseconds past the first second of the epoch gives "1000005", and the id becomes
// "relation.create:a1:1000005" for asset a1.
QString commandStamp() { return QString::number(SystemClock::instance().nowUtc().microsecondsSinceEpoch()); }

}  // namespace

// The watcher's callback uses m_body, which is initialised after the watcher, so the first run is
// requested only at the end of the constructor.
RelationSection::RelationSection(ProviderContainer& providers, QString assetId, QWidget* parent)
    : QWidget(parent),
      m_assetId(std::move(assetId)),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_body(new QVBoxLayout) {
  setObjectName(QStringLiteral("relation-section"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* header = new QHBoxLayout;
  header->setContentsMargins(0, 0, 0, 0);
  header->addWidget(inspectorText(QStringLiteral("Relations"), 13, accentColor), 1);
  auto* add = new QPushButton(QStringLiteral("Add Relation"), this);
  add->setObjectName(QStringLiteral("relation-add"));
  setButtonVariant(add, QStringLiteral("text"));
  setInspectorButtonIcon(add, QStringLiteral("add"), 15, accentColor);
  connect(add, &QPushButton::clicked, this,
          [this] { async::launchAction(this, QStringLiteral("Add relation"), addRelation()); });
  header->addWidget(add);
  layout->addLayout(header);
  layout->addSpacing(8);
  m_body->setContentsMargins(0, 0, 0, 0);
  m_body->setSpacing(0);
  layout->addLayout(m_body);
  // By now m_body belongs to the section's layout, so widgets that refresh() adds to it get the
  // section as their parent.
  m_watcher->refreshNow();
}

void RelationSection::refresh() {
  // takeAt() hands over the layout item, and deleting that item does not delete the widget it
  // points to. The widget is therefore retired separately; otherwise old rows would stay visible
  // under the new ones.
  while (QLayoutItem* item = m_body->takeAt(0)) {
    if (QWidget* widget = item->widget()) retireWidget(widget);
    delete item;
  }
  const auto state = m_watcher->watch(relationDisplayProvider(m_assetId));
  const auto message = [this](const QString& text) {
    ThemedLabel* label = inspectorText(text, 12, mutedText);
    label->setObjectName(QStringLiteral("relation-message"));
    label->setWordWrap(true);
    m_body->addWidget(label);
  };
  const std::vector<RelationDisplayItem>* items = state.valueOrNull();
  // A null pointer means there is no value, either from an error or because none has arrived yet.
  // An empty list is a real answer and gets its own text below.
  if (items == nullptr) {
    message(state.isError() ? userErrorText(state.errorOrNull()) : QStringLiteral("Loading..."));
    return;
  }
  if (items->empty()) {
    message(QStringLiteral("No relations yet"));
    return;
  }
  // The row's callbacks run long after this loop, when the provider state read here is gone, so
  // they capture the item by value.
  for (const RelationDisplayItem& item : *items) {
    auto* row = new InspectorListRow(
        item.incoming ? QStringLiteral("inspector_arrow_back_outlined") : QStringLiteral("inspector_arrow_forward_outlined"),
        {item.label, 11, mutedText, QStringLiteral("relation-row-label")},
        {item.otherAssetName, 13, primaryText, QStringLiteral("relation-row-name")},
        QStringLiteral("relation-delete-") + item.relationId, QStringLiteral("Delete relation"),
        [this, item] { async::launchAction(this, QStringLiteral("Open relation"), openRelated(item)); },
        [this, item] { async::launchAction(this, QStringLiteral("Delete relation"), deleteRelation(item)); });
    row->setObjectName(QStringLiteral("relation-row-") + item.relationId);
    m_body->addWidget(row);
  }
}

QCoro::Task<void> RelationSection::addRelation() {
  const QPointer<RelationSection> self(this);
  ProviderContainer& providers = m_watcher->container();
  // The local keeps this session, and with it the database address, alive across the dialog. A
  // project opened meanwhile cannot reuse that address, which makes the pointer comparison below
  // reliable.
  const std::shared_ptr<ProjectSession> session = readOpenProjectSession(providers);
  if (!session) co_return;
  ProjectDatabase* database = &session->database();
  const QString projectId = session->manifest().projectId();
  // Only this project's assets: the database may hold rows of projects that
  // were imported into it, and a relation to one of them is refused.
  std::vector<db::Asset> candidates = database->assetDao().getAllAssets();
  // The asset itself is dropped too. For a1 in project p1, the rows a1/p1, b/p1 and c/p2 leave
  // only b to choose from.
  std::erase_if(candidates, [this, &projectId](const db::Asset& asset) {
    return asset.id() == m_assetId || asset.projectId() != projectId;
  });
  auto* dialog = new AddRelationDialog(std::move(candidates), inspectorHostOf(this));
  using Choice = std::optional<AddRelationDialog::Choice>;
  const SharedFuture<Choice> chosen = dialogAnswer<Choice>(dialog, [dialog](int) { return dialog->choice(); }, std::nullopt);
  const Choice choice = co_await chosen;
  // The section may have been destroyed during the wait, so self is tested before any member is
  // read.
  if (!choice || !self) co_return;
  const std::shared_ptr<ProjectSession> now = readOpenProjectSession(providers);
  // The project may have changed while the dialog was open.
  if (!now || &now->database() != database) co_return;
  // Copied because the section may vanish while the command runs. After the last wait only this
  // copy and the container reference are used, not m_assetId or m_watcher.
  const QString assetId = m_assetId;
  auto command = RelationCommand::create(QStringLiteral("relation.create:") + assetId + QLatin1Char(':') + commandStamp(),
                                         now->manifest().projectId(),
                                         std::make_shared<RelationRepositoryImpl>(*database), assetId,
                                         choice->targetId, choice->type);
  QCoro::Task<void> run = now->mutationRuntime().bus().execute(std::move(command));
  co_await std::move(run);
  providers.invalidate(relationDisplayProvider(assetId));
}

QCoro::Task<void> RelationSection::openRelated(RelationDisplayItem item) {
  const QPointer<RelationSection> self(this);
  ProviderContainer& providers = m_watcher->container();
  const std::shared_ptr<ProjectSession> session = readOpenProjectSession(providers);
  if (!session) co_return;
  // The row is looked up again because the displayed item may be older than the database. If the
  // other asset is gone, the click does nothing.
  const std::optional<db::Asset> row = session->database().assetDao().getById(item.otherAssetId);
  if (!self || !row) co_return;
  // Every kind opens as itself; a type text this build does not know opens
  // as a reference.
  const AssetType type = assetTypeFromName(row->type()).value_or(AssetType::reference);
  providers.notifier(selectionProvider)->select(SelectionModel{row->id(), type, row->projectId()});
}

// The item is taken by value: the coroutine outlives the click, and a refresh during the question
// may replace the row that supplied it.
QCoro::Task<void> RelationSection::deleteRelation(RelationDisplayItem item) {
  const QPointer<RelationSection> self(this);
  ProviderContainer& providers = m_watcher->container();
  QWidget* host = inspectorHostOf(this);
  QCoro::Task<bool> ask = confirmRelationDeletion(host, item.otherAssetName);
  const bool confirmed = co_await std::move(ask);
  if (!confirmed || !self) co_return;
  // Read only after the answer, so the deletion applies to the project open now rather than to the
  // one open when the question appeared.
  const std::shared_ptr<ProjectSession> session = readOpenProjectSession(providers);
  if (!session) co_return;
  auto repository = std::make_shared<RelationRepositoryImpl>(session->database());
  // The displayed item carries only what a row needs; the command needs the stored relation. None
  // here means it was removed in the meantime, and there is nothing left to do.
  const std::optional<AssetRelation> relation = repository->getById(item.relationId);
  if (!relation) co_return;
  const QString projectId = session->manifest().projectId();
  // A relation with an empty project id differs from an open project "p1" and so ends here with a
  // notice, before any command is built.
  if (relation->projectId != projectId) {
    // Rows written before relations carried their project have none; the
    // command would refuse them, so say so rather than fail unseen.
    if (NoticeHost* notices = NoticeHost::of(inspectorHostOf(self))) notices->show(kLegacyRelationNotice);
    co_return;
  }
  const QString assetId = m_assetId;
  // The command receives the whole stored relation rather than its id alone, along with the
  // repository it was read from.
  auto command = std::make_shared<RelationCommand>(
      QStringLiteral("relation.delete:") + item.relationId + QLatin1Char(':') + commandStamp(), projectId, *relation,
      repository);
  QCoro::Task<void> run = session->mutationRuntime().bus().execute(std::move(command));
  co_await std::move(run);
  // Reached only when the command has finished without throwing, so the list is not reloaded for a
  // failed deletion.
  providers.invalidate(relationDisplayProvider(assetId));
}

}  // namespace zelk
