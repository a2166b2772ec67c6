#include "core/theme/theme_controller.h"

#include "core/theme/theme_preference_store.h"

namespace zelk {

ThemeController::ThemeController(ThemePreferenceStore& store, QObject* parent) : QObject(parent), m_store(store) {
  try {
    m_value = m_store.load().value_or(kDefault);
  } catch (...) {
    m_error = std::current_exception();
  }
}

void ThemeController::setMode(AppThemeMode mode) {
  m_store.save(mode);
  m_value = mode;
  m_error = nullptr;
  Q_EMIT changed();
}

}  // namespace zelk
