#pragma once
#include "core/errors.h"

namespace zelk {

// An argument error that names the argument it refuses, so that callers
// (and forms) can point at the field.
class InvalidArgument final : public ArgumentError {
 public:
  InvalidArgument(QString name, QString message) : ArgumentError(std::move(message)), m_name(std::move(name)) {}
  QString typeName() const override { return QStringLiteral("ArgumentError"); }
  const QString& name() const { return m_name; }

 private:
  QString m_name;
};

}  // namespace zelk
