/*
 * Answers from the choices made in this run first and from the stored preference second, so a
 * choice counts even when storing it failed; a kind with neither is reported as false.
 */
#include "features/poster/presentation/poster_size_choice.h"

#include "core/platform/preferences.h"

namespace zelk {

PosterSizeChoice& PosterSizeChoice::instance() {
  static PosterSizeChoice choice;
  return choice;
}

void PosterSizeChoice::setPreferences(std::shared_ptr<Preferences> preferences) {
  m_preferences = std::move(preferences);
  // Choices made earlier in the run would otherwise hide what the new preferences hold.
  m_chosen.clear();
}

QString PosterSizeChoice::keyFor(const QString& kind) { return QStringLiteral("posters.reading_size.") + kind; }

bool PosterSizeChoice::readingSize(const QString& kind) const {
  if (const auto chosen = m_chosen.constFind(kind); chosen != m_chosen.constEnd()) return *chosen;
  if (!m_preferences) return false;
  return m_preferences->getBool(keyFor(kind)).value_or(false);
}

void PosterSizeChoice::setReadingSize(const QString& kind, bool reading) {
  m_chosen.insert(kind, reading);
  if (!m_preferences) return;
  try {
    m_preferences->setBool(keyFor(kind), reading);
  } catch (const std::exception&) {
    // Shown at the chosen size all the same; only the next run forgets it.
  }
}

}  // namespace zelk
