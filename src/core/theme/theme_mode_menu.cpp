/*
 * Builds the theme menu from custom-painted rows wrapped in widget actions. A click or key on a
 * row triggers its action, whose handler starts the notifier's save without waiting. The check
 * mark is painted from a copy taken when the row was made, so it moves only when refresh()
 * rebuilds the rows from the provider values. Rebuilding deletes the old actions together with
 * their rows.
 */
#include "core/theme/theme_mode_menu.h"

#include "core/async/launch.h"
#include "core/state/provider_watcher.h"
#include "core/theme/theme_accent_controller.h"
#include "core/theme/theme_controller.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_theme_context.h"
#include "design_system/zelk_theme_variant.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QWidgetAction>

#include <cmath>

namespace zelk {

namespace {

// Filled by position in refresh(), so the field order matters. A swatch wins over an icon; the
// header row has neither, and its label starts at the left gap.
struct RowContent {
  QString label;
  QString icon;                 // a ZelkIcons name, or empty
  std::optional<QColor> swatch;  // a swatch instead of an icon
  bool current = false;
  bool header = false;
};

// One 48-high menu row: leading icon or swatch, label, and a check mark on
// the current choice.
class ThemeMenuRow final : public QWidget {
 public:
  ThemeMenuRow(QWidgetAction* action, RowContent content) : m_action(action), m_row(std::move(content)) {
    setFocusPolicy(m_row.header ? Qt::NoFocus : Qt::StrongFocus);
    setAttribute(Qt::WA_Hover, true);
    setMouseTracking(true);
    setEnabled(!m_row.header);
    setAccessibleName(m_row.label);
  }

  // Mirrors the layout in paintEvent() and reserves the check mark's room on every row, chosen or
  // not. A choice with a label 100 wide needs 12 + 30 + 100 + 24 + 18 + 12 = 196; painting then
  // starts the label at 42 and gives it 112.
  QSize sizeHint() const override {
    const int text = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_row.label)));
    const int leading = m_row.header ? 0 : ThemeModeMenu::kLeadingSize + ThemeModeMenu::kGap;
    return {ThemeModeMenu::kGap + leading + text + 2 * ThemeModeMenu::kGap + ThemeModeMenu::kLeadingSize +
                ThemeModeMenu::kGap,
            ThemeModeMenu::kRowHeight};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const ZelkPalette& palette = ZelkThemeContext::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (!m_row.header && (underMouse() || hasFocus())) painter.fillRect(rect(), palette.surfaceHigh);
    const double middle = height() / 2.0;
    double x = ThemeModeMenu::kGap;
    const int leading = ThemeModeMenu::kLeadingSize;
    if (m_row.swatch) {
      // A 16 circle in the accent, edged in the on-surface colour at 25 %.
      QColor edge = palette.textPrimary;
      edge.setAlphaF(0.25f);
      painter.setPen(QPen(edge, 1));
      painter.setBrush(*m_row.swatch);
      // With radius 7.5 the outer edge of the 1-wide pen lies at 8, which makes the circle 16
      // across, centred in the 18-wide leading slot.
      painter.drawEllipse(QPointF(x + leading / 2.0, middle), 7.5, 7.5);
      x += leading + ThemeModeMenu::kGap;
    } else if (!m_row.icon.isEmpty()) {
      const QColor color = m_row.current ? palette.accent : palette.textSecondary;
      painter.drawPixmap(QPointF(x, middle - leading / 2.0),
                         ZelkIcons::pixmap(m_row.icon, leading, color, paintPixelRatio(painter)));
      x += leading + ThemeModeMenu::kGap;
    }
    QFont labelFont = font();
    if (m_row.header) {
      labelFont.setPixelSize(12);
      labelFont.setWeight(QFont::DemiBold);
    }
    painter.setFont(labelFont);
    painter.setPen(m_row.header ? palette.textMuted : palette.textPrimary);
    const double checkLeft = width() - ThemeModeMenu::kGap - leading;
    painter.drawText(QRectF(x, 0, checkLeft - ThemeModeMenu::kGap - x, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     m_row.label);
    if (m_row.current) {
      painter.drawPixmap(QPointF(checkLeft, middle - leading / 2.0),
                         ZelkIcons::pixmap(ZelkIcons::kCheck, leading, palette.accent, paintPixelRatio(painter)));
    }
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) choose();
  }

  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
      choose();
      return;
    }
    // The base class ignores other keys, so they travel on to the menu, which handles the arrows
    // and Escape.
    QWidget::keyPressEvent(event);
  }

  // The highlight depends on underMouse(), so entering and leaving both ask for a repaint.
  void enterEvent(QEnterEvent* event) override {
    QWidget::enterEvent(event);
    update();
  }
  void leaveEvent(QEvent* event) override {
    QWidget::leaveEvent(event);
    update();
  }

 private:
  void choose() {
    if (m_row.header) return;
    // Fetched before trigger(), because a handler can lead to refresh(), which deletes this row;
    // after the trigger only the local pointer is used.
    QWidget* menu = parentWidget();
    m_action->trigger();
    if (menu != nullptr) menu->close();
  }

  QWidgetAction* m_action;
  RowContent m_row;
};

