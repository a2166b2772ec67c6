#pragma once
#include "design_system/announcer.h"

#include <QStringList>

namespace zelk::testing {

// Keeps every announced text, in order.
class RecordingAnnouncer final : public Announcer {
 public:
  void announce(const QString& text) override { texts.append(text); }
  QStringList texts;
};

}  // namespace zelk::testing
