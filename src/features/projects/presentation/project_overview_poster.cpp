/*
 * Shows the poster of the open project and keeps it current. refresh() gathers the session, the
 * overview figures and the poster document from their providers, then either passes the document
 * to the existing poster or has build() make a new one. m_shown remembers what the current poster
 * was built from and decides between the two. Edits travel back through PosterActions, and a click
 * on a cast or faction entry sets the selection.
 */
#include "features/projects/presentation/project_overview_poster.h"

#include "core/async/launch.h"
#include "core/state/provider_watcher.h"
#include "features/poster/application/poster_providers.h"
#include "features/poster/presentation/blueprint_poster.h"
#include "features/poster/presentation/poster_actions.h"
#include "features/projects/application/project_overview_providers.h"
#include "features/projects/presentation/overview_entry_row.h"
#include "features/projects/presentation/overview_era_line.h"
#include "features/projects/presentation/overview_progress.h"
#include "features/projects/presentation/project_cover_slot.h"
#include "features/projects/presentation/project_overview_blueprint.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"
#include "project_store/selection/selection_controller.h"

#include <QVBoxLayout>

namespace zelk {

namespace {

constexpr int kCastSlots = 4;
constexpr int kFactionSlots = 3;

}  // namespace

ProjectOverviewPoster::ProjectOverviewPoster(ProviderContainer& providers, QWidget* parent)
    : QWidget(parent), m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })) {
  setObjectName(QStringLiteral("project-overview-poster"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_watcher->refreshNow();
}

ProjectOverviewPoster::~ProjectOverviewPoster() = default;

void ProjectOverviewPoster::refresh() {
  const auto session = m_watcher->watch(projectSessionProvider);
  const std::shared_ptr<ProjectSession>* open = session.valueOrNull();
  // Covers both a session without a value and a value that holds no session. Clearing m_shown and
  // m_actions along with the poster makes the next open project start from a full build.
  if (open == nullptr || !*open) {
    if (m_poster != nullptr) {
      m_poster->deleteLater();
      m_poster = nullptr;
    }
    m_shown.reset();
    m_actions.reset();
    return;
  }
  const ProjectManifest& manifest = (*open)->manifest();
  Shown shown{manifest.projectId(), manifest.name(), ProjectOverviewData::empty()};
  // A load that still runs or failed shows the empty figures.
  const AsyncValue<ProjectOverviewData> data = m_watcher->watch(projectOverviewDataProvider(shown.projectId));
  if (const ProjectOverviewData* value = data.valueOrNull()) shown.data = *value;
  const AsyncValue<PosterDocument> document = m_watcher->watch(posterDocumentProvider(shown.projectId));
  const PosterDocument current = document.valueOrNull() != nullptr ? *document.valueOrNull() : PosterDocument::empty();
  // The document is left out of the comparison: when it alone changed, the poster stays and takes
  // the new one. A different project, name or figure needs a rebuild, because those are fixed into
  // the poster when it is made.
  if (m_shown == shown && m_poster != nullptr) {
    m_poster->setDocument(current);
    return;
  }
  build(shown, current);
}

void ProjectOverviewPoster::build(const Shown& shown, const PosterDocument& document) {
  m_shown = shown;
  ProviderContainer& providers = m_watcher->container();
  m_actions = std::make_shared<PosterActions>(providers, this, shown.projectId);
  const QString projectId = shown.projectId;
  // Makes the click handler for one asset type; the handler gets only the entry's id and adds the
  // type and project itself. It refers to the provider container, which must outlive the poster.
  const auto selectAs = [&providers, projectId](AssetType type) {
    return [&providers, projectId, type](const QString& id) {
      providers.notifier(selectionProvider)->select(SelectionModel{id, type, projectId});
    };
  };
  // The factories below capture this copy, as `shown` is a local of refresh() and they may run
  // after it has returned.
  const ProjectOverviewData data = shown.data;
  OverviewLiveParts parts;
  parts.coverSlot = [&providers, projectId] { return new ProjectCoverSlot(providers, projectId); };
  parts.castRow = [data, open = selectAs(AssetType::character)] {
    return new OverviewEntryRow(data.characters, kCastSlots, QStringLiteral("Character"),
                                QStringLiteral("overview-cast"), open);
  };
  parts.factionRow = [data, open = selectAs(AssetType::faction)] {
    return new OverviewEntryRow(data.factions, kFactionSlots, QStringLiteral("Faction"),
                                QStringLiteral("overview-faction"), open);
  };
  parts.eraLine = [data] { return new OverviewEraLine(data.eras); };
  parts.progressRow = [data] { return new OverviewProgress(data); };

  // Shared with the handlers: a replaced poster may still report an edit.
  const std::shared_ptr<PosterActions> actions = m_actions;
  auto* poster = new BlueprintPoster(
      projectOverviewBlueprint(parts), shown.name, document,
      // Plain launch: the poster actions show their own failure notice.
      [actions](const QString& key, const QString& text) { async::launch(actions->setField(key, text)); },
      [actions](const QString& slot) { async::launch(actions->pickImage(slot)); },
      [actions](const QString& slot) { async::launch(actions->clearImage(slot)); });
  if (m_poster != nullptr) {
    // replaceWidget() hands back the old layout item, which the caller must delete; the old poster
    // itself is not part of it and goes separately.
    delete layout()->replaceWidget(m_poster, poster);
    m_poster->deleteLater();
  } else {
    layout()->addWidget(poster);
  }
  m_poster = poster;
}

}  // namespace zelk
