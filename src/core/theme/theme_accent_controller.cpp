#include "core/theme/theme_accent_controller.h"

#include "core/theme/theme_preference_store.h"

namespace zelk {

ThemeAccentController::ThemeAccentController(ThemePreferenceStore& store, QObject* parent)
    : QObject(parent), m_store(store) {
  try {
    m_value = m_store.loadAccent().value_or(kDefault);
  } catch (...) {
    m_error = std::current_exception();
  }
}

void ThemeAccentController::setAccent(ZelkThemeAccent accent) {
  m_store.saveAccent(accent);
  m_value = accent;
  m_error = nullptr;
  Q_EMIT changed();
}

}  // namespace zelk
