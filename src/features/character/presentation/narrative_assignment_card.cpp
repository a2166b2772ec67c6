#include "features/character/presentation/narrative_assignment_card.h"

#include "core/async/launch_action.h"
#include "core/diagnostics/error_hooks.h"
#include "core/state/provider_container.h"
#include "core/state/provider_watcher.h"
#include "database/sql/fold_gate_pass.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_card.h"
#include "design_system/zelk_qt_style.h"
#include "features/narrative/application/explorer_narrative_filter.h"
#include "features/narrative/data/narrative_assignment_repository.h"
#include "project_store/persistence/open_project_session.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"
#include "shared/widgets/wrap_layout.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace zelk {

namespace {

const QString kNoAssignment = QStringLiteral("\u2014");

QString labelOf(NarrativeRole role) {
  switch (role) {
    case NarrativeRole::protagonist: return QStringLiteral("Protagonist");
    case NarrativeRole::antagonist: return QStringLiteral("Antagonist");
    case NarrativeRole::supporting: return QStringLiteral("Supporting");
    case NarrativeRole::background: return QStringLiteral("Background");
  }
  return {};
}

QString labelOf(NarrativeImportance importance) {
  switch (importance) {
    case NarrativeImportance::major: return QStringLiteral("Major");
    case NarrativeImportance::supporting: return QStringLiteral("Supporting");
    case NarrativeImportance::minor: return QStringLiteral("Minor");
    case NarrativeImportance::unspecified: return kNoAssignment;
  }
  return {};
}

QString labelOf(NarrativePov pov) {
  switch (pov) {
    case NarrativePov::yes: return QStringLiteral("Yes");
    case NarrativePov::no: return QStringLiteral("No");
    case NarrativePov::unspecified: return kNoAssignment;
  }
  return {};
}

QLabel* namedLabel(const QString& value, const QString& objectName, ZelkTextRole role = ZelkTextRole::bodyMedium) {
  auto* label = new QLabel(value);
  label->setObjectName(objectName);
  label->setWordWrap(true);
  setTextRole(label, role);
  return label;
}

QWidget* labelledRow(const QString& label, QWidget* control) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  auto* caption = namedLabel(label, QString(), ZelkTextRole::labelLarge);
  caption->setWordWrap(false);
  caption->setMinimumWidth(90);
  layout->addWidget(caption);
  layout->addWidget(control, 1);
  return row;
}

}  // namespace

NarrativeAssignmentCard::NarrativeAssignmentCard(ProviderContainer& providers, QString characterId, QWidget* parent)
    : QWidget(parent),
      m_providers(providers),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_characterId(std::move(characterId)) {
  auto* inner = new QWidget;
  m_body = new QVBoxLayout(inner);
  m_body->setContentsMargins(0, 0, 0, 0);
  m_body->setSpacing(10);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new ZelkCard(inner));
  m_watcher->refreshNow();
}

void NarrativeAssignmentCard::setCharacterId(QString characterId) {
  if (characterId == m_characterId) return;
  m_characterId = std::move(characterId);
  m_generation.next();
  m_novelId.reset();
  m_novel.reset();
  m_roles.clear();
  m_importance = NarrativeImportance::unspecified;
  m_pov = NarrativePov::unspecified;
  m_loadError.clear();
  m_load = Load::pending;
  render();
}

void NarrativeAssignmentCard::refresh() {
  const AsyncValue<std::vector<NarrativeNovelOption>> novels = m_watcher->watch(narrativeNovelOptionsProvider);
  if (const auto* list = novels.valueOrNull()) {
    m_novels = *list;
    m_novelsError.clear();
  } else if (novels.isError()) {
    m_novels.reset();
    m_novelsError = userErrorText(novels.errorOrNull());
  } else {
    m_novels.reset();
    m_novelsError.clear();
  }
  render();
}

void NarrativeAssignmentCard::selectNovel(const NarrativeNovelOption& novel) {
  m_novelId = novel.id;
  m_novel = novel;
  m_load = Load::pending;
  loadFor(novel);
}

void NarrativeAssignmentCard::loadFor(const NarrativeNovelOption& novel) {
  const GenerationCounter::Generation generation = m_generation.next();
  const std::shared_ptr<ProjectSession> session = readOpenProjectSession(m_providers);
  if (!session) {
    m_loadError = QStringLiteral("No project session.");
    m_load = Load::failed;
    render();
    return;
  }
  const NarrativeAssignmentRepositoryFactory factory = m_providers.read(narrativeAssignmentRepositoryFactoryProvider);
  std::shared_ptr<NarrativeAssignmentSource> source = factory(session->database(), session->manifest().projectId());
  m_load = Load::pending;
  m_loadError.clear();
  render();
  async::launchAction(this, QStringLiteral("Load assignments"),
                      loadIn(this, generation, std::move(source), m_characterId, novel.id));
}

