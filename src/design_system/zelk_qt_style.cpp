#include "design_system/zelk_qt_style.h"

#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"
#include "design_system/zelk_theme_data.h"

#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QRegularExpression>
#include <QStyle>
#include <QWidget>

namespace zelk {

namespace {

QString css(const QColor& color) {
  if (color.alpha() == 255) return color.name(QColor::HexRgb).toUpper();
  return QStringLiteral("rgba(%1, %2, %3, %4)")
      .arg(color.red())
      .arg(color.green())
      .arg(color.blue())
      .arg(color.alpha());
}

// The style sheet, with @name standing for the colours and sizes below.
// Only widgets that Qt draws itself are styled here; the Zelk building
// blocks paint from the palette directly. Of two rules of equal weight the
// later wins, so the broad see-through rule for scroll areas comes first and
// text fields and item views keep their fill. Items get a background of
// their own, or Qt would pad only those in a state with one (the selected).
constexpr const char* kStyleSheet = R"(
QAbstractScrollArea { background-color: transparent; }
QScrollArea > QWidget > QWidget { background-color: transparent; }
QToolTip {
  background-color: @tooltipBackground; color: @tooltipText;
  border: @tooltipBorderWidthpx solid @tooltipBorder; border-radius: @tooltipRadiuspx;
  padding: 5px 8px; font-size: @tooltipTextSizepx;
}
QLineEdit, QTextEdit, QPlainTextEdit, QAbstractSpinBox, QComboBox {
  background-color: @inputFill; color: @textPrimary;
  border: @inputBorderWidthpx solid @inputBorder; border-radius: @inputRadiuspx;
  selection-background-color: @accent; selection-color: @onAccent;
}
QLineEdit, QAbstractSpinBox, QComboBox { padding: 0px 12px; min-height: 38px; }
QTextEdit, QPlainTextEdit { padding: 6px 8px; }
QLineEdit[zelkShowsHint="true"], QTextEdit[zelkShowsHint="true"], QPlainTextEdit[zelkShowsHint="true"] {
  font-size: @inputHintSizepx;
}
QLabel[zelkText="fieldHint"] { font-size: @inputHintSizepx; color: @inputHint; }
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QAbstractSpinBox:focus, QComboBox:focus {
  border-color: @inputFocusedBorder;
}
QLineEdit[zelkUnsaved="true"], QTextEdit[zelkUnsaved="true"], QPlainTextEdit[zelkUnsaved="true"] {
  border-color: @danger;
}
QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled, QAbstractSpinBox:disabled, QComboBox:disabled {
  color: @textDisabled; border-color: @border;
}
QComboBox QAbstractItemView {
  background-color: @surfaceRaised; color: @textPrimary; border: 1px solid @borderStrong;
  selection-background-color: @surfaceHigh; selection-color: @textPrimary; outline: 0;
}
QPushButton, QToolButton[zelkVariant="outlined"] {
  background-color: @surfaceRaised; color: @textPrimary;
  border: 1px solid @buttonOutline; border-radius: 8px; padding: 0px 18px; min-height: 38px;
  font-size: @labelSizepx; font-weight: @labelWeight;
}
QPushButton:hover { background-color: @surfaceHigh; }
QPushButton:pressed { background-color: @border; }
QPushButton:checked { background-color: @accentTint; border-color: @accent; color: @accent; }
QPushButton[zelkKeyboardFocus="true"] { border: 3px solid @textPrimary; padding: 0px 16px; min-height: 34px; }
QPushButton:default, QPushButton[zelkVariant="filled"] {
  background-color: @accent; color: @onAccent; border-color: @accent;
}
QPushButton:default:hover, QPushButton[zelkVariant="filled"]:hover { background-color: @accentHover; border-color: @accentHover; }
QPushButton:default:pressed, QPushButton[zelkVariant="filled"]:pressed { background-color: @accentDeep; border-color: @accentDeep; }
QPushButton:default[zelkKeyboardFocus="true"], QPushButton[zelkVariant="filled"][zelkKeyboardFocus="true"] {
  border-color: @textPrimary;
}
QPushButton[zelkVariant="text"] { background-color: transparent; border-color: transparent; color: @buttonTextLabel; }
QPushButton[zelkVariant="text"]:hover { background-color: @accentTint; }
QPushButton[zelkVariant="text"][zelkKeyboardFocus="true"] { border-color: @textPrimary; }
QPushButton:disabled { background-color: transparent; color: @buttonDisabledLabel; border-color: @buttonOutline; }
QPushButton:default:disabled, QPushButton[zelkVariant="filled"]:disabled {
  background-color: @buttonDisabledFill; border-color: @buttonDisabledFill;
}
QPushButton[zelkVariant="text"]:disabled { background-color: transparent; border-color: transparent; }
QToolButton { background-color: transparent; color: @textPrimary; border: none; border-radius: 8px; padding: 6px; }
QToolButton:hover { background-color: @hoverTint; }
QToolButton:pressed { background-color: @pressTint; }
QToolButton:checked { background-color: @accentTint; color: @accent; }
QToolButton[zelkKeyboardFocus="true"] { background-color: @hoverTint; border: 2px solid @accent; padding: 4px; }
QToolButton::menu-indicator { image: none; width: 0px; }
QCheckBox, QRadioButton { color: @textPrimary; spacing: 8px; }
QCheckBox:disabled, QRadioButton:disabled { color: @textDisabled; }
QMenu {
  background-color: @surfaceRaised; color: @textPrimary; border: 1px solid @borderStrong;
  border-radius: 8px; padding: 6px 0px;
}
QMenu::item { padding: 8px 20px 8px 14px; background-color: transparent; }
QMenu::item:selected { background-color: @surfaceHigh; }
QMenu::item:disabled { color: @textMuted; }
QMenu::separator { height: 1px; background-color: @divider; margin: 6px 0px; }
QMenu::icon { padding-left: 12px; }
QAbstractItemView {
  background-color: @surface; alternate-background-color: @surfaceAlt; color: @textPrimary;
  border: 1px solid @border; border-radius: 8px;
  selection-background-color: @accent; selection-color: @onAccent; outline: 0;
}
QAbstractItemView::item { padding: 4px 6px; background-color: transparent; }
QAbstractItemView QLineEdit, QAbstractItemView QAbstractSpinBox, QAbstractItemView QComboBox {
  min-height: 0px; border-radius: 4px;
}
QAbstractItemView QLineEdit { padding: 0px 4px; }
QAbstractItemView::item:hover { background-color: @hoverTint; }
QAbstractItemView::item:selected { background-color: @accent; color: @onAccent; }
QHeaderView { background-color: transparent; border: none; border-radius: 0px; }
QTableCornerButton::section { background-color: @surfaceRaised; border: none; border-bottom: 1px solid @divider; }
QHeaderView::section {
  background-color: @surfaceRaised; color: @textSecondary; border: none;
  border-bottom: 1px solid @divider; padding: 6px 8px; font-weight: 600;
}
QTabBar::tab {
  background-color: transparent; color: @textSecondary; padding: 8px 14px;
  border: none; border-bottom: 2px solid transparent;
}
QTabBar::tab:hover { color: @textPrimary; }
QTabBar::tab:selected { color: @textPrimary; border-bottom: 2px solid @accentBright; }
QTabWidget::pane { border: none; border-top: 1px solid @divider; }
QProgressBar {
  background-color: @surfaceHigh; border: none; border-radius: 4px; min-height: 8px; max-height: 8px;
  color: transparent; text-align: center;
}
QProgressBar::chunk { background-color: @accent; border-radius: 4px; }
QSlider::groove:horizontal { height: 4px; background-color: @surfaceHigh; border-radius: 2px; }
QSlider::sub-page:horizontal { background-color: @accent; border-radius: 2px; }
QSlider::handle:horizontal { width: 16px; height: 16px; margin: -6px 0px; border-radius: 8px; background-color: @accent; }
QScrollBar:vertical { background: transparent; width: @scrollThicknesspx; margin: 0px; }
QScrollBar:horizontal { background: transparent; height: @scrollThicknesspx; margin: 0px; }
QScrollBar::handle:vertical, QScrollBar::handle:horizontal {
  background-color: @scrollThumb; border-radius: @scrollRadiuspx; min-height: 24px; min-width: 24px;
}
QScrollBar::handle:vertical:hover, QScrollBar::handle:horizontal:hover { background-color: @scrollThumbHovered; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QGroupBox { color: @textSecondary; border: 1px solid @border; border-radius: 12px; margin-top: 22px; padding: 12px; }
QGroupBox::title { subcontrol-origin: margin; left: 12px; padding: 0px 4px; }
QSplitter::handle { background-color: @divider; }
/* Every dialog orders its buttons as the hand-built rows do: the confirming one last. */
QDialogButtonBox { button-layout: 3; }
QStatusBar { background-color: @panel; color: @textSecondary; border-top: 1px solid @divider; }
[zelkSurface="canvas"] { background-color: @canvas; }
[zelkSurface="panel"] { background-color: @panel; }
[zelkSurface="panelCard"] { background-color: @panel; border: 1px solid @border; border-radius: 12px; }
[zelkSurface="surface"] { background-color: @surface; border: 1px solid @border; border-radius: 12px; }
[zelkSurface="surfaceAlt"] { background-color: @surfaceAlt; border: 1px solid @border; border-radius: 12px; }
[zelkSurface="appBar"] { background-color: @background; border: none; border-bottom: 1px solid @divider; }
[zelkSurface="notice"] {
  background-color: @noticeBackground; border: 1px solid @noticeBorder; border-radius: @noticeRadiuspx;
}
[zelkSurface="notice"] QLabel { color: @noticeText; font-size: @noticeTextSizepx; }
[zelkSurface="notice"] QPushButton {
  background-color: transparent; border-color: transparent; color: @noticeAction; min-height: 28px; padding: 0px 8px;
}
)";

// Indicators drawn from tinted icon files (@icon... are their paths).
constexpr const char* kIndicatorSheet = R"(
QComboBox::drop-down {
  subcontrol-origin: padding; subcontrol-position: center right; width: 28px; border: none; background: transparent;
}
QComboBox::down-arrow { image: url("@iconChevronDown"); width: 16px; height: 16px; }
QToolButton[zelkMenuArrow="true"] { padding-right: 20px; }
QToolButton[zelkMenuArrow="true"]::menu-indicator {
  image: url("@iconChevronDown"); width: 14px; height: 14px;
  subcontrol-origin: padding; subcontrol-position: center right; right: 4px;
}
QAbstractSpinBox { padding-right: 28px; }
QAbstractSpinBox::up-button, QAbstractSpinBox::down-button {
  subcontrol-origin: border; width: 26px; border: none; background: transparent;
}
QAbstractSpinBox::up-button { subcontrol-position: top right; margin-top: 4px; }
QAbstractSpinBox::down-button { subcontrol-position: bottom right; margin-bottom: 4px; }
QAbstractSpinBox::up-arrow { image: url("@iconChevronUp"); width: 14px; height: 14px; }
QAbstractSpinBox::down-arrow { image: url("@iconChevronDown"); width: 14px; height: 14px; }
QAbstractSpinBox::up-button:hover, QAbstractSpinBox::down-button:hover { background-color: @hoverTint; }
QCheckBox::indicator {
  width: 14px; height: 14px; border: 2px solid @textSecondary; border-radius: 4px; background-color: transparent;
}
QCheckBox::indicator:hover { border-color: @textPrimary; }
QCheckBox::indicator:checked { background-color: @accent; border-color: @accent; image: url("@iconCheck"); }
QCheckBox::indicator:disabled { border-color: @textDisabled; }
QCheckBox::indicator:checked:disabled { background-color: @textDisabled; }
QRadioButton::indicator {
  width: 14px; height: 14px; border: 2px solid @textSecondary; border-radius: 9px; background-color: transparent;
}
QRadioButton::indicator:hover { border-color: @textPrimary; }
QRadioButton::indicator:checked { border-color: @accent; image: url("@iconRadioDot"); }
QRadioButton::indicator:disabled { border-color: @textDisabled; }
)";

}  // namespace

