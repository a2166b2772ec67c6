/*
 * Builds the fixed frame of a scene's workspace once and refills its variable parts from two
 * watched providers whenever refresh runs. Adding, deleting or reordering a beat writes to the
 * project database and then invalidates the scene's provider, so the new state comes back through
 * refresh and not by editing widgets. Opening the timeline prepares it through a service, builds
 * its screen, subscribes that screen to committed project changes and hands it to the navigation
 * callback. The actions are coroutines that may outlast the screen, so they check a guarded
 * pointer or work on local copies after a wait.
 */
#include "features/story/presentation/scene_workspace_screen.h"

#include "core/async/launch_action.h"
#include "core/errors.h"
#include "core/platform/modal_dialog.h"
#include "core/state/provider_watcher.h"
#include "core/time/project_clock_provider.h"
#include "database/project/daos/timeline_dao.h"
#include "database/project/project_database.h"
#include "design_system/zelk_button.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"
#include "features/scene_assets/presentation/scene_asset_panel.h"
#include "features/story/application/create_story_service.h"
#include "features/story/application/create_timeline_service.h"
#include "features/story/application/move_timeline_clip_command.h"
#include "features/story/application/scene_workspace_providers.h"
#include "features/story/presentation/timeline_workspace_screen.h"
#include "project_store/commands/command_bus.h"
#include "project_store/commands/command_event_bus.h"
#include "project_store/persistence/open_project_session.h"
#include "project_store/persistence/project_mutation_runtime.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"
#include "shared/widgets/themed_label.h"
#include "shared/widgets/retire_widget.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zelk {

namespace {

// Rows of this type are left out of the listed beats, and so of the total duration as well.
const QString kDraftBeatType = QStringLiteral("draft");

// A rounded card in a palette colour around a column.
class SceneCard final : public QWidget {
 public:
  // `fill` picks its colour from the current palette at each paint, so a theme change needs no
  // more than a repaint.
  SceneCard(std::function<QColor(const ZelkPalette&)> fill, QWidget* parent = nullptr)
      : QWidget(parent), m_fill(std::move(fill)) {
    connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const ZelkPalette& palette = ZelkThemeContext::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(path, m_fill(palette));
    painter.setPen(palette.border);
    painter.drawPath(path);
  }

 private:
  std::function<QColor(const ZelkPalette&)> m_fill;
};

// A section card: the title as a small bold heading, then its lines.
QWidget* section(const QString& title, const QString& name, QVBoxLayout*& lines) {
  auto* card = new SceneCard([](const ZelkPalette& palette) { return palette.panel; });
  card->setObjectName(name);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(16, 14, 16, 14);
  column->setSpacing(6);
  auto* heading = new ThemedLabel(title, 11, QFont::Bold, brightAccentText);
  heading->setObjectName(QStringLiteral("scene-section-title"));
  column->addWidget(heading);
  // The lines get a layout of their own, so refresh can empty it and leave the heading in place.
  // It is handed back through the `lines` reference.
  lines = new QVBoxLayout;
  lines->setSpacing(4);
  column->addLayout(lines);
  return card;
}

void detachEntries(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    // Out of the tree at once, so nothing finds the old entries; deleted
    // later, since one of them may be running the action that led here.
    retireWidget(item->widget());
    // takeAt passes ownership of the layout item to the caller, and deleting that item does not
    // delete the widget it wrapped.
    delete item;
  }
}

void addLine(QVBoxLayout* lines, const QString& text) {
  auto* label = new ThemedLabel(text, 13, QFont::Normal, secondaryText);
  label->setObjectName(QStringLiteral("scene-line"));
  label->setWordWrap(true);
  lines->addWidget(label);
}

QCoro::Task<void> executeMove(std::weak_ptr<ProjectSession> opened, std::shared_ptr<CreateTimelineService> service,
                              QString projectId, TimelineClipModel before, TimelineClipModel moved) {
  // The session is looked up when the clip is moved, not when the timeline was opened, so a move
  // after the project has closed fails with an error. The locked pointer then keeps the session
  // alive until the command has finished.
  const std::shared_ptr<ProjectSession> session = opened.lock();
  if (!session) throw StateError(QStringLiteral("No project is open"));
  co_await session->mutationRuntime().bus().execute(
      MoveTimelineClipCommand::forMove(std::move(projectId), std::move(service), before, moved));
}

}  // namespace