// The menu owns the action and the action owns the row, so clearing the menu frees both. The menu
// also becomes the row's parent widget, which choose() relies on. The label is read before
// `content` is moved into the row.
QWidgetAction* addRow(QMenu* menu, RowContent content) {
  auto* action = new QWidgetAction(menu);
  action->setText(content.label);
  action->setEnabled(!content.header);
  action->setCheckable(!content.header);
  action->setChecked(content.current);
  action->setDefaultWidget(new ThemeMenuRow(action, std::move(content)));
  menu->addAction(action);
  return action;
}

QString modeLabel(AppThemeMode mode) {
  switch (mode) {
    case AppThemeMode::system: return QStringLiteral("System (default)");
    case AppThemeMode::light: return QStringLiteral("Light");
    case AppThemeMode::dark: return QStringLiteral("Dark");
  }
  return {};
}

QString modeIcon(AppThemeMode mode) {
  switch (mode) {
    case AppThemeMode::system: return ZelkIcons::kBrightnessAuto;
    case AppThemeMode::light: return ZelkIcons::kLightMode;
    case AppThemeMode::dark: return ZelkIcons::kDarkMode;
  }
  return {};
}

// The menu does not wait for a change, and a failed save leaves the old
// choice in place with nothing for the menu to add.
QCoro::Task<void> ignoringFailure(QCoro::Task<void> change) {
  try {
    co_await change;
  } catch (...) {
  }
}

}  // namespace

// The watcher's callback uses m_menu, which is initialised after m_watcher, so it must not run
// before the initialiser list is done; the first refresh is requested at the very end.
ThemeModeMenu::ThemeModeMenu(ProviderContainer& providers, int iconSize, QWidget* parent)
    : QToolButton(parent),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_iconSize(iconSize),
      m_menu(new QMenu(this)) {
  setToolTip(QStringLiteral("Theme"));
  setAccessibleName(QStringLiteral("Theme"));
  setPopupMode(QToolButton::InstantPopup);
  setIconSize(QSize(iconSize, iconSize));
  // Rounded corners need a see-through window behind them.
  m_menu->setAttribute(Qt::WA_TranslucentBackground, true);
  // Adding to the existing flags keeps the popup type that makes this window behave as a menu.
  m_menu->setWindowFlags(m_menu->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
  setMenu(m_menu);
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, &ThemeModeMenu::refreshIcon);
  refreshIcon();
  m_watcher->refreshNow();
}

void ThemeModeMenu::refreshIcon() {
  // The colour is fixed when the icon is made, so a theme change needs a new one; the rows read
  // the palette at each paint instead.
  setIcon(ZelkIcons::icon(ZelkIcons::kPalette, ZelkThemeContext::palette().textSecondary, m_iconSize));
}

void ThemeModeMenu::refresh() {
  const AppThemeMode currentMode = modeOrDefault(m_watcher->watch(themeControllerProvider));
  const ZelkThemeAccent currentAccent = accentOrDefault(m_watcher->watch(themeAccentControllerProvider));
  // Without this, each refresh would append another full set of rows.
  m_menu->clear();
  for (AppThemeMode mode : kAppThemeModes) {
    QWidgetAction* action = addRow(m_menu, {modeLabel(mode), modeIcon(mode), std::nullopt, mode == currentMode});
    action->setData(static_cast<int>(mode));
    connect(action, &QAction::triggered, this, [this, mode] {
      async::launch(ignoringFailure(m_watcher->notifier(themeControllerProvider)->setMode(mode)));
    });
  }
  m_menu->addSeparator();
  addRow(m_menu, {QStringLiteral("Accent color"), {}, std::nullopt, false, true});
  for (ZelkThemeAccent accent : kZelkThemeAccents) {
    // The swatch takes its colour from the light palette even in the dark theme, so it looks the
    // same in both.
    QWidgetAction* action = addRow(m_menu, {displayLabel(accent), {}, lightPalette(variant(accent)).accent,
                                            accent == currentAccent});
    action->setData(name(accent));
    connect(action, &QAction::triggered, this, [this, action] {
      // The accent travels as its name in the action's data and is parsed back here; a name that
      // matches no accent changes nothing.
      const std::optional<ZelkThemeAccent> chosen = zelkThemeAccentFromName(action->data().toString());
      if (!chosen) return;
      async::launch(ignoringFailure(m_watcher->notifier(themeAccentControllerProvider)->setAccent(*chosen)));
    });
  }
}

}  // namespace zelk
