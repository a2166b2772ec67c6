/*
 * Shows the picture stored in an entity's row and lets the user replace it, through two
 * coroutines. A reload notes which project and entity it is for, empties the panel and starts a
 * lookup, whose result is shown only if that note still stands. A pick asks for a file, imports it
 * and then reloads, so a new picture arrives by the same route as an old one. Both hold the widget
 * weakly and test it after waiting, since it may be deleted meanwhile.
 */
#include "features/bible/presentation/world_poster_image_slot.h"

#include "core/async/launch_action.h"
#include "core/errors.h"
#include "core/state/provider_watcher.h"
#include "design_system/notice_host.h"
#include "features/poster/application/poster_providers.h"
#include "features/poster/presentation/poster_image_slot.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"

#include <QFileInfo>
#include <QVBoxLayout>

namespace zelk {

WorldPosterImageSlot::WorldPosterImageSlot(ProviderContainer& providers, QWidget* noticeAnchor, QString slotId,
                                           QString label, QString entityId, Read read, Import import, QWidget* parent)
    : QWidget(parent),
      m_providers(providers),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_anchor(noticeAnchor),
      m_slotId(std::move(slotId)),
      m_label(std::move(label)),
      m_entityId(std::move(entityId)),
      m_read(std::move(read)),
      m_import(std::move(import)) {
  setObjectName(QStringLiteral("world-poster-image-") + m_slotId);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Has to come before reload, which writes to m_slot: only showSlot sets that pointer, and only
  // refresh calls showSlot.
  m_watcher->refreshNow();
  reload();
}

// A one-time read that does not subscribe; null when the provider has no value or no project is
// open.
std::shared_ptr<ProjectSession> WorldPosterImageSlot::session() const {
  const auto value = m_providers.read(projectSessionProvider);
  const std::shared_ptr<ProjectSession>* open = value.valueOrNull();
  return open != nullptr ? *open : nullptr;
}

void WorldPosterImageSlot::refresh() {
  const auto value = m_watcher->watch(projectSessionProvider);
  const std::shared_ptr<ProjectSession>* open = value.valueOrNull();
  // The provider may have no value, or hold a null session; neither allows picking. On the first
  // call m_pickable is empty and so equals neither true nor false, which is why the slot gets
  // built even without a project.
  const bool pickable = open != nullptr && *open;
  // The pick action follows the open project; the lookup does not.
  if (m_pickable == pickable) return;
  m_pickable = pickable;
  showSlot();
}

// The pick action is handed over at construction, so a change means a new slot; m_shown carries
// the current picture across.
void WorldPosterImageSlot::showSlot() {
  std::function<void()> pickAction;
  if (m_pickable.value_or(false)) {
    const QPointer<WorldPosterImageSlot> self(this);
    pickAction = [self] {
      if (self) async::launchAction(self, QStringLiteral("Image import"), pick(self));
    };
  }
  auto* slot = new PosterImageSlot(m_slotId, m_label, m_shown, std::move(pickAction), {});
  if (m_slot != nullptr) {
    // replaceWidget hands back the old layout item, which the caller must delete. The old widget
    // goes later, as one of its own events may still be running.
    delete layout()->replaceWidget(m_slot, slot);
    m_slot->deleteLater();
  } else {
    layout()->addWidget(slot);
  }
  m_slot = slot;
}

void WorldPosterImageSlot::setEntityId(const QString& entityId) {
  if (entityId == m_entityId) return;
  m_entityId = entityId;
  reload();
}

void WorldPosterImageSlot::show(std::optional<QString> path) {
  m_shown = std::move(path);
  m_slot->setImagePath(m_shown);
}

void WorldPosterImageSlot::reload() {
  const std::shared_ptr<ProjectSession> open = session();
  // Project "p1" and entity "e7" give "p1|e7", so a change of either one makes older lookups
  // stale.
  const QString key = (open ? open->manifest().projectId() : QString()) + QLatin1Char('|') + m_entityId;
  m_token = key;
  // Emptied at once, so the former entity's picture does not stay up during the lookup.
  show(std::nullopt);
  if (!open) return;
  async::launchAction(this, QStringLiteral("Load image"), lookup(this, key, open, m_entityId));
}

QCoro::Task<void> WorldPosterImageSlot::lookup(QPointer<WorldPosterImageSlot> self, QString key,
                                               std::shared_ptr<ProjectSession> session, QString entityId) {
  std::optional<QString> stored;
  try {
    auto read = self->m_read(std::move(session), std::move(entityId));
    stored = co_await std::move(read);
  } catch (const std::exception&) {
    // An unreadable row shows the empty panel, as a missing picture does.
  }
  // The widget may be gone, or a later reload may have asked for something else; either way this
  // result is dropped without a signal.
  if (!self || self->m_token != key) co_return;
  // Tested now: the file may have gone since the row was written.
  self->show(stored && QFileInfo(*stored).isFile() ? stored : std::nullopt);
  Q_EMIT self->lookedUp();
}

QCoro::Task<void> WorldPosterImageSlot::pick(QPointer<WorldPosterImageSlot> self) {
  // Session, importer and entity id are all taken before the first wait, so the file goes to the
  // entity shown when the pick began.
  const std::shared_ptr<ProjectSession> open = self->session();
  if (!open) co_return;
  const PosterImagePicker picker = self->m_providers.read(posterImagePickerProvider);
  const Import import = self->m_import;
  const QString entityId = self->m_entityId;
  QString pickedPath;
  {
    // Not kept across the copy's wait on a worker.
    auto ask = picker();
    const std::optional<QString> picked = co_await std::move(ask);
    if (!picked) co_return;
    pickedPath = *picked;
  }
  // The failure is carried out of the handlers, so that success and failure pass the same test for
  // a deleted widget.
  QString failure;
  bool failed = false;
  try {
    auto copy = import(open, entityId, pickedPath);
    co_await std::move(copy);
  } catch (const ZelkException& error) {
    failed = true;
    failure = error.userMessage();
  } catch (const std::exception& error) {
    failed = true;
    failure = QString::fromUtf8(error.what());
  }
  if (!self) co_return;
  if (failed) {
    self->notify(QStringLiteral("Image import failed: ") + failure);
    co_return;
  }
  self->reload();
}

// Falls back to this widget if the anchor has been deleted; without a host the text is dropped.
void WorldPosterImageSlot::notify(const QString& text) {
  NoticeHost* host = NoticeHost::of(m_anchor ? m_anchor.data() : this);
  if (host != nullptr) host->show(text);
}

}  // namespace zelk
