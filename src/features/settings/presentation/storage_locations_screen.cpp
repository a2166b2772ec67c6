/*
 * Connects the storage store to a status card and three action cards. Clicks start coroutines
 * through launchAction(); each action takes the busy flag, awaits the store or a worker, checks
 * that the screen still exists, reports the outcome and releases the flag. A successful set or
 * relink also awaits refresh(), which loads the state into m_state and lets showState() redraw the
 * status card from it. The constructor starts the first load itself.
 */
#include "features/settings/presentation/storage_locations_screen.h"

#include "core/async/launch_action.h"
#include "core/async/worker.h"
#include "core/diagnostics/error_hooks.h"
#include "core/platform/drive_space_reader.h"
#include "core/state/provider_container.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_app_bar.h"
#include "design_system/zelk_card.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme_context.h"
#include "features/settings/presentation/storage_action_card.h"
#include "project_store/persistence/custom_storage_location.h"
#include "project_store/persistence/custom_storage_location_store.h"
#include "project_store/persistence/project_store_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

// Every value other than healthy comes out as missingDrive, so a further status needs its own
// branch here.
QString statusName(StorageLocationStatus status) {
  return status == StorageLocationStatus::healthy ? QStringLiteral("healthy") : QStringLiteral("missingDrive");
}

// Makes a label for text that comes from data, such as paths: never read as markup, wrapped when
// long and selectable for copying. It has no parent until a layout takes it.
QLabel* plainLabel(const QString& name, ZelkTextRole role) {
  auto* label = new QLabel;
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  setTextRole(label, role);
  return label;
}

}  // namespace

