/*
 * Builds two cards for one character mode: switches that override its identity locks, and a list
 * of its references with buttons to add and delete. The override editor reads what is stored once,
 * on construction, and keeps it in a shared copy that its switches update, while the references
 * card reads its rows again on each refresh. Changes are written by coroutines that pass the fold
 * gate before they touch the database and invalidate a provider afterwards. Widgets can be
 * destroyed while a coroutine waits, so the coroutines hold them through QPointer.
 */
#include "features/character_mode/presentation/mode_detail_cards.h"

#include "core/async/launch_action.h"
#include "core/state/provider_container.h"
#include "core/state/provider_watcher.h"
#include "database/sql/fold_gate_pass.h"
#include "design_system/zelk_card.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_switch.h"
#include "features/character_mode/application/character_mode_providers.h"
#include "features/character_mode/data/character_mode_repositories.h"
#include "features/character_mode/presentation/character_mode_parts.h"
#include "project_store/persistence/open_project_session.h"
#include "project_store/persistence/project_session.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

using OverrideFlag = std::optional<bool> CharacterModeIdentityOverride::*;

// One switch's change over what was last saved when its turn to write
// comes, so quick changes of two switches both land.
QCoro::Task<void> saveOverrideFlag(QPointer<QWidget> self, ProviderContainer* container,
                                   std::shared_ptr<CharacterModeIdentityOverride> current,
                                   QPointer<ThemedLabel> state, QPointer<ZelkSwitch> toggle, OverrideFlag flag,
                                   bool on) {
  // The container is held by plain pointer, unlike the widgets, so it must outlive the wait at the
  // gate.
  try {
    const std::shared_ptr<ProjectSession> session = readOpenProjectSession(*container);
    if (!session) co_return;
    {
      // The pass lives to the end of this block, so copying current, saving and updating current
      // all happen while it is held, and it is gone before the provider is invalidated.
      const sql::FoldGate::Pass passed = co_await sql::passFoldGate(session->database());
      // Copied after the wait, not before it. If Face Lock and then Hair Lock are turned on
      // quickly, the second write copies a value that already has faceLock true and adds hairLock
      // to it. Working on a copy also leaves the shared value as it was when the save throws.
      CharacterModeIdentityOverride changed = *current;
      changed.*flag = on;
      CharacterModeIdentityRepository(session->database()).saveOverride(changed);
      *current = changed;
    }
    // The mode list reads the same after a lock change, so its
    // invalidation may not rebuild the section; the row says it now.
    if (state) state->setText(QStringLiteral("Mode override"));
    // Runs even if the editor was destroyed during the wait, since the stored data has changed
    // either way.
    container->invalidate(characterModesProvider);
  } catch (const std::exception&) {
    // The switch shows what is stored, not the change that failed.
    if (toggle) {
      // Without the blocker, setChecked would emit toggled and start another save with the
      // opposite value.
      const QSignalBlocker quiet(toggle.data());
      toggle->setChecked(!on);
    }
    modeNotice(self, QStringLiteral("Identity override failed: ") + modeFailureMessage());
  }
}

}  // namespace