SceneWorkspaceScreen::SceneWorkspaceScreen(ProviderContainer& providers, QString sceneId, QString title,
                                           Navigation navigation, QWidget* parent)
    : QWidget(parent),
      m_providers(providers),
      m_sceneId(std::move(sceneId)),
      m_title(std::move(title)),
      m_navigation(std::move(navigation)),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })) {
  setObjectName(QStringLiteral("scene-workspace"));
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("scene-workspace-scroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  // The content follows the width of the viewport, so long lines wrap instead of running out
  // sideways.
  scroll->setWidgetResizable(true);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);

  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("scene-workspace-content"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 20, 24, 24);
  column->setSpacing(14);
  auto* heading = new ThemedLabel(QStringLiteral("Scene — ") + m_title, 21, QFont::Bold, primaryText);
  heading->setObjectName(QStringLiteral("scene-title"));
  heading->setWordWrap(true);
  column->addWidget(heading);
  m_duration = new ThemedLabel(QString(), 13, QFont::Normal, mutedText);
  m_duration->setObjectName(QStringLiteral("scene-duration"));
  column->addWidget(m_duration);
  const QPointer<SceneWorkspaceScreen> self(this);
  auto* open = new ZelkButton(
      QStringLiteral("Open Timeline"),
      [self] {
        if (self) async::launchAction(self, QStringLiteral("Open Timeline"), self->openTimeline());
      },
      ZelkIcons::kTimeline);
  open->setObjectName(QStringLiteral("scene-open-timeline"));
  column->addWidget(open, 0, Qt::AlignLeft);

  column->addWidget(section(QStringLiteral("ENVIRONMENT"), QStringLiteral("scene-environment"), m_environment));
  column->addWidget(section(QStringLiteral("CHARACTERS"), QStringLiteral("scene-characters"), m_characters));
  // Holds a single asset panel, which refresh replaces as a whole.
  m_assets = new QVBoxLayout;
  m_assets->setContentsMargins(0, 0, 0, 0);
  column->addLayout(m_assets);

  auto* beats = new SceneCard([](const ZelkPalette& palette) { return palette.surface; });
  beats->setObjectName(QStringLiteral("scene-beats"));
  auto* beatColumn = new QVBoxLayout(beats);
  beatColumn->setContentsMargins(16, 14, 16, 14);
  beatColumn->setSpacing(10);
  auto* beatsTitle = new ThemedLabel(QStringLiteral("ACTION BEATS"), 11, QFont::Bold, primaryText);
  QFont spaced = beatsTitle->font();
  spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
  beatsTitle->setFont(spaced);
  beatColumn->addWidget(beatsTitle);
  m_beatList = new QVBoxLayout;
  m_beatList->setSpacing(8);
  beatColumn->addLayout(m_beatList);
  auto* add = new QPushButton(QStringLiteral("Add Beat"));
  add->setObjectName(QStringLiteral("scene-add-beat"));
  add->setIcon(ZelkIcons::icon(ZelkIcons::kAdd, ZelkThemeContext::palette().textPrimary, 18));
  // The icon carries its colour, so it is made again when the palette changes.
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, add, [add] {
    add->setIcon(ZelkIcons::icon(ZelkIcons::kAdd, ZelkThemeContext::palette().textPrimary, 18));
  });
  connect(add, &QPushButton::clicked, this, [self] {
    if (self) async::launchAction(self, QStringLiteral("Add beat"), self->addBeat());
  });
  beatColumn->addWidget(add, 0, Qt::AlignLeft);
  column->addWidget(beats);

  // A local is enough here: refresh does not touch this section, and its one line stays as it is.
  QVBoxLayout* continuity = nullptr;
  column->addWidget(section(QStringLiteral("CONTINUITY"), QStringLiteral("scene-continuity"), continuity));
  addLine(continuity, QStringLiteral("No continuity changes yet"));
  column->addStretch(1);
  scroll->setWidget(content);

  // The first fill comes last, because refresh writes into the duration label and the layouts
  // created above.
  m_watcher->refreshNow();
}

