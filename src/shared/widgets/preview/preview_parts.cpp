/*
 * Supplies the small widgets from which preview screens are assembled: columns, rows, labels,
 * pills, fields, cards and buttons. The larger helpers are built from the smaller ones, as
 * iconRowColumn from iconTextRow, and that from plainRow and previewIcon. Widgets are made without
 * a parent and get one when a layout or scroll area takes them, so a returned widget belongs to
 * the caller until it is placed. Colours travel as functions of the palette, so buttons and pills
 * can work them out again at a theme change.
 */
#include "shared/widgets/preview/preview_parts.h"

#include "design_system/zelk_card.h"
#include "design_system/zelk_icon_view.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme_context.h"
#include "shared/widgets/preview/preview_switch.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

QVBoxLayout* columnOf(QWidget* holder, std::vector<QWidget*> children, int spacing, QMargins margins) {
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(margins);
  column->setSpacing(spacing);
  for (QWidget* child : children) column->addWidget(child);
  return column;
}

// Icons of buttons take the colour of their label when the theme changes.
void tintOnThemeChange(QAbstractButton* button, const QString& iconName, PaletteColor color) {
  button->setProperty(kIconNameProperty, iconName);
  // Name and colour are copied into the closure, which outlives this call; with the button as the
  // context object, the connection ends when the button is destroyed.
  const auto tint = [button, iconName, color] { button->setIcon(ZelkIcons::icon(iconName, color(ZelkThemeContext::palette()), 18)); };
  tint();
  QObject::connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, button, tint);
}

}  // namespace

QScrollArea* scrollingColumn(std::vector<QWidget*> children, int spacing, QMargins margins) {
  auto* body = new QWidget;
  // The closing stretch takes the spare height, so short content stays packed at the top.
  columnOf(body, std::move(children), spacing, margins)->addStretch();
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  // The body follows the viewport's width, so wrapped labels reflow instead of needing a
  // horizontal bar.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(body);
  return scroll;
}

QWidget* plainColumn(std::vector<QWidget*> children, int spacing, QMargins margins) {
  auto* holder = new QWidget;
  // Aligned at the top rather than closed by a stretch, which would let the
  // column, and a card around it, grow with free space.
  columnOf(holder, std::move(children), spacing, margins)->setAlignment(Qt::AlignTop);
  return holder;
}

QWidget* plainRow(std::vector<QWidget*> children, std::vector<int> stretch, int spacing, Qt::Alignment align) {
  auto* holder = new QWidget;
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(spacing);
  for (std::size_t i = 0; i < children.size(); ++i) {
    // A short stretch list is allowed: with three children and {0, 1}, the third gets 0.
    row->addWidget(children[i], i < stretch.size() ? stretch[i] : 0, align);
  }
  return holder;
}

PreviewLabel* heading(const QString& text, ZelkTextRole role) { return new PreviewLabel(text, role); }

PreviewLabel* bodyText(const QString& text, PaletteColor color) {
  auto* label = new PreviewLabel(text, ZelkTextRole::bodyMedium, std::move(color));
  label->setWordWrap(true);
  return label;
}

QWidget* previewIcon(const QString& name, PaletteColor color, int size) {
  auto* view = new ZelkIconView(name, size, std::move(color));
  view->setFixedSize(size, size);
  return view;
}

QWidget* iconTextRow(const QString& iconName, const QString& text) {
  auto* label = new PreviewLabel(text, ZelkTextRole::bodyMedium);
  // An elided label reports no minimum width, so a long text gives way in a narrow row rather than
  // widening it.
  label->setElided(true);
  auto* row = plainRow({previewIcon(iconName), label}, {0, 1}, 12);
  row->layout()->setContentsMargins(0, 6, 0, 6);
  return row;
}

QWidget* labelValueRow(const QString& label, const QString& value, const LabelValueStyle& style) {
  auto* labelView = new PreviewLabel(label, ZelkTextRole::bodyMedium, style.labelColor);
  auto* valueView = new PreviewLabel(value, style.valueRole);
  if (style.valueWeight > 0) valueView->setWeight(style.valueWeight);
  QWidget* row = nullptr;
  // A label width above 0 makes a form column: values start at the same x in rows of equal
  // labelWidth, and wrap. Otherwise the label takes the free width and the value sits at the right
  // edge.
  if (style.labelWidth > 0) {
    labelView->setFixedWidth(style.labelWidth);
    valueView->setWordWrap(true);
    row = plainRow({labelView, valueView}, {0, 1}, 0);
  } else {
    valueView->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row = plainRow({labelView, valueView}, {1, 0}, 12);
  }
  row->layout()->setContentsMargins(0, 4, 0, 4);
  return row;
}