StorageLocationsScreen::StorageLocationsScreen(ProviderContainer& providers, const DriveSpaceReader* spaceReader,
                                               QWidget* parent)
    : QWidget(parent),
      m_providers(providers),
      m_spaceReader(spaceReader != nullptr ? *spaceReader : PlatformDriveSpaceReader::instance()),
      m_refresh(new QToolButton),
      m_statusMain(plainLabel(QStringLiteral("storage-status-text"), ZelkTextRole::bodyLarge)),
      m_statusDetail(plainLabel(QStringLiteral("storage-status-detail"), ZelkTextRole::bodyMedium)),
      m_boundProject(plainLabel(QStringLiteral("storage-bound-project"), ZelkTextRole::bodyMedium)),
      m_setActive(new StorageActionCard(QStringLiteral("Set lokasi aktif"), QStringLiteral("storage-set-active-field"),
                                        QStringLiteral("storage-set-active-submit"))),
      m_relink(new StorageActionCard(QStringLiteral("Relink lokasi"), QStringLiteral("storage-relink-field"),
                                     QStringLiteral("storage-relink-submit"), QStringLiteral("storage-relink-result"))),
      m_probe(new StorageActionCard(QStringLiteral("Probe lokasi (read-only)"), QStringLiteral("storage-probe-field"),
                                    QStringLiteral("storage-probe-run"), QStringLiteral("storage-probe-result"))) {
  setObjectName(QStringLiteral("StorageLocationsScreen"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new ZelkAppBar(QStringLiteral("Storage Locations"));
  m_refresh->setObjectName(QStringLiteral("storage-refresh"));
  m_refresh->setToolTip(QStringLiteral("Muat ulang status penyimpanan"));
  m_refresh->setAccessibleName(QStringLiteral("Muat ulang status penyimpanan"));
  m_refresh->setAutoRaise(true);
  m_refresh->setIconSize(QSize(22, 22));
  // The cast requires the app bar's layout to be a QHBoxLayout; the button goes to its end.
  static_cast<QHBoxLayout*>(bar->layout())->addWidget(m_refresh);
  layout->addWidget(bar);

  auto* status = new QWidget;
  auto* statusColumn = new QVBoxLayout(status);
  statusColumn->setContentsMargins(0, 0, 0, 0);
  statusColumn->setSpacing(8);
  auto* heading = new QLabel(QStringLiteral("Lokasi penyimpanan kustom"));
  setTextRole(heading, ZelkTextRole::titleMedium);
  statusColumn->addWidget(heading);
  statusColumn->addWidget(m_statusMain);
  statusColumn->addWidget(m_statusDetail);
  statusColumn->addWidget(m_boundProject);
  auto* statusCard = new ZelkCard(status);
  statusCard->setObjectName(QStringLiteral("storage-status-card"));

  auto* body = new QWidget;
  auto* list = new QVBoxLayout(body);
  list->setContentsMargins(16, 16, 16, 16);
  list->setSpacing(12);
  list->addWidget(statusCard);
  for (StorageActionCard* card : {m_setActive, m_relink, m_probe}) list->addWidget(new ZelkCard(card));
  list->addStretch();
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  // The body follows the viewport's width, so the cards get resize events and can switch between
  // row and column.
  scroll->setWidgetResizable(true);
  scroll->setWidget(body);
  layout->addWidget(scroll, 1);

  connect(m_refresh, &QToolButton::clicked, this,
          [this] { async::launchAction(this, QStringLiteral("Muat lokasi"), refresh()); });
  connect(m_setActive->button(), &QPushButton::clicked, this,
          [this] { async::launchAction(this, QStringLiteral("Set lokasi aktif"), setActive()); });
  connect(m_relink->button(), &QPushButton::clicked, this,
          [this] { async::launchAction(this, QStringLiteral("Relink lokasi"), relink()); });
  connect(m_probe->button(), &QPushButton::clicked, this,
          [this] { async::launchAction(this, QStringLiteral("Uji lokasi"), runProbe()); });
  // The icon is made for one colour, so it has to be built again whenever the theme changes, and
  // once by hand for the first display.
  const auto refreshIcon = [this] {
    m_refresh->setIcon(ZelkIcons::icon(ZelkIcons::kRefresh, ZelkThemeContext::palette().textSecondary, 22));
  };
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, refreshIcon);
  refreshIcon();
  // m_state is still empty here, so this puts up the loading text before the first load starts.
  showState();
  // A QCoro task starts at once, so refresh() runs up to its first suspension inside this call;
  // the widgets must be complete by now.
  async::launchAction(this, QStringLiteral("Muat lokasi"), refresh());
}

StorageLocationsScreen::~StorageLocationsScreen() = default;

// Picks the unit by powers of 1024 before rounding, so 1572864 gives "1.5 MB" while 1048575 gives
// "1024.0 KB". GB is the largest unit, and a negative count falls into the first branch and is
// shown in bytes.
QString StorageLocationsScreen::formatBytes(std::int64_t bytes) {
  constexpr std::int64_t kKiB = 1024;
  constexpr std::int64_t kMiB = 1024 * kKiB;
  constexpr std::int64_t kGiB = 1024 * kMiB;
  if (bytes < kKiB) return QString::number(bytes) + QStringLiteral(" B");
  if (bytes < kMiB) return QString::number(double(bytes) / kKiB, 'f', 1) + QStringLiteral(" KB");
  if (bytes >= kGiB) return QString::number(double(bytes) / kGiB, 'f', 1) + QStringLiteral(" GB");
  return QString::number(double(bytes) / kMiB, 'f', 1) + QStringLiteral(" MB");
}

// Leaves m_busy alone on purpose of its callers: setActive() and relink() await it while they hold
// the flag, and a busy check here would make them skip the reload.
QCoro::Task<void> StorageLocationsScreen::refresh() {
  // Becomes null when the screen is destroyed during a co_await. After each suspension it must be
  // tested before a member is touched.
  QPointer<StorageLocationsScreen> self(this);
  std::optional<CustomStorageLocationState> state;
  try {
    // The local shared_ptr keeps the store alive through load(), even if the screen goes away
    // meanwhile.
    const std::shared_ptr<CustomStorageLocationStore> store = co_await m_providers.future(customStorageStoreProvider);
    state = co_await store->load();
  } catch (...) {
    // The card keeps what it showed; the next refresh tries again.
    co_return;
  }
  if (!self) co_return;
  m_state = state;
  showState();
}

// Stores the typed path as the active location. The flag is taken before the first suspension, so
// a second action started in between returns at once.
QCoro::Task<void> StorageLocationsScreen::setActive() {
  if (m_busy) co_return;
  QPointer<StorageLocationsScreen> self(this);
  setBusy(true);
  const QString path = m_setActive->field()->text();
  // The exception is carried out of the handler so that the check of self comes once for both
  // outcomes, before any widget is used.
  std::exception_ptr failure;
  try {
    const std::shared_ptr<CustomStorageLocationStore> store = co_await m_providers.future(customStorageStoreProvider);
    co_await store->setActiveLocation(path);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    notify(QStringLiteral("Set lokasi aktif gagal: ") + userErrorText(failure));
  } else {
    // Cleared only on success; after a failure the path stays in the field to be corrected.
    m_setActive->field()->clear();
    // refresh() swallows its own load errors, so a failed reload still ends in the success notice:
    // the location itself has been set.
    co_await refresh();
    // The reload suspended again, so the earlier check no longer holds.
    if (!self) co_return;
    notify(QStringLiteral("Set lokasi aktif berhasil."));
  }
  // Both outcomes come through here. The returns after the flag was taken skip it only when the
  // screen is gone.
  setBusy(false);
}

// Takes the same steps as setActive(), but also writes the outcome into the card's result line,
// for failure and success alike.
QCoro::Task<void> StorageLocationsScreen::relink() {
  if (m_busy) co_return;
  QPointer<StorageLocationsScreen> self(this);
  setBusy(true);
  const QString path = m_relink->field()->text();
  std::exception_ptr failure;
  try {
    const std::shared_ptr<CustomStorageLocationStore> store = co_await m_providers.future(customStorageStoreProvider);
    co_await store->relinkLocation(path);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    const QString error = userErrorText(failure);
    m_relink->setResult(QStringLiteral("Relink gagal: ") + error);
    notify(QStringLiteral("Relink lokasi gagal: ") + error);
  } else {
    m_relink->field()->clear();
    // The result is written after the reload, so the status card has had its chance to show the
    // new location first.
    co_await refresh();
    if (!self) co_return;
    m_relink->setResult(QStringLiteral("Relink selesai. Lokasi aktif diperbarui."));
    notify(QStringLiteral("Relink lokasi berhasil."));
  }
  setBusy(false);
}

// Tests a folder without going through the store, so m_state and the status card stay as they are.
QCoro::Task<void> StorageLocationsScreen::runProbe() {
  if (m_busy) co_return;
  const QString path = m_probe->field()->text().trimmed();
  // Tested before the flag is taken, so this exit has nothing to release.
  if (path.isEmpty()) {
    notify(QStringLiteral("Isi lokasi yang ingin diuji."));
    co_return;
  }
  QPointer<StorageLocationsScreen> self(this);
  setBusy(true);
  // The probe's write is flushed, which waits on the disk: on a worker.
  auto probe = [path, reader = &m_spaceReader] { return CustomStorageLocation::probe(path, *reader); };
  std::optional<StorageLocationProbeResult> result;
  std::exception_ptr failure;
  try {
    // The job holds its own copy of the path and a pointer to the reader, not to the screen, so it
    // may finish after the screen is gone. The reader must still exist then.
    result = co_await async::runOnWorker(std::move(probe));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  // An empty result means that the handler ran, so failure is set in the other branch.
  if (result) {
    const QString writable = result->writable ? QStringLiteral("true") : QStringLiteral("false");
    // With 1610612736 bytes free on a writable folder the line begins "writable: true · gratis:
    // 1.5 GB" and ends with the name of the reason.
    m_probe->setResult(QStringLiteral("writable: ") + writable + QStringLiteral(" · gratis: ") +
                       formatBytes(result->freeBytes) + QStringLiteral(" · ") + storageProbeReasonName(result->reason));
  } else {
    m_probe->setResult(QStringLiteral("Probe gagal: ") + userErrorText(failure));
  }
  setBusy(false);
}

// Keeps the flag and the controls in step. All cards are locked, so each of them shows the busy
// text on its button, not just the one whose action runs.
void StorageLocationsScreen::setBusy(bool busy) {
  m_busy = busy;
  m_refresh->setEnabled(!busy);
  for (StorageActionCard* card : {m_setActive, m_relink, m_probe}) card->setBusy(busy);
}

void StorageLocationsScreen::showState() {
  // Both optional lines are hidden first and shown again only where they apply, so no path through
  // here leaves an old text visible.
  m_statusDetail->hide();
  m_boundProject->hide();
  // Empty until a load has succeeded; a failed load does not reset it.
  if (!m_state) {
    m_statusMain->setText(QStringLiteral("Memuat status penyimpanan..."));
    return;
  }
  if (!m_state->activeLocation) {
    m_statusMain->setText(QStringLiteral("Belum ada lokasi kustom aktif"));
  } else {
    m_statusMain->setText(*m_state->activeLocation);
    m_statusDetail->setText(QStringLiteral("Status: ") + statusName(m_state->status));
    m_statusDetail->show();
  }
  // Independent of the active location: a bound project is shown even when no location is set.
  if (m_state->boundProjectId) {
    m_boundProject->setText(QStringLiteral("Proyek terikat: ") + *m_state->boundProjectId);
    m_boundProject->show();
  }
}

void StorageLocationsScreen::notify(const QString& text) {
  // Without a host the text is dropped silently.
  if (NoticeHost* host = NoticeHost::of(this)) host->show(text);
}

}  // namespace zelk
