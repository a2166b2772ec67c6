/*
 * Maps each job resource to a fixed text through one switch.
 */
#include "core/jobs/job_resource.h"

namespace zelk {

QString toString(JobResource resource) {
  switch (resource) {
    case JobResource::cpu: return QStringLiteral("JobResource.cpu");
    case JobResource::disk: return QStringLiteral("JobResource.disk");
    case JobResource::network: return QStringLiteral("JobResource.network");
    case JobResource::gpu: return QStringLiteral("JobResource.gpu");
  }
  // Reached only by a value outside the enumerators, such as a cast integer, which yields a null
  // QString.
  return {};
}

}  // namespace zelk