QCoro::Task<void> NarrativeAssignmentCard::loadIn(QPointer<NarrativeAssignmentCard> self,
                                                  GenerationCounter::Generation generation,
                                                  std::shared_ptr<NarrativeAssignmentSource> source,
                                                  QString characterId, QString novelId) {
  std::optional<NarrativeAssignment> assignment;
  QString failure;
  bool failed = false;
  try {
    assignment = co_await source->getAssignment(characterId, novelId);
  } catch (...) {
    failed = true;
    failure = userErrorText(std::current_exception());
  }
  if (!self || !self->m_generation.isCurrent(generation)) co_return;
  if (failed) {
    self->m_loadError = failure;
    self->m_load = Load::failed;
  } else {
    self->m_roles = assignment ? assignment->roles() : std::vector<NarrativeRole>{};
    self->m_importance = assignment ? assignment->importance() : NarrativeImportance::unspecified;
    self->m_pov = assignment ? assignment->pov() : NarrativePov::unspecified;
    self->m_load = Load::loaded;
  }
  self->render();
}

void NarrativeAssignmentCard::save() {
  const std::shared_ptr<ProjectSession> session = readOpenProjectSession(m_providers);
  if (!session || !m_novelId || m_saving) return;
  m_saving = true;
  render();
  // What the card shows now is saved, whatever is edited while it waits.
  async::launchAction(this, QStringLiteral("Save narrative assignment"),
                      saveIn(this, &m_providers, session, *m_novelId, m_characterId, m_roles, m_importance, m_pov));
}

QCoro::Task<void> NarrativeAssignmentCard::saveIn(QPointer<NarrativeAssignmentCard> self, ProviderContainer* providers,
                                                  std::shared_ptr<ProjectSession> session, QString novelId,
                                                  QString characterId, std::vector<NarrativeRole> roles,
                                                  NarrativeImportance importance, NarrativePov pov) {
  QString failure;
  try {
    const sql::FoldGate::Pass passed = co_await sql::passFoldGate(session->database());
    NarrativeAssignmentRepository repository(session->database(), session->manifest().projectId());
    if (roles.empty()) {
      // No roles: no assignment for this novel, whatever importance says.
      repository.removeAssignment(characterId, novelId);
    } else {
      repository.saveAssignment(NarrativeAssignment(novelId, characterId, roles, importance, pov));
    }
  } catch (const std::exception& error) {
    failure = async::failureMessage(std::current_exception());
  }
  // The explorer's narrative filter reads the assignments once per load.
  if (failure.isEmpty()) providers->invalidate(explorerNarrativeAssignmentsProvider);
  if (!self) co_return;
  if (failure.isEmpty()) {
    self->notice(QStringLiteral("Narrative assignment saved."));
  } else {
    self->notice(QStringLiteral("Save failed: ") + failure);
  }
  self->m_saving = false;
  self->render();
}

void NarrativeAssignmentCard::notice(const QString& value) {
  if (NoticeHost* host = NoticeHost::of(this)) host->show(value);
}

void NarrativeAssignmentCard::render() {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addWidget(
      namedLabel(QStringLiteral("Narrative Assignment"), QStringLiteral("narrative-title"), ZelkTextRole::titleMedium));
  if (!m_novels) {
    column->addWidget(namedLabel(m_novelsError.isEmpty() ? QStringLiteral("Loading novels...")
                                                         : QStringLiteral("Could not load novels: ") + m_novelsError,
                                 QStringLiteral("narrative-status")));
  } else if (m_novels->empty()) {
    column->addWidget(namedLabel(QStringLiteral("No novels yet. Create a novel first to assign narrative roles."),
                                 QStringLiteral("narrative-status")));
  } else {
    column->addWidget(editor());
    const bool known = m_novelId && std::any_of(m_novels->begin(), m_novels->end(), [this](const auto& novel) {
                         return novel.id == *m_novelId;
                       });
    if (!known && !m_selectingFirst) {
      // After this frame, as a user's choice of the first novel would be.
      m_selectingFirst = true;
      QTimer::singleShot(0, this, [this] {
        m_selectingFirst = false;
        if (m_novels && !m_novels->empty() &&
            std::none_of(m_novels->begin(), m_novels->end(),
                         [this](const auto& novel) { return m_novelId && novel.id == *m_novelId; })) {
          selectNovel(m_novels->front());
        }
      });
    }
  }
  if (m_content != nullptr) {
    m_content->hide();
    m_content->deleteLater();
  }
  m_content = content;
  m_body->addWidget(m_content);
  m_content->show();
}