QPalette zelkQtPalette(const ZelkThemeData& theme) {
  const ZelkPalette p = theme.palette.value_or(ZelkPalette{});
  const QColor onAccent = onAccentForeground(p.accent);
  QPalette palette;
  const auto set = [&palette](QPalette::ColorRole role, const QColor& color) { palette.setColor(role, color); };
  set(QPalette::Window, p.background);
  set(QPalette::WindowText, p.textPrimary);
  set(QPalette::Base, p.surfaceRaised);
  set(QPalette::AlternateBase, p.surfaceAlt);
  set(QPalette::ToolTipBase, p.surfaceRaised);
  set(QPalette::ToolTipText, p.textPrimary);
  set(QPalette::PlaceholderText, theme.input.hint);
  set(QPalette::Text, p.textPrimary);
  set(QPalette::Button, p.surfaceRaised);
  set(QPalette::ButtonText, p.textPrimary);
  set(QPalette::BrightText, theme.colorScheme.onBackground);
  set(QPalette::Light, p.surfaceHigh);
  set(QPalette::Midlight, p.surfaceRaised);
  set(QPalette::Mid, p.border);
  set(QPalette::Dark, p.borderStrong);
  set(QPalette::Shadow, QColor(0, 0, 0, theme.isDark() ? 160 : 60));
  set(QPalette::Highlight, p.accent);
  set(QPalette::HighlightedText, onAccent);
  set(QPalette::Link, theme.buttons.textLabel);
  set(QPalette::LinkVisited, p.accentDeep);
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                   QPalette::PlaceholderText, QPalette::HighlightedText}) {
    palette.setColor(QPalette::Disabled, role, p.textDisabled);
  }
  palette.setColor(QPalette::Disabled, QPalette::Highlight, p.surfaceHigh);
  return palette;
}