// Reads the stored override and builds the rows once. No provider is watched here, so a later
// change reaches the rows only through saveOverrideFlag.
IdentityOverrideEditor::IdentityOverrideEditor(ProviderContainer& providers, const QString& modeId) {
  setObjectName(QStringLiteral("mode-identity-editor"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  const std::shared_ptr<ProjectSession> session = readOpenProjectSession(providers);
  // With no open project the editor stays an empty widget.
  if (!session) return;
  CharacterModeIdentityOverride shown = CharacterModeIdentityOverride::inheriting(modeId);
  // An override that could not be read is not an inheriting one: shown as
  // such, the next switch would save the other five as inherited over what
  // is stored. The rows then say nothing of the flags and take no change.
  bool unread = false;
  QString readFailure;
  try {
    // A mode with no stored override keeps the inheriting value set above, and the first turned
    // switch saves that value with one flag set.
    if (auto stored = CharacterModeIdentityRepository(session->database()).getOverride(modeId)) shown = *stored;
  } catch (const std::exception&) {
    unread = true;
    // Taken inside the handler, while the exception is still current, because modeFailureMessage
    // is not given it as an argument.
    readFailure = modeFailureMessage();
  }
  auto* body = new QWidget;
  auto* rows = new QVBoxLayout(body);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(6);
  rows->addWidget(modeWrappedText(QStringLiteral("IDENTITY OVERRIDES"), 13, QFont::DemiBold));
  if (unread) {
    ThemedLabel* failure = modeWrappedText(QStringLiteral("Identity overrides could not be read: ") + readFailure,
                                           12, QFont::Normal, secondaryText);
    failure->setObjectName(QStringLiteral("mode-identity-failure"));
    rows->addWidget(failure);
  }
  // Each label is paired with a pointer to its member, so one loop and one save function serve the
  // whole table. The label also ends up in the row's object name, so rewording it renames the row.
  const std::pair<const char*, OverrideFlag> flags[] = {{"Face Lock", &CharacterModeIdentityOverride::faceLock},
                                                {"Hair Lock", &CharacterModeIdentityOverride::hairLock},
                                                {"Body Lock", &CharacterModeIdentityOverride::bodyLock},
                                                {"Color Lock", &CharacterModeIdentityOverride::colorLock},
                                                {"Outfit Lock", &CharacterModeIdentityOverride::outfitLock},
                                                {"Weapon Lock", &CharacterModeIdentityOverride::weaponLock}};
  ProviderContainer* container = &providers;
  // The rows' switches change one flag each of what was last saved.
  auto current = std::make_shared<CharacterModeIdentityOverride>(shown);
  for (const auto& [label, flag] : flags) {
    // An empty value inherits from the character, while true and false both override it.
    const std::optional<bool> value = shown.*flag;
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("mode-override-") + QString::fromLatin1(label));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    ThemedLabel* state =
        modeWrappedText(value ? QStringLiteral("Mode override") : QStringLiteral("Inherit from Character"), 12,
                        QFont::Normal, secondaryText);
    // Nothing is known of the flag to say.
    state->setVisible(!unread);
    state->setObjectName(QStringLiteral("mode-override-state"));
    line->addWidget(modeColumn({modeWrappedText(QString::fromLatin1(label), 14, QFont::Normal), state}), 1);
    auto* toggle = new ZelkSwitch;
    toggle->setObjectName(QStringLiteral("mode-override-switch"));
    toggle->setAccessibleName(QString::fromLatin1(label));
    // An inherited flag and a stored false both show as off, and only the state text tells them
    // apart: "Inherit from Character" against "Mode override". The value is set before the signal
    // is connected, so showing it saves nothing.
    toggle->setChecked(value.value_or(false));
    toggle->setEnabled(!unread);
    QPointer<QWidget> self(this);
    QPointer<ThemedLabel> shownState(state);
    QPointer<ZelkSwitch> shownToggle(toggle);
    // The handlers share one current object, and the shared_ptr keeps it alive for a running save
    // even after the editor is gone.
    connect(toggle, &QCheckBox::toggled, this, [self, container, current, shownState, shownToggle, flag = flag](bool on) {
      async::launchAction(self, QStringLiteral("Identity override"),
                          saveOverrideFlag(self, container, current, shownState, shownToggle, flag, on));
    });
    line->addWidget(toggle);
    rows->addWidget(row);
  }
  auto* card = new ZelkCard(body);
  card->setObjectName(QStringLiteral("mode-identity-card"));
  layout->addWidget(card);
}

ModeReferencesCard::ModeReferencesCard(ProviderContainer& providers, QString modeId)
    : m_providers(providers),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_modeId(std::move(modeId)),
      m_layout(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("mode-references-card"));
  m_layout->setContentsMargins(0, 0, 0, 0);
  // Stays last in the constructor, as refresh needs both the layout and the mode id.
  m_watcher->refreshNow();
}

