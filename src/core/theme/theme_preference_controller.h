#pragma once
// What the theme mode and accent controllers share: the choice is loaded
// from the ThemePreferenceStore when the controller is created, and a store
// that cannot be read leaves it failed (no value, the error kept) so that
// readers use the default. A change is saved first and only then takes
// effect.
#include "core/theme/theme_preference_store.h"

#include <QObject>

#include <exception>
#include <optional>

namespace zelk {

// The signal, which the template below cannot declare itself.
class ThemePreferenceController : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

 Q_SIGNALS:
  void changed();
};

template <typename T, std::optional<T> (ThemePreferenceStore::*Load)(), void (ThemePreferenceStore::*Save)(T)>
class StoredThemePreference : public ThemePreferenceController {
 public:
  // The choice, or none while the load failed.
  std::optional<T> value() const { return m_value; }
  std::exception_ptr error() const { return m_error; }

 protected:
  StoredThemePreference(ThemePreferenceStore& store, T fallback, QObject* parent)
      : ThemePreferenceController(parent), m_store(store) {
    try {
      m_value = (m_store.*Load)().value_or(fallback);
    } catch (...) {
      m_error = std::current_exception();
    }
  }

  // A failed save throws and leaves the value as it was.
  void saveAndSet(T value) {
    (m_store.*Save)(value);
    m_value = value;
    m_error = nullptr;
    Q_EMIT changed();
  }

 private:
  ThemePreferenceStore& m_store;
  std::optional<T> m_value;
  std::exception_ptr m_error;
};

}  // namespace zelk