QString zelkStyleSheet(const ZelkThemeData& theme, const QString& iconFolder) {
  const ZelkPalette p = theme.palette.value_or(ZelkPalette{});
  QHash<QString, QString> values;
  for (int i = 0; i < ZelkPalette::kRoleCount; ++i) {
    values.insert(QString::fromLatin1(ZelkPalette::roleNames()[static_cast<std::size_t>(i)]), css(p.role(i)));
  }
  const QColor onAccent = onAccentForeground(p.accent);
  values.insert(QStringLiteral("onAccent"), css(onAccent));
  values.insert(QStringLiteral("accentHover"), css(p.accent.lighter(theme.isDark() ? 112 : 108)));
  values.insert(QStringLiteral("accentTint"), css(withAlpha(p.accent, 0.10)));
  values.insert(QStringLiteral("hoverTint"), css(withAlpha(p.textPrimary, 0.08)));
  values.insert(QStringLiteral("pressTint"), css(withAlpha(p.textPrimary, 0.12)));
  const ZelkTextStyle& label = theme.textTheme.style(ZelkTextRole::labelLarge);
  values.insert(QStringLiteral("labelSize"), QString::number(label.size));
  values.insert(QStringLiteral("labelWeight"), QString::number(label.weight));
  values.insert(QStringLiteral("inputFill"), css(theme.input.fill));
  values.insert(QStringLiteral("inputHintSize"), QString::number(theme.input.hintSize));
  values.insert(QStringLiteral("inputHint"), css(theme.input.hint));
  values.insert(QStringLiteral("inputBorder"), css(theme.input.border));
  values.insert(QStringLiteral("inputFocusedBorder"), css(theme.input.focusedBorder));
  values.insert(QStringLiteral("inputBorderWidth"), QString::number(theme.input.borderWidth));
  values.insert(QStringLiteral("inputRadius"), QString::number(theme.input.radius));
  values.insert(QStringLiteral("tooltipBackground"), css(theme.tooltip.background));
  values.insert(QStringLiteral("tooltipBorder"), css(theme.tooltip.border));
  values.insert(QStringLiteral("tooltipBorderWidth"), QString::number(theme.tooltip.borderWidth));
  values.insert(QStringLiteral("tooltipRadius"), QString::number(theme.tooltip.radius));
  values.insert(QStringLiteral("tooltipTextSize"), QString::number(theme.tooltip.textSize));
  values.insert(QStringLiteral("tooltipText"), css(theme.tooltip.text));
  values.insert(QStringLiteral("noticeBackground"), css(theme.snackBar.background));
  values.insert(QStringLiteral("noticeBorder"), css(theme.snackBar.border));
  values.insert(QStringLiteral("noticeRadius"), QString::number(theme.snackBar.radius));
  values.insert(QStringLiteral("noticeText"), css(theme.snackBar.contentText));
  values.insert(QStringLiteral("noticeTextSize"), QString::number(theme.snackBar.contentTextSize));
  values.insert(QStringLiteral("noticeAction"), css(theme.snackBar.actionText));
  values.insert(QStringLiteral("scrollThickness"), QString::number(theme.scrollbar.thickness));
  // A radius larger than half the thickness would not draw; the thumb is a
  // capsule either way.
  values.insert(QStringLiteral("scrollRadius"),
                QString::number(std::min(theme.scrollbar.radius, theme.scrollbar.thickness / 2)));
  values.insert(QStringLiteral("scrollThumb"), css(theme.scrollbar.thumb));
  values.insert(QStringLiteral("scrollThumbHovered"), css(theme.scrollbar.thumbHovered));
  values.insert(QStringLiteral("buttonTextLabel"), css(theme.buttons.textLabel));
  values.insert(QStringLiteral("buttonOutline"), css(theme.buttons.outline));
  values.insert(QStringLiteral("buttonDisabledFill"), css(theme.buttons.disabledFill));
  values.insert(QStringLiteral("buttonDisabledLabel"), css(theme.buttons.disabledLabel));

  QString sheet = QString::fromLatin1(kStyleSheet);
  if (!iconFolder.isEmpty()) {
    const QColor muted = p.textSecondary;
    const QString down = ZelkIcons::tintedFile(ZelkIcons::kChevronDown, muted, iconFolder);
    const QString up = ZelkIcons::tintedFile(ZelkIcons::kChevronUp, muted, iconFolder);
    const QString check = ZelkIcons::tintedFile(ZelkIcons::kCheck, onAccent, iconFolder);
    const QString dot = ZelkIcons::tintedFile(ZelkIcons::kRadioDot, p.accent, iconFolder);
    // A file that could not be written leaves Qt's own indicators.
    if (!down.isEmpty() && !up.isEmpty() && !check.isEmpty() && !dot.isEmpty()) {
      values.insert(QStringLiteral("iconChevronDown"), down);
      values.insert(QStringLiteral("iconChevronUp"), up);
      values.insert(QStringLiteral("iconCheck"), check);
      values.insert(QStringLiteral("iconRadioDot"), dot);
      sheet += QString::fromLatin1(kIndicatorSheet);
    }
  }
  static const QRegularExpression token(QStringLiteral("@([A-Za-z]+)"));
  QString result;
  result.reserve(sheet.size() + 4096);
  qsizetype last = 0;
  for (auto it = token.globalMatch(sheet); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    QString name = match.captured(1);
    // Names directly followed by a unit ("@radiuspx") carry it along.
    QString unit;
    if (!values.contains(name) && name.endsWith(QStringLiteral("px"))) {
      name.chop(2);
      unit = QStringLiteral("px");
    }
    result += QStringView(sheet).mid(last, match.capturedStart() - last);
    // An unknown name stays as it is, so Qt reports the broken rule.
    result += values.contains(name) ? values.value(name) + unit : match.captured(0);
    last = match.capturedEnd();
  }
  result += QStringView(sheet).mid(last);

  // One rule per text style, for labels that set the `zelkText` property.
  for (int i = 0; i < kZelkTextRoleCount; ++i) {
    const auto role = static_cast<ZelkTextRole>(i);
    const ZelkTextStyle& style = theme.textTheme.style(role);
    result += QStringLiteral("QLabel[zelkText=\"%1\"] { font-size: %2px; font-weight: %3; color: %4; }\n")
                  .arg(name(role))
                  .arg(style.size)
                  .arg(style.weight)
                  .arg(css(style.color));
  }
  return result;
}

