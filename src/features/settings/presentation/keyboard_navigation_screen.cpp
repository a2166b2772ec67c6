/*
 * Shows a fixed table of shortcuts, one row per entry, with the key drawn as a cap and its
 * description beside it. The constructor walks the table returned by shortcuts() and places the
 * rows in the shared information frame. The table is display text only: changing it alters no key
 * binding.
 */
#include "features/settings/presentation/keyboard_navigation_screen.h"

#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"
#include "features/settings/presentation/info_screen_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace zelk {

namespace {

// The key text in a small rounded label on the raised surface.
class KeyCap final : public QWidget {
 public:
  // The font is set here because both sizeHint() and paintEvent() read it back through font(), so
  // the measured and drawn text agree.
  explicit KeyCap(QString text) : m_text(std::move(text)) {
    QFont key = font();
    key.setPixelSize(13);
    key.setWeight(QFont::Medium);
    setFont(key);
    setObjectName(QStringLiteral("shortcut-key"));
    setAccessibleName(m_text);
    // Holds the cap at its sizeHint(), leaving the rest of the row to the description.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The colours are looked up at each paint, so a repaint is enough to follow a theme change.
    // Passing this as context ends the connection when the cap is destroyed.
    connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, [this] { update(); });
  }
  const QString& text() const { return m_text; }
  QSize sizeHint() const override {
    const QFontMetricsF metrics(font());
    // Leaves 8 pixels at each side and 4 above and below: text measuring 22.4 by 15.2 is rounded
    // up to 23 by 16 and gives a cap of 39 by 24.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(m_text))) + 16,
            static_cast<int>(std::ceil(metrics.height())) + 8};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const ZelkPalette& palette = ZelkThemeContext::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Without this the default pen would draw an outline around the cap.
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.surfaceRaised);
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
    painter.setPen(palette.textPrimary);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, m_text);
  }

 private:
  QString m_text;
};

}  // namespace

const std::vector<std::pair<QString, QString>>& KeyboardNavigationScreen::shortcuts() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid for callers.
  static const std::vector<std::pair<QString, QString>> rows = {
      {QStringLiteral("Tab"), QStringLiteral("Move focus")},
      {QStringLiteral("Shift+Tab"), QStringLiteral("Move focus back")},
      {QStringLiteral("Enter"), QStringLiteral("Activate")},
      {QStringLiteral("Escape"), QStringLiteral("Close / Cancel")},
      {QStringLiteral("Arrow Keys"), QStringLiteral("Navigate")},
      {QStringLiteral("Ctrl+S"), QStringLiteral("Save")},
      {QStringLiteral("Ctrl+Z"), QStringLiteral("Undo")},
      {QStringLiteral("Ctrl+W"), QStringLiteral("Close tab")},
      {QStringLiteral("Ctrl+Shift+W"), QStringLiteral("Close other tabs")},
      {QStringLiteral("Ctrl+1 / 2 / 3"), QStringLiteral("Focus Explorer / Workspace / Inspector")},
      {QStringLiteral("Ctrl+Shift+L"), QStringLiteral("Layout presets")},
  };
  return rows;
}

KeyboardNavigationScreen::KeyboardNavigationScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("KeyboardNavigationScreen"));
  QVBoxLayout* column = buildInfoFrame(this, QStringLiteral("Keyboard Navigation"));
  column->addWidget(infoText(QStringLiteral("Shortcuts"), ZelkTextRole::titleMedium));
  for (const auto& [key, description] : shortcuts()) {
    auto* row = new QWidget;
    // Each row carries the same object name, so a lookup by name must expect several matches.
    row->setObjectName(QStringLiteral("shortcut-row"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(16);
    line->addWidget(new KeyCap(key), 0, Qt::AlignVCenter);
    // The stretch of 1 hands the remaining width to the description, which wraps when the window
    // is narrow.
    line->addWidget(infoText(description, ZelkTextRole::bodyMedium, QStringLiteral("shortcut-description")), 1);
    column->addWidget(row);
  }
  column->addStretch();
}

}  // namespace zelk
