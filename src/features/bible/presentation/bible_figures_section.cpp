/*
 * Builds the figure cards and fills their labels with counts from the open project. The cards are
 * plain widgets whose labels carry object names; showFiguresIn looks these up and keeps the
 * pointers, and render does nothing until that has happened. load drops the old figures, renders,
 * counts on a worker and renders again, so a dash stands where a figure is not known. render only
 * reads the figures and the session flag that load sets.
 */
#include "features/bible/presentation/bible_figures_section.h"

#include "core/async/launch_action.h"
#include "core/async/worker.h"
#include "database/project/project_database.h"
#include "design_system/zelk_card.h"
#include "design_system/zelk_icon_view.h"
#include "features/bible/presentation/bible_page_widgets.h"
#include "project_store/persistence/project_session.h"

#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace zelk {

namespace {

// The figure cards' icons: globe, books, branching tree, history clock.
QString metricIcon(const QString& label) {
  // The label's text also picks the icon, so a label changed at the caller but not here falls
  // through to the history clock.
  if (label == QLatin1String("Universe")) return QStringLiteral("bible_public");
  if (label == QLatin1String("Canon Entries")) return QStringLiteral("bible_auto_stories");
  if (label == QLatin1String("Worldbuilding")) return QStringLiteral("bible_account_tree");
  return QStringLiteral("bible_history");
}

}  // namespace

QWidget* bibleMetricCard(const QString& label, const QString& value) {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  column->addWidget(bibleTileIcon(metricIcon(label)));
  column->addWidget(bibleText(label, 12, QFont::Normal, mutedText, QStringLiteral("bible-metric-label")));
  ThemedLabel* figure = bibleText(value, 16, QFont::Bold, primaryText, QStringLiteral("bible-metric-value"));
  figure->setElided(true);
  column->addWidget(figure);
  return bibleCard(QString(), body, QStringLiteral("bible-metric"));
}

QWidget* bibleCanonHealthCard() {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  // Both texts start empty; render fills them after showFiguresIn has found them by these object
  // names, which must match there.
  column->addWidget(bibleText(QString(), 32, QFont::Black, primaryText, QStringLiteral("bible-health-value")));
  column->addWidget(bibleText(QString(), 13, QFont::Normal, mutedText, QStringLiteral("bible-health-line")));
  auto* bar = new QProgressBar;
  bar->setObjectName(QStringLiteral("bible-health-bar"));
  bar->setRange(0, 100);
  bar->setValue(0);
  bar->setTextVisible(false);
  bar->setFixedHeight(6);
  column->addWidget(bar);
  return bibleCard(QStringLiteral("CANON HEALTH"), body, QStringLiteral("bible-health"));
}

QWidget* bibleConflictCard() {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(bibleNoteRow(QStringLiteral("\u2713  Conflict detector ready"),
                                 QStringLiteral("Run a scan to validate project canon."),
                                 QStringLiteral("bible-conflict")));
  // The name goes to the label inside the chip, not to its holder. findChild searches the whole
  // subtree and so still reaches it.
  column->addWidget(bibleChip(QString(), QStringLiteral("bible-conflict-count")));
  return bibleCard(QStringLiteral("CANON CONFLICTS"), body, QStringLiteral("bible-conflicts"));
}

BibleFiguresSection::BibleFiguresSection(ProviderContainer& providers) : BibleProjectSection(providers) {
  setObjectName(QStringLiteral("bible-overview"));
}

// Each card must contain the label looked up in it: findChild gives null otherwise, and render
// tests only m_canonEntries before it writes to all seven widgets.
void BibleFiguresSection::showFiguresIn(QWidget* canonEntries, QWidget* worldbuilding, QWidget* historicalEvents,
                                        QWidget* health, QWidget* conflicts) {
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
  // The figures may have been read before the cards were handed over, so whatever is known by now
  // is shown.
  render();
}

QCoro::Task<void> BibleFiguresSection::load() {
  const QPointer<BibleFiguresSection> self(this);
  const auto generation = m_generation.next();
  // Cleared before the wait, so the counts of one project do not stand under another while the new
  // ones are read.
  m_figures.reset();
  const std::shared_ptr<ProjectSession> open = session();
  // Lets render tell a missing session from figures that are still being counted, as m_figures is
  // unset in both cases.
  m_open = open != nullptr;
  render();
  if (!open) co_return;
  // Counted on a worker, so the page never waits for the project's rows.
  const QString projectId = bibleProjectIdOf(open);
  // Path and id are captured by value, so the worker touches neither the section nor the session.
  auto count = [path = open->database().path(), projectId] { return readBibleFigures(path, projectId); };
  // Stays empty if the count throws, and the code after the handler then leaves dashes in the
  // cards.
  std::optional<BibleFigures> figures;
  try {
    figures = co_await async::runOnWorker(std::move(count));
  } catch (...) {
    // The failure of a load that has been overtaken, or whose section is gone, is not reported.
    if (self && stillWanted(generation, projectId)) {
      async::reportActionFailure(this, window(), QStringLiteral("Count canon figures"), std::current_exception());
    }
  }
  if (!self || !stillWanted(generation, projectId)) co_return;
  m_figures = figures;
  render();
}

void BibleFiguresSection::render() {
  if (m_canonEntries == nullptr) return;
  const QString none = QStringLiteral("\u2014");
  // Takes a pointer to member, so each figure gets the same fallback to the dash.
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
    // Figures present in this branch mean zero conflicts. With a session but no figures, the count
    // is still running or has failed, and the line stays blank.
    m_healthLine->setFullText(!m_open      ? QStringLiteral("No project session")
                              : m_figures ? QStringLiteral("No conflicts recorded")
                                          : QString());
    m_healthBar->setValue(0);
    return;
  }
  const std::int64_t resolved = m_figures->conflicts - m_figures->unresolvedConflicts;
  // The early return above keeps the divisor from being zero. Multiplying first preserves the
  // fraction and the division rounds down: 2 of 3 resolved gives 200 / 3 = 66, and 199 of 200
  // gives 99, so one open conflict does not read as 100%.
  const int share = int(resolved * 100 / m_figures->conflicts);
  m_healthValue->setFullText(QString::number(share) + QLatin1Char('%'));
  m_healthLine->setFullText(m_figures->unresolvedConflicts == 0
                                ? QStringLiteral("No unresolved conflicts")
                                : QString::number(m_figures->unresolvedConflicts) +
                                      QStringLiteral(" unresolved conflict(s)"));
  m_healthBar->setValue(share);
}

}  // namespace zelk
