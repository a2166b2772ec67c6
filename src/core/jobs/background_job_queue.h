#pragma once
// The background jobs of one project session, kept by id in the order they
// came, with a limit per resource. Updates are announced synchronously on
// `updated`; disposing the queue closes that stream for good.
#include "core/errors.h"
#include "core/jobs/background_job.h"
#include "core/jobs/job_resource.h"

#include <QObject>

#include <map>
#include <vector>

namespace zelk {

// A resource limit that no job could ever satisfy. The message states the
// rule; `name` says which limit broke it and `invalidValue` what it was.
class ResourceLimitError final : public ArgumentError {
 public:
  ResourceLimitError(JobResource resource, int value);
  QString typeName() const override { return QStringLiteral("ArgumentError"); }
  // "resourceLimits[JobResource.<name>]".
  const QString& name() const { return m_name; }
  int invalidValue() const { return m_value; }

 private:
  QString m_name;
  int m_value;
};

class BackgroundJobQueue final : public QObject {
  Q_OBJECT

 public:
  using ResourceLimits = std::map<JobResource, int>;

  // Throws ResourceLimitError for the first limit, in resource order, that
  // is 0 or less.
  explicit BackgroundJobQueue(ResourceLimits resourceLimits = {}, QObject* parent = nullptr);

  const ResourceLimits& resourceLimits() const { return m_resourceLimits; }
  // The jobs in the order they were added.
  const std::vector<BackgroundJob>& jobs() const { return m_jobs; }

  // Closes the update stream: its listeners are let go and nothing is
  // announced afterwards. A second call does nothing.
  void dispose();
  bool isDisposed() const { return m_disposed; }

 Q_SIGNALS:
  void updated(const zelk::BackgroundJob& job);

 private:
  const ResourceLimits m_resourceLimits;
  std::vector<BackgroundJob> m_jobs;
  bool m_disposed = false;
};

}  // namespace zelk