namespace {

void repolish(QWidget* widget) {
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
  widget->update();
}

}  // namespace

void setTextRole(QWidget* label, ZelkTextRole role) {
  label->setProperty("zelkText", name(role));
  repolish(label);
}

QFont textRoleFont(ZelkTextRole role, const QFont& base) {
  return ZelkThemeContext::theme().textTheme.style(role).font(base);
}

QLineEdit* addCaptionedField(QVBoxLayout* column, const QString& caption, const QString& key) {
  auto* label = new QLabel(caption);
  setTextRole(label, ZelkTextRole::labelMedium);
  auto* field = new QLineEdit;
  field->setObjectName(key);
  field->setAccessibleName(caption);
  label->setBuddy(field);
  column->addWidget(label);
  column->addWidget(field);
  return field;
}

void setFieldHint(QWidget* label) {
  label->setProperty("zelkText", QStringLiteral("fieldHint"));
  repolish(label);
}

void setButtonVariant(QWidget* button, const QString& variant) {
  button->setProperty("zelkVariant", variant.isEmpty() ? QVariant() : QVariant(variant));
  repolish(button);
}

void setSurfaceRole(QWidget* frame, const QString& surface) {
  frame->setProperty("zelkSurface", surface);
  repolish(frame);
}

}  // namespace zelk
