/*
 * Shows the open project's eras, or a note that says why there are none. load() resets the three
 * state members, fills them from the repository and calls render(), which tests them in a fixed
 * order: no session, then a failed read, then the eras. A failed read is therefore not mistaken
 * for an empty timeline.
 */
#include "features/bible/presentation/bible_timeline_card.h"

#include "core/async/launch_action.h"
#include "database/project/project_database.h"
#include "design_system/zelk_card.h"
#include "features/bible/data/bible_repositories.h"
#include "features/bible/presentation/bible_page_widgets.h"
#include "project_store/persistence/project_session.h"

#include <QVBoxLayout>

namespace zelk {

BibleTimelineCard::BibleTimelineCard(ProviderContainer& providers) : BibleProjectSection(providers) {
  setObjectName(QStringLiteral("bible-timeline"));
  auto* content = new QWidget;
  m_list = new QVBoxLayout(content);
  m_list->setContentsMargins(0, 0, 0, 0);
  m_list->setSpacing(8);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(bibleCard(QStringLiteral("TIMELINE / ERAS"), content));
  // m_open is still false here, so the card starts with the "No project session" note until the
  // first load.
  render();
}

QCoro::Task<void> BibleTimelineCard::load() {
  const auto generation = m_generation.next();
  const std::shared_ptr<ProjectSession> open = session();
  m_open = open != nullptr;
  // Old eras and an old failure are dropped first, so nothing of the previous project remains if
  // this read fails or is not made.
  m_eras.clear();
  m_failure.reset();
  if (open && stillWanted(generation, bibleProjectIdOf(open))) {
    try {
      m_eras = BibleTimelineRepository(open->database()).listEras(bibleProjectIdOf(open));
    } catch (...) {
      // Not an empty timeline: the card says so and the user hears why.
      m_failure = async::failureMessage(std::current_exception());
      async::reportActionFailure(this, window(), QStringLiteral("Load eras"), std::current_exception());
    }
  }
  render();
  co_return;
}

void BibleTimelineCard::render() {
  clearBibleLayout(m_list);
  if (!m_open) {
    m_list->addWidget(bibleNoteRow(QStringLiteral("No project session"),
                                   QStringLiteral("Open a project to manage its timeline."),
                                   QStringLiteral("bible-timeline-note")));
    return;
  }
  if (m_failure) {
    m_list->addWidget(bibleNoteRow(QStringLiteral("Eras could not be loaded"), *m_failure,
                                   QStringLiteral("bible-timeline-note")));
    return;
  }
  // Unlike the two notes above, this one does not return: the loop then adds no rows and the chip
  // below still shows "0 era(s)".
  if (m_eras.empty()) {
    m_list->addWidget(bibleNoteRow(QStringLiteral("No eras yet"),
                                   QStringLiteral("Create eras in the Worldbuilding workspace to build chronology."),
                                   QStringLiteral("bible-timeline-note")));
  }
  // At most five rows are drawn, while the chip counts the whole list: eight eras give five rows
  // and "8 era(s)".
  for (std::size_t index = 0; index < m_eras.size() && index < 5; ++index) {
    const TimelineEraModel& era = m_eras[index];
    QStringList labels;
    // Missing and empty labels are both skipped, so no stray dash appears: "1200" and "1300" give
    // "1200 - 1300", while "1200" alone gives "1200".
    for (const std::optional<QString>& label : {era.startLabel, era.endLabel}) {
      if (label && !label->isEmpty()) labels << *label;
    }
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("bible-era-row"));
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bibleText(era.name, 13, QFont::DemiBold, primaryText, QStringLiteral("bible-era-name")));
    column->addWidget(bibleText(labels.join(QStringLiteral(" - ")), 11, QFont::Normal, mutedText,
                                QStringLiteral("bible-era-labels")));
    m_list->addWidget(row);
  }
  m_list->addWidget(
      bibleChip(QString::number(m_eras.size()) + QStringLiteral(" era(s)"), QStringLiteral("bible-era-count")));
}

}  // namespace zelk