// Rebuilds the variable parts from scratch instead of comparing old and new. Both providers are
// watched before anything is drawn, so neither depends on what the other returned.
void SceneWorkspaceScreen::refresh() {
  const AsyncValue<std::optional<StorySceneNode>> scene = m_watcher->watch(sceneWorkspaceProvider(m_sceneId));
  const AsyncValue<std::vector<SceneAssetInstanceModel>> instances =
      m_watcher->watch(sceneAssetInstancesProvider(m_sceneId));
  // Null both when the provider has no value and when its value holds no scene; the sections below
  // then show their placeholder texts. `node` points into the value held by `scene`, which
  // therefore has to live until the end of the method.
  const StorySceneNode* node =
      scene.valueOrNull() != nullptr && scene.valueOrNull()->has_value() ? &**scene.valueOrNull() : nullptr;

  m_beats.clear();
  if (node != nullptr) {
    for (const db::SceneBeat& beat : node->beats) {
      if (beat.beatType() == kDraftBeatType) continue;
      m_beats.push_back({beat.id(), beat.content(), beat.beatType(), beat.startSecond(), beat.durationSeconds()});
    }
  }
  // A beat without a duration counts as zero: 4.0, none and 2.5 give "6.5 sec of beats". Beats
  // that all lack a duration give "0.0 sec of beats", while "Duration not set" is kept for an
  // empty list.
  double total = 0;
  for (const SceneBeatEditorItem& beat : m_beats) total += beat.durationSeconds.value_or(0.0);
  m_duration->setText(m_beats.empty() ? QStringLiteral("Duration not set")
                                      : QString::number(total, 'f', 1) + QStringLiteral(" sec of beats"));

  detachEntries(m_environment);
  const std::optional<db::SceneEnvironmentContext>* context = node != nullptr ? &node->environment : nullptr;
  const auto orMissing = [](const std::optional<QString>& value, const char* missing) {
    return value ? *value : QString::fromUtf8(missing);
  };
  // A linked context always supplies an environment id, but its zone, weather and lighting can
  // each be missing, so those three are checked one by one.
  const bool linked = context != nullptr && context->has_value();
  addLine(m_environment, linked ? (*context)->environmentId() : QStringLiteral("Environment not linked"));
  addLine(m_environment, linked ? orMissing((*context)->zoneId(), "Zone not linked") : QStringLiteral("Zone not linked"));
  addLine(m_environment, linked ? orMissing((*context)->weatherProfileId(), "Weather not linked")
                                : QStringLiteral("Weather not linked"));
  addLine(m_environment, linked ? orMissing((*context)->lightingProfileId(), "Lighting not linked")
                                : QStringLiteral("Lighting not linked"));

  detachEntries(m_characters);
  if (node == nullptr || node->characters.empty()) {
    addLine(m_characters, QStringLiteral("No scene characters yet"));
  } else {
    for (const db::SceneCharacter& character : node->characters) {
      addLine(m_characters, character.characterId() + QStringLiteral(" — ") +
                                character.modeId().value_or(QStringLiteral("Base Mode")) + QStringLiteral(" (") +
                                character.role() + QStringLiteral(")"));
    }
  }

  detachEntries(m_assets);
  // The order here is the order of the groups in the panel. An instance whose type is not in this
  // table would be listed in no group.
  static const std::pair<const char*, SceneAssetType> kGroups[] = {{"Characters", SceneAssetType::character},
                                                                   {"Creatures", SceneAssetType::creature},
                                                                   {"Vehicles", SceneAssetType::vehicle},
                                                                   {"Props", SceneAssetType::prop}};
  SceneAssetPanel::Groups groups;
  // A named empty list lets `placed` refer to either choice without copying the instances.
  const std::vector<SceneAssetInstanceModel> none;
  const std::vector<SceneAssetInstanceModel>& placed =
      instances.valueOrNull() != nullptr ? *instances.valueOrNull() : none;
  for (const auto& [label, type] : kGroups) {
    QStringList ids;
    for (const SceneAssetInstanceModel& instance : placed) {
      // Ids are not merged: an asset placed twice in the scene is listed twice in its group.
      if (instance.assetType == type) ids.append(instance.assetId);
    }
    groups.emplace_back(QString::fromUtf8(label), ids);
  }
  // This group is filled from the scene's environment link, not from the placed instances, so it
  // holds one id or none.
  groups.emplace_back(QStringLiteral("Environment"), linked ? QStringList{(*context)->environmentId()} : QStringList{});
  // The callback is copied into the panel's handler, so the handler does not reach back into this
  // screen.
  m_assets->addWidget(new SceneAssetPanel(std::move(groups), [openAssets = m_navigation.openAssets] {
    if (openAssets) openAssets();
  }));

  // The editor never changes the list it was given, so after a drop the old order stays on show
  // until the write has invalidated the provider and this code builds a new editor. The old editor
  // may be the one whose callback started that, which is why it is retired and not deleted on the
  // spot.
  detachEntries(m_beatList);
  if (m_beats.empty()) {
    auto* empty = new ThemedLabel(QStringLiteral("No beats yet"), 13, QFont::Normal, mutedText);
    empty->setObjectName(QStringLiteral("scene-no-beats"));
    m_beatList->addWidget(empty);
  } else {
    const QPointer<SceneWorkspaceScreen> self(this);
    m_beatList->addWidget(new SceneBeatEditor(
        m_beats,
        [self](std::vector<SceneBeatEditorItem> items) {
          if (self) async::launchAction(self, QStringLiteral("Reorder beats"), self->reorderBeats(std::move(items)));
        },
        [self](const SceneBeatEditorItem& item) {
          if (self) async::launchAction(self, QStringLiteral("Delete beat"), self->deleteBeat(item));
        }));
  }
}