QWidget* iconLabelValueRow(const QString& iconName, const QString& label, const QString& value, int labelWidth) {
  auto* labelView = new PreviewLabel(label, ZelkTextRole::bodyMedium, secondaryTextRole);
  // With one labelWidth across rows the values line up, and only the value stretches and wraps.
  labelView->setFixedWidth(labelWidth);
  auto* valueView = new PreviewLabel(value, ZelkTextRole::bodyMedium);
  valueView->setWordWrap(true);
  QWidget* row = plainRow({previewIcon(iconName, accentRole, 18), labelView, valueView}, {0, 0, 1}, 10);
  row->layout()->setContentsMargins(0, 4, 0, 4);
  return row;
}

namespace {

// Draws a label on an accent tint with half-circle ends, by keeping the height at twice the corner
// radius. A radius of 0 means it is derived from the font instead, with narrower side padding.
class AccentPill final : public QLabel {
 public:
  AccentPill(const QString& text, PaletteColor textColor, bool bordered, int radius)
      : QLabel(text), m_textColor(std::move(textColor)), m_bordered(bordered), m_radius(radius) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    if (radius > 0) setFixedHeight(2 * radius);
    connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, [this] { restyle(); });
    restyle();
  }

 private:
  void restyle() {
    const ZelkPalette& p = ZelkThemeContext::palette();
    // For a font 17 high this is (17 + 6) / 2 = 11, so the pill becomes 22 high; rounding down
    // before doubling keeps the height at exactly two radii.
    const int radius = m_radius > 0 ? m_radius : (fontMetrics().height() + 6) / 2;
    // A derived height is set again at each restyle, in case the font has changed, while a given
    // radius fixed the height once in the constructor.
    if (m_radius == 0) setFixedHeight(2 * radius);
    setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: %2; border: %3; border-radius: %4px;"
                                 " padding: 0px %5px; }")
                      .arg(accentPillTint(p).fill.name(QColor::HexArgb), m_textColor(p).name(QColor::HexArgb),
                           m_bordered ? QStringLiteral("1px solid ") + p.accent.name() : QStringLiteral("none"))
                      .arg(radius)
                      .arg(m_radius > 0 ? 16 : 10));
  }

  PaletteColor m_textColor;
  bool m_bordered;
  int m_radius;
};

}  // namespace

ZelkTint accentPillTint(const ZelkPalette& palette) { return tintOf(palette, palette.accent, 0.15); }

// Fill and text belong to the same tint, so this is the text colour that matches the pill's own
// background.
QColor accentPillText(const ZelkPalette& palette) { return accentPillTint(palette).text; }

QWidget* accentPill(const QString& text, PaletteColor textColor, bool bordered, int radius) {
  return new AccentPill(text, std::move(textColor), bordered, radius);
}

QComboBox* previewDropdown(const QStringList& items, const QString& current,
                           std::function<void(const QString&)> onPicked) {
  auto* dropdown = new QComboBox;
  dropdown->addItems(items);
  // Set before the connection is made, so the initial choice is not reported. A text missing from
  // items leaves the first item selected.
  dropdown->setCurrentText(current);
  dropdown->setCursor(Qt::PointingHandCursor);
  QObject::connect(dropdown, &QComboBox::currentTextChanged, dropdown,
                   [onPicked = std::move(onPicked)](const QString& picked) {
                     // An empty pick is ignored.
                     if (!picked.isEmpty() && onPicked) onPicked(picked);
                   });
  return dropdown;
}

QWidget* labelledField(const QString& label, QWidget* field) {
  return plainColumn({new PreviewLabel(label, ZelkTextRole::labelMedium, secondaryTextRole), field}, 6);
}

QWidget* iconRowColumn(const QString& title, std::span<const TextPair> rows) {
  std::vector<QWidget*> children;
  if (!title.isEmpty()) children.push_back(heading(title));
  for (const auto& [iconName, label] : rows) children.push_back(iconTextRow(iconName, QString::fromUtf8(label)));
  return plainColumn(children, 4);
}

