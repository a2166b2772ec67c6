#pragma once
// Collects what is handed to the platform error hook (where crash
// diagnostics listen) while it lives, and puts the previous hook back.
#include "core/diagnostics/error_hooks.h"

#include <QStringList>

namespace zelk::testing {

class PlatformErrorCapture {
 public:
  PlatformErrorCapture()
      : m_previous(setPlatformErrorHook([this](std::exception_ptr error, const QString&) {
          m_texts << errorText(error);
        })) {}
  ~PlatformErrorCapture() { setPlatformErrorHook(m_previous); }
  PlatformErrorCapture(const PlatformErrorCapture&) = delete;
  PlatformErrorCapture& operator=(const PlatformErrorCapture&) = delete;

  // "<Type>: <message>" of each reported error, in order.
  const QStringList& texts() const { return m_texts; }

 private:
  QStringList m_texts;
  ErrorHook m_previous;
};

}  // namespace zelk::testing