QWidget* NarrativeAssignmentCard::editor() {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  auto* hint =
      namedLabel(QStringLiteral("Roles, importance and POV per novel. Empty roles remove the assignment for the "
                                "selected novel."),
                 QStringLiteral("narrative-hint"));
  setFieldHint(hint);
  column->addWidget(hint);

  auto* novels = new QComboBox;
  novels->setObjectName(QStringLiteral("narrative-novel"));
  novels->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  novels->setMinimumContentsLength(8);
  int current = -1;
  for (const NarrativeNovelOption& novel : *m_novels) {
    if (m_novelId && novel.id == *m_novelId) current = novels->count();
    novels->addItem(novel.name, novel.id);
  }
  novels->setCurrentIndex(current);
  // "activated" also for the entry already shown: choosing it reloads.
  connect(novels, &QComboBox::activated, this, [this](int index) {
    if (!m_novels || index < 0 || index >= static_cast<int>(m_novels->size())) return;
    const NarrativeNovelOption chosen = (*m_novels)[static_cast<std::size_t>(index)];
    QTimer::singleShot(0, this, [this, chosen] { selectNovel(chosen); });
  });
  column->addWidget(labelledRow(QStringLiteral("Novel"), novels));

  if (m_load == Load::failed) {
    column->addWidget(namedLabel(QStringLiteral("Could not load assignment: ") + m_loadError,
                                 QStringLiteral("narrative-load-error")));
    auto* retry = new QPushButton(QStringLiteral("Retry"));
    retry->setObjectName(QStringLiteral("narrative-retry"));
    retry->setIcon(QIcon::fromTheme(QStringLiteral("view-refresh")));
    connect(retry, &QPushButton::clicked, this, [this] {
      if (m_novel) QTimer::singleShot(0, this, [this, novel = *m_novel] { loadFor(novel); });
    });
    auto* row = new QHBoxLayout;
    row->addWidget(retry);
    row->addStretch(1);
    column->addLayout(row);
    return box;
  }
  if (m_load == Load::pending) {
    column->addWidget(namedLabel(QStringLiteral("Loading assignment..."), QStringLiteral("narrative-loading")));
    return box;
  }

  column->addWidget(namedLabel(QStringLiteral("Roles"), QString(), ZelkTextRole::labelLarge));
  // Chips wrap on a narrow pane.
  auto* chipBox = new QWidget;
  auto* chips = new WrapLayout(8, 8, chipBox);
  for (NarrativeRole role : kAllNarrativeRoles) {
    auto* chip = new QPushButton(labelOf(role));
    chip->setObjectName(QStringLiteral("narrative-role-") + narrativeToken(role));
    chip->setCheckable(true);
    const bool selected = std::find(m_roles.begin(), m_roles.end(), role) != m_roles.end();
    chip->setChecked(selected);
    if (selected) setButtonVariant(chip, QStringLiteral("filled"));
    connect(chip, &QPushButton::toggled, this, [this, role](bool on) {
      const auto at = std::find(m_roles.begin(), m_roles.end(), role);
      if (on && at == m_roles.end()) m_roles.push_back(role);
      if (!on && at != m_roles.end()) m_roles.erase(at);
      QTimer::singleShot(0, this, [this] { render(); });
    });
    chips->addWidget(chip);
  }
  column->addWidget(chipBox);

  auto* importance = new QComboBox;
  importance->setObjectName(QStringLiteral("narrative-importance"));
  for (NarrativeImportance value : kAllNarrativeImportances) {
    importance->addItem(labelOf(value), static_cast<int>(value));
    if (value == m_importance) importance->setCurrentIndex(importance->count() - 1);
  }
  connect(importance, &QComboBox::activated, this, [this](int index) {
    if (index >= 0) m_importance = kAllNarrativeImportances[static_cast<std::size_t>(index)];
  });
  column->addWidget(labelledRow(QStringLiteral("Importance"), importance));

  auto* pov = new QComboBox;
  pov->setObjectName(QStringLiteral("narrative-pov"));
  for (NarrativePov value : kAllNarrativePovs) {
    pov->addItem(labelOf(value), static_cast<int>(value));
    if (value == m_pov) pov->setCurrentIndex(pov->count() - 1);
  }
  connect(pov, &QComboBox::activated, this, [this](int index) {
    if (index >= 0) m_pov = kAllNarrativePovs[static_cast<std::size_t>(index)];
  });
  column->addWidget(labelledRow(QStringLiteral("POV"), pov));

  auto* saveButton = new QPushButton(QStringLiteral("Save"));
  saveButton->setObjectName(QStringLiteral("narrative-save"));
  setButtonVariant(saveButton, QStringLiteral("filled"));
  saveButton->setEnabled(!m_saving);
  connect(saveButton, &QPushButton::clicked, this, [this] { QTimer::singleShot(0, this, [this] { save(); }); });
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(saveButton);
  column->addLayout(row);
  return box;
}

}  // namespace zelk
