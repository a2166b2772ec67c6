#pragma once
// The save status the scene editor shows, as a small immutable value.
#include "core/time/date_time.h"

#include <QString>

#include <optional>

namespace zelk {

enum class DraftSavePhase { unsaved, saving, saved };

class DraftSaveState {
 public:
  // Phase unsaved with neither time nor error.
  DraftSaveState() = default;

  DraftSavePhase phase() const { return m_phase; }
  const std::optional<DateTime>& savedAt() const { return m_savedAt; }
  const std::optional<QString>& error() const { return m_error; }

  DraftSaveState edited() const;
  DraftSaveState saveStarted() const;
  // `matchesLatest`: the saved scene and text are still the editor's.
  DraftSaveState saved(const DateTime& at, bool matchesLatest) const;
  DraftSaveState failed(const QString& message) const;

  // "Belum tersimpan", "Menyimpan..." or "Tersimpan HH:MM" in local time;
  // the error is not part of it.
  QString label() const;

  bool operator==(const DraftSaveState&) const = default;

 private:
  DraftSaveState(DraftSavePhase phase, std::optional<DateTime> savedAt, std::optional<QString> error)
      : m_phase(phase), m_savedAt(std::move(savedAt)), m_error(std::move(error)) {}

  DraftSavePhase m_phase = DraftSavePhase::unsaved;
  std::optional<DateTime> m_savedAt;
  std::optional<QString> m_error;
};

}  // namespace zelk
