#pragma once
// Which size each kind of poster is shown at, the whole sheet or reading
// size, kept across runs under "posters.reading_size.<kind>". Without
// preferences (none configured) the choice holds for the run only.
#include <QHash>
#include <QString>

#include <memory>

namespace zelk {

class Preferences;

class PosterSizeChoice {
 public:
  static PosterSizeChoice& instance();

  void setPreferences(std::shared_ptr<Preferences> preferences);
  bool readingSize(const QString& kind) const;
  // A choice the preferences cannot store is still kept for the run.
  void setReadingSize(const QString& kind, bool reading);

 private:
  static QString keyFor(const QString& kind);

  std::shared_ptr<Preferences> m_preferences;
  QHash<QString, bool> m_chosen;
};

}  // namespace zelk
