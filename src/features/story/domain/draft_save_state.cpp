/*
 * Tracks whether a draft is unsaved, being saved or saved; each step returns a new value and
 * leaves the old one unchanged. The message of a failed save stays through edits and a new
 * attempt.
 */
#include "features/story/domain/draft_save_state.h"

namespace zelk {

DraftSaveState DraftSaveState::edited() const {
  // An edit during a save leaves the phase at saving; matchesLatest later tells saved() whether
  // newer text exists.
  if (m_phase != DraftSavePhase::saved) return *this;
  return {DraftSavePhase::unsaved, std::nullopt, m_error};
}

DraftSaveState DraftSaveState::saveStarted() const { return {DraftSavePhase::saving, std::nullopt, m_error}; }

DraftSaveState DraftSaveState::saved(const DateTime& at, bool matchesLatest) const {
  if (!matchesLatest) return {};
  return {DraftSavePhase::saved, at, std::nullopt};
}

DraftSaveState DraftSaveState::failed(const QString& message) const {
  return {DraftSavePhase::unsaved, std::nullopt, message};
}

QString DraftSaveState::label() const {
  switch (m_phase) {
    case DraftSavePhase::unsaved: return QStringLiteral("Belum tersimpan");
    case DraftSavePhase::saving: return QStringLiteral("Menyimpan...");
    case DraftSavePhase::saved: break;
  }
  // Shown in local time, zero-padded: five past nine gives "Tersimpan 09:05".
  const DateTime::Fields local = m_savedAt ? m_savedAt->toLocal().fields() : DateTime::Fields{};
  return QStringLiteral("Tersimpan %1:%2")
      .arg(local.hour, 2, 10, QLatin1Char('0'))
      .arg(local.minute, 2, 10, QLatin1Char('0'));
}

}  // namespace zelk