// Returns loose rows without a parent, for the caller to put in a column of its own, alone or
// among other widgets.
std::vector<QWidget*> labelValueRows(std::span<const TextPair> rows, const LabelValueStyle& style) {
  std::vector<QWidget*> children;
  for (const auto& [label, value] : rows) {
    children.push_back(labelValueRow(QString::fromUtf8(label), QString::fromUtf8(value), style));
  }
  return children;
}

QWidget* placeholderBox(const QString& text, int minimumHeight) {
  auto* box = new QFrame;
  box->setObjectName(QStringLiteral("preview-placeholder"));
  box->setAttribute(Qt::WA_StyledBackground);
  setSurfaceRole(box, QStringLiteral("surface"));
  if (minimumHeight > 0) box->setMinimumHeight(minimumHeight);
  auto* layout = new QVBoxLayout(box);
  auto* label = new PreviewLabel(text, ZelkTextRole::bodyLarge, secondaryTextRole);
  // The label fills the box's layout, so centring its text centres it in the box in both
  // directions.
  label->setAlignment(Qt::AlignCenter);
  layout->addWidget(label);
  return box;
}

ZelkCard* listRowCard(QWidget* leading, const QString& title, const QString& subtitle, QWidget* trailing,
                      std::function<void()> onTap) {
  auto* texts = new QWidget;
  auto* column = new QVBoxLayout(texts);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  column->addWidget(new PreviewLabel(title, ZelkTextRole::bodyLarge));
  if (!subtitle.isEmpty()) {
    auto* sub = new PreviewLabel(subtitle, ZelkTextRole::bodyMedium, secondaryTextRole);
    sub->setWordWrap(true);
    column->addWidget(sub);
  }
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(16);
  if (leading != nullptr) layout->addWidget(leading, 0, Qt::AlignVCenter);
  // The texts take the spare width, which pushes trailing to the right edge; a null leading or
  // trailing is left out along with its spacing.
  layout->addWidget(texts, 1);
  if (trailing != nullptr) layout->addWidget(trailing, 0, Qt::AlignVCenter);
  return new ZelkCard(row, QMargins(16, 12, 16, 12), std::move(onTap));
}

QWidget* switchCard(const QString& iconName, const QString& title, bool on, const QString& switchName) {
  auto* toggle = new PreviewSwitch(on);
  toggle->setObjectName(switchName);
  // The title is a separate label, so a screen reader needs the name on the switch itself.
  toggle->setAccessibleName(title);
  return listRowCard(previewIcon(iconName), title, {}, toggle);
}

QPushButton* previewButton(const QString& label, const QString& iconName, const QString& variant,
                           std::function<void()> onPressed) {
  auto* button = new QPushButton(label);
  button->setCursor(Qt::PointingHandCursor);
  setButtonVariant(button, variant);
  if (!iconName.isEmpty()) {
    // The icon colour goes by the variant: the foreground for an accent fill on "filled", the
    // accent text tone on "text", primary text on the others.
    PaletteColor color = primaryTextRole;
    if (variant == QLatin1String("filled")) {
      color = [](const ZelkPalette& palette) { return onAccentForeground(palette.accent); };
    } else if (variant == QLatin1String("text")) {
      color = [](const ZelkPalette& palette) { return accentText(palette); };
    }
    tintOnThemeChange(button, iconName, color);
  }
  if (onPressed) {
    QObject::connect(button, &QPushButton::clicked, button, [onPressed = std::move(onPressed)] { onPressed(); });
  } else {
    // A missing handler shows as a disabled button, unlike previewIconButton, which stays enabled
    // and ignores the click.
    button->setEnabled(false);
  }
  return button;
}

QToolButton* previewIconButton(const QString& iconName, const QString& tooltip, std::function<void()> onPressed) {
  auto* button = new QToolButton;
  button->setToolTip(tooltip);
  // An icon has no text to read out, so the tooltip doubles as the accessible name.
  button->setAccessibleName(tooltip);
  button->setAutoRaise(true);
  button->setIconSize(QSize(22, 22));
  button->setCursor(Qt::PointingHandCursor);
  tintOnThemeChange(button, iconName, primaryTextRole);
  QObject::connect(button, &QToolButton::clicked, button, [onPressed = std::move(onPressed)] {
    if (onPressed) onPressed();
  });
  return button;
}

}  // namespace zelk
