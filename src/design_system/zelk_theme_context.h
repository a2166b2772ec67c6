#pragma once
// The theme in force for the whole application. Applying a theme restyles
// every open window: the Qt palette, the application style sheet and the
// font follow it, and the Zelk building blocks repaint.
#include "design_system/zelk_theme_data.h"

#include <QObject>

#include <memory>

class QTemporaryDir;

namespace zelk {

class ZelkThemeContext final : public QObject {
  Q_OBJECT

 public:
  static ZelkThemeContext& instance();

  // The current theme's palette; the base dark palette while no theme (or a
  // theme without a palette) is applied.
  static const ZelkPalette& palette();
  // The current theme; before any is applied, the dark theme's look without
  // its palette extension.
  static const ZelkThemeData& theme();

  void apply(const ZelkThemeData& theme);
  // Back to no theme at all: Qt's own palette and no style sheet.
  void reset();
  bool hasTheme() const { return m_applied; }

 Q_SIGNALS:
  void themeChanged();

 private:
  ZelkThemeContext();
  ~ZelkThemeContext() override;
  QString iconFolder();

  ZelkThemeData m_theme;
  // Tinted indicator icons for the style sheet, for the life of the process.
  std::unique_ptr<QTemporaryDir> m_icons;
  bool m_applied = false;
};

}  // namespace zelk
