#include "features/story/domain/focus_writing_session.h"

#include "core/errors.h"

namespace zelk {

void FocusWritingSession::enter() {
  if (m_active) throw StateError(QStringLiteral("focus session already active"));
  m_active = true;
  m_announcements.push_back({m_clock(), true, false});
}

void FocusWritingSession::exit(bool viaKeyboard) {
  if (!m_active) throw StateError(QStringLiteral("no active focus session"));
  m_active = false;
  m_announcements.push_back({m_clock(), false, viaKeyboard});
}

}  // namespace zelk
