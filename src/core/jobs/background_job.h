#pragma once
// One background job as the queue keeps it.
#include <QString>
#include <QVariantMap>

namespace zelk {

enum class BackgroundJobStatus { queued, running, succeeded, failed, cancelled };

struct BackgroundJob {
  QString id;
  QString type;
  QString label;
  BackgroundJobStatus status = BackgroundJobStatus::queued;
  int priority = 0;
  double progress = 0;  // 0 to 1
  QVariantMap payload;

  // Queued and running jobs still count as work to do.
  bool isActive() const { return status == BackgroundJobStatus::queued || status == BackgroundJobStatus::running; }
  bool operator==(const BackgroundJob& other) const = default;
};

}  // namespace zelk