void ModeReferencesCard::refresh() {
  // Watched only so that invalidating it draws the card again.
  m_watcher->watch(projectAssetsProvider);
  // The old card is hidden at once because deleteLater frees it only when control is back in the
  // event loop.
  if (m_content) {
    m_content->hide();
    m_content->deleteLater();
  }
  // Cleared because the return below draws no new card, and the next refresh would otherwise hide
  // and delete the old one again.
  m_content = nullptr;
  const std::shared_ptr<ProjectSession> session = readOpenProjectSession(m_providers);
  if (!session) return;
  std::vector<db::CharacterModeReference> references;
  try {
    references = CharacterModeReferenceRepository(session->database()).getReferences(m_modeId);
  } catch (const std::exception&) {
    modeNotice(this, QStringLiteral("Mode reference update failed: ") + modeFailureMessage());
  }
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  auto* heading = new QHBoxLayout;
  ThemedLabel* count = modeWrappedText(QString::number(references.size()) + QStringLiteral(" references"), 12,
                                       QFont::Normal, secondaryText);
  count->setObjectName(QStringLiteral("mode-references-count"));
  heading->addWidget(modeColumn({modeWrappedText(QStringLiteral("MODE REFERENCES"), 13, QFont::DemiBold), count}), 1);
  auto* add = new QToolButton;
  add->setObjectName(QStringLiteral("mode-reference-add"));
  add->setIcon(ZelkIcons::icon(ZelkIcons::kAdd, palette().color(QPalette::ButtonText), 18));
  add->setToolTip(QStringLiteral("Add mode reference"));
  add->setAccessibleName(QStringLiteral("Add mode reference"));
  QPointer<ModeReferencesCard> self(this);
  connect(add, &QToolButton::clicked, this,
          [self] { async::launchAction(self, QStringLiteral("Add mode reference"), addReference(self)); });
  heading->addWidget(add, 0, Qt::AlignTop);
  layout->addLayout(heading);
  for (const db::CharacterModeReference& reference : references) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("mode-reference-row"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(modeColumn({modeWrappedText(reference.referenceType(), 13, QFont::DemiBold),
                                modeWrappedText(reference.filePath(), 12, QFont::Normal, secondaryText)}),
                    1);
    auto* remove = new QToolButton;
    remove->setObjectName(QStringLiteral("mode-reference-delete"));
    remove->setText(QStringLiteral("Delete"));
    remove->setToolTip(QStringLiteral("Delete mode reference"));
    // The id is copied into the handler because the references vector ends with this call.
    connect(remove, &QToolButton::clicked, this, [self, id = reference.id()] {
      async::launchAction(self, QStringLiteral("Delete mode reference"), removeReference(self, id));
    });
    line->addWidget(remove);
    layout->addWidget(row);
  }
  m_content = new ZelkCard(body);
  m_layout->addWidget(m_content);
}

// The arguments are taken by value so that they live in the coroutine across its wait, after the
// button that started it may be gone.
QCoro::Task<void> ModeReferencesCard::removeReference(QPointer<ModeReferencesCard> self, QString referenceId) {
  if (!self) co_return;
  try {
    const std::shared_ptr<ProjectSession> session = readOpenProjectSession(self->m_providers);
    if (!session) co_return;
    // Fetched before the wait, since self may be null afterwards while the invalidation still has
    // to run.
    ProviderContainer* providers = &self->m_providers;
    {
      const sql::FoldGate::Pass passed = co_await sql::passFoldGate(session->database());
      CharacterModeReferenceRepository(session->database()).remove(referenceId);
    }
    providers->invalidate(projectAssetsProvider);
    if (self) self->redrawLater();
  } catch (const std::exception&) {
    modeNotice(self, QStringLiteral("Mode reference update failed: ") + modeFailureMessage());
  }
}

void ModeReferencesCard::redrawLater() {
  QPointer<ModeReferencesCard> self(this);
  // Queued, so refresh runs from the event loop and not inside the coroutine that asked for it.
  // With the card as context, Qt drops the call if the card is destroyed first.
  QMetaObject::invokeMethod(
      this, [self] { if (self) self->refresh(); }, Qt::QueuedConnection);
}

QCoro::Task<void> ModeReferencesCard::addReference(QPointer<ModeReferencesCard> self) {
  const std::optional<QString> path =
      co_await promptText(self, QStringLiteral("add-mode-reference-dialog"), QStringLiteral("Add Mode Reference"),
                          QStringLiteral("File path"), QStringLiteral("Save"));
  // Nothing is added if the card went away while the prompt was open, if the prompt gave no path
  // or if the path is empty.
  if (!self || !path || path->isEmpty()) co_return;
  try {
    const std::shared_ptr<ProjectSession> session = readOpenProjectSession(self->m_providers);
    if (!session) co_return;
    // Copied out of the card, like the container pointer below, because the card may be destroyed
    // during the wait at the gate.
    const QString modeId = self->m_modeId;
    ProviderContainer* providers = &self->m_providers;
    {
      const sql::FoldGate::Pass passed = co_await sql::passFoldGate(session->database());
      CharacterModeReferenceRepository(session->database()).add(*path, modeId);
    }
    providers->invalidate(projectAssetsProvider);
    if (self) self->redrawLater();
  } catch (const std::exception&) {
    modeNotice(self, QStringLiteral("Mode reference update failed: ") + modeFailureMessage());
  }
}

}  // namespace zelk
