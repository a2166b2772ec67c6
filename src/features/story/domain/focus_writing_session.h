#pragma once
// Whether the story writer is in focus mode, with one announcement per
// change kept in order (nothing reads them yet; they are the record a
// screen reader announcement would be made from).
#include "core/time/date_time.h"

#include <functional>
#include <vector>

namespace zelk {

struct FocusAnnouncement {
  DateTime at;
  bool entered = false;
  bool viaKeyboard = false;
  bool operator==(const FocusAnnouncement&) const = default;
};

class FocusWritingSession {
 public:
  explicit FocusWritingSession(std::function<DateTime()> clock) : m_clock(std::move(clock)) {}

  bool isActive() const { return m_active; }
  const std::vector<FocusAnnouncement>& announcements() const { return m_announcements; }

  // StateError "focus session already active".
  void enter();
  // StateError "no active focus session".
  void exit(bool viaKeyboard = false);

 private:
  std::function<DateTime()> m_clock;
  bool m_active = false;
  std::vector<FocusAnnouncement> m_announcements;
};

}  // namespace zelk
