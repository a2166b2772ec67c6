#pragma once
// Whether the desktop asks for dark windows; the theme mode "system"
// follows it.
#include <QObject>

namespace zelk {

class SystemAppearance : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  virtual bool prefersDark() const = 0;

 Q_SIGNALS:
  void changed();
};

// Reads the platform's palette as the application starts, before a Zelk
// theme replaces it: a dark window colour means the desktop prefers dark.
// Create it before the first theme is applied.
class QtSystemAppearance final : public SystemAppearance {
  Q_OBJECT

 public:
  explicit QtSystemAppearance(QObject* parent = nullptr);
  bool prefersDark() const override { return m_dark; }

 private:
  bool m_dark;
};

}  // namespace zelk
