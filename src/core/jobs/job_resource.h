#pragma once
#include <QString>

namespace zelk {

// What a background job occupies while it runs; the queue limits how many
// jobs may hold each at once.
enum class JobResource { cpu, disk, network, gpu };

// "JobResource.<name>".
QString toString(JobResource resource);

}  // namespace zelk
