/*
 * Shows the creature workspace without a selection and follows the project's creature count. The
 * constructor builds every widget once; refresh() then only switches their visibility from the
 * watched provider's state. The retry button invalidates that provider, and the watcher's callback
 * leads back to refresh().
 */
#include "features/workspace/presentation/creature_empty_state.h"

#include "core/state/provider_watcher.h"
#include "design_system/zelk_button.h"
#include "features/workspace/application/workspace_centre_providers.h"
#include "features/workspace/presentation/workspace_centre_parts.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

// The watcher is made before the widgets its callback touches, so the first refresh has to wait
// until all of them exist. The retry action reads m_projectId when clicked, not a copy.
CreatureEmptyState::CreatureEmptyState(ProviderContainer& providers, QString projectId, std::function<void()> create,
                                       QWidget* parent)
    : QWidget(parent),
      m_projectId(std::move(projectId)),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_progress(new QProgressBar(this)),
      m_empty(centreHint(QStringLiteral("Belum ada creature di proyek ini. Buat creature pertama dari Explorer atau "
                                        "tombol di bawah."),
                         this)),
      m_failure(centreHint(QStringLiteral("Katalog creature gagal dimuat."), this)),
      m_retry(outlinedButton(
          QStringLiteral("Coba lagi"), QStringLiteral("refresh"), QStringLiteral("creature-empty-retry"),
          [this] { m_watcher->container().invalidate(workspaceCreatureCountProvider(m_projectId)); }, this)),
      m_create(new ZelkButton(QStringLiteral("Buat Creature"), std::move(create), QStringLiteral("pets_outlined"), this)) {
  setObjectName(QStringLiteral("creature-empty-state"));
  m_progress->setObjectName(QStringLiteral("creature-empty-progress"));
  // An empty range makes Qt draw a busy bar instead of a percentage.
  m_progress->setRange(0, 0);
  m_progress->setTextVisible(false);
  m_progress->setFixedSize(160, 4);
  m_empty->setObjectName(QStringLiteral("creature-empty-hint"));
  m_failure->setObjectName(QStringLiteral("creature-empty-failure"));
  m_create->setObjectName(QStringLiteral("creature-empty-create"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(12);
  column->addStretch(1);
  column->addWidget(centreTitle(QStringLiteral("Creature Workspace"), QStringLiteral("creature-empty-title"), this));
  column->addWidget(m_progress, 0, Qt::AlignHCenter);
  column->addWidget(m_empty);
  column->addWidget(m_failure);
  column->addWidget(m_retry, 0, Qt::AlignHCenter);
  column->addSpacing(8);
  column->addWidget(m_create, 0, Qt::AlignHCenter);
  column->addStretch(1);
  // Last on purpose: refresh() uses every widget above. It also sets the first visibility, as
  // nothing is hidden during layout.
  m_watcher->refreshNow();
}

void CreatureEmptyState::refresh() {
  const AsyncValue<int> creatures = m_watcher->watch(workspaceCreatureCountProvider(m_projectId));
  const bool failed = creatures.isError();
  const bool loading = creatures.isLoading();
  // When a reload still carries the previous count, the bar stays hidden.
  m_progress->setVisible(loading && !creatures.hasValue());
  // hasValue() is tested before the dereference. With a count of 3 there is neither hint nor
  // failure, just the title and the create button.
  m_empty->setVisible(!failed && creatures.hasValue() && *creatures.valueOrNull() == 0);
  m_failure->setVisible(failed);
  m_retry->setVisible(failed);
  // Hidden while the list loads again, so nobody creates against a list
  // still being read.
  m_create->setVisible(!loading && !failed);
}

}  // namespace zelk