void SceneWorkspaceScreen::invalidateScene() { m_providers.invalidate(sceneWorkspaceProvider(m_sceneId)); }

QCoro::Task<void> SceneWorkspaceScreen::addBeat() {
  // Taken before the dialog opens, because the screen can be destroyed while the dialog is waiting
  // for an answer.
  const QPointer<SceneWorkspaceScreen> self(this);
  auto* dialog = new QDialog(window());
  dialog->setObjectName(QStringLiteral("add-beat-dialog"));
  dialog->setWindowTitle(QStringLiteral("Add Beat"));
  auto* column = new QVBoxLayout(dialog);
  auto* heading = new QLabel(QStringLiteral("Add Beat"));
  heading->setObjectName(QStringLiteral("add-beat-title"));
  column->addWidget(heading);
  auto* label = new QLabel(QStringLiteral("Content"));
  column->addWidget(label);
  auto* field = new QLineEdit;
  field->setObjectName(QStringLiteral("add-beat-content"));
  field->setAccessibleName(QStringLiteral("Content"));
  field->setMinimumWidth(320);
  label->setBuddy(field);
  column->addWidget(field);
  // In the dialog from the start, so "Add" becomes the dialog's default.
  auto* buttons = new QDialogButtonBox(dialog);
  QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  QPushButton* accept = buttons->addButton(QStringLiteral("Add"), QDialogButtonBox::AcceptRole);
  cancel->setObjectName(QStringLiteral("dialog-cancel"));
  accept->setObjectName(QStringLiteral("dialog-accept"));
  accept->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  column->addWidget(buttons);
  // The text is copied out at the moment of acceptance, so nothing after the wait has to touch the
  // field or the dialog. The shared string is held by both the handler and this coroutine.
  auto content = std::make_shared<QString>();
  connect(dialog, &QDialog::accepted, dialog, [content, field] { *content = field->text().trimmed(); });
  field->setFocus();
  const int result = co_await runModalDialog(dialog);
  // `self` has to be checked before the members below are used. Text made of spaces is empty after
  // trimming, so accepting it adds nothing, just like cancelling.
  if (result != QDialog::Accepted || content->isEmpty() || !self) co_return;
  const std::shared_ptr<ProjectSession> session = readOpenProjectSession(m_providers);
  if (!session) co_return;
  // Read again even when the screen went meanwhile: the scene's views cache it.
  ProviderContainer* providers = &m_providers;
  // Copied before the write, since the members may be gone when it finishes. The container itself
  // has to outlive the coroutine.
  const QString sceneId = m_sceneId;
  // The temporary service lives until the whole awaited expression is done, and `session` keeps
  // the project session alive over the same wait. If the write throws, the invalidation below is
  // skipped.
  co_await CreateStoryService(*providers->read(projectClockProvider)).addBeatGated(session->database(), sceneId, *content);
  providers->invalidate(sceneWorkspaceProvider(sceneId));
}

