#include "project_store/project_package/project_package.h"

#include "core/errors.h"
#include "core/platform/paths.h"

namespace zelk {

QString ProjectPackage::resolve(const QString& relativePath) const {
  try {
    return paths::resolveInside(m_root, relativePath);
  } catch (const PathEscapeException&) {
    throw PathEscapeException(QStringLiteral("escapes package: ") + relativePath);
  }
}

}  // namespace zelk