// Takes the item by value, so the coroutine holds its own copy and does not depend on the card
// that reported it. Once started, it works from that copy and from locals, so it can finish after
// the screen has gone.
QCoro::Task<void> SceneWorkspaceScreen::deleteBeat(SceneBeatEditorItem item) {
  const std::shared_ptr<ProjectSession> session = readOpenProjectSession(m_providers);
  if (!session) co_return;
  ProviderContainer* providers = &m_providers;
  const QString sceneId = m_sceneId;
  co_await CreateStoryService(*providers->read(projectClockProvider)).deleteBeatGated(session->database(), item.id);
  providers->invalidate(sceneWorkspaceProvider(sceneId));
}

QCoro::Task<void> SceneWorkspaceScreen::reorderBeats(std::vector<SceneBeatEditorItem> items) {
  const std::shared_ptr<ProjectSession> session = readOpenProjectSession(m_providers);
  if (!session) co_return;
  // Just the ids are passed on, in their new order: dragging A to the end of A B C sends B, C, A.
  // A list that comes from the editor has no draft row in it, because refresh left that out.
  QStringList ids;
  for (const SceneBeatEditorItem& item : items) ids.append(item.id);
  ProviderContainer* providers = &m_providers;
  const QString sceneId = m_sceneId;
  co_await CreateStoryService(*providers->read(projectClockProvider)).reorderBeatsGated(session->database(), ids);
  providers->invalidate(sceneWorkspaceProvider(sceneId));
}

QCoro::Task<void> SceneWorkspaceScreen::openTimeline() {
  const QPointer<SceneWorkspaceScreen> self(this);
  const std::shared_ptr<ProjectSession> session = readOpenProjectSession(m_providers);
  // A hidden screen has another page over it or has been left, so opening a timeline from it would
  // put the page in the wrong place.
  if (!session || !isVisible()) co_return;
  const QString projectId = session->manifest().projectId();
  const QString sceneId = m_sceneId;
  // The ids and the title are copied while the screen is known to exist, since the wait below may
  // outlast it.
  const QString title = m_title;
  auto service = std::make_shared<CreateTimelineService>(session->database());
  const QString timelineId = co_await service->ensureTimelineForScene(projectId, sceneId);
  if (!self) co_return;
  const std::optional<db::Timeline> timeline = session->database().timelineDao().getTimeline(timelineId);
  std::vector<TimelineClipModel> clips = service->clipModels(timelineId);
  // Checked again because the user may have moved on during the wait. It also stops a second
  // request that finishes after the first: once the first timeline covers this screen, the screen
  // is no longer visible, and no second page is stacked.
  if (!self->isVisible() || !self->m_navigation.pushPage) co_return;
  // The move callback holds the session weakly, so an open timeline page does not keep the session
  // alive through it.
  const std::weak_ptr<ProjectSession> opened = session;
  // Not a coroutine itself: it passes copies to executeMove, whose frame then owns them. A
  // coroutine lambda would read its captures from the lambda object, which could be gone after a
  // suspension.
  TimelineWorkspaceScreen::MoveClip onMove = [opened, service, projectId](TimelineClipModel before,
                                                                          TimelineClipModel moved) {
    return executeMove(opened, service, projectId, std::move(before), std::move(moved));
  };
  auto* screen =
      new TimelineWorkspaceScreen(title, timeline ? timeline->durationSeconds() : 10.0, std::move(clips), onMove);
  // Every committed change (a move, an undo, a redo, from wherever it came)
  // shows the clips as they are now stored.
  CommandEventBus& changes = session->mutationRuntime().eventBus();
  if (!changes.isClosed()) {
    const QPointer<TimelineWorkspaceScreen> shown(screen);
    // The event is used as a signal only; the clips are read afresh from the service, so an undo
    // and a move take the same path. `shown` guards against an event that arrives after the screen
    // has been deleted.
    screen->keep(changes.stream().listen([shown, service, timelineId](const ProjectMutationEvent&) {
      if (shown) shown->showStoredClips(service->clipModels(timelineId));
    }));
  }
  // The screen has no parent until this call, so the receiver takes it over. Nothing suspends
  // between the visibility check and this line, so `self` and its callback are still valid here.
  self->m_navigation.pushPage(QStringLiteral("TIMELINE"), screen);
}

}  // namespace zelk
