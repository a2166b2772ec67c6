#pragma once
// The small pieces the preview screens are made of: scrolling columns, rows
// of an icon and a label, label and value rows, placeholder boxes, cards
// holding one list row, headings and buttons.
#include "design_system/zelk_text_colours.h"
#include "design_system/zelk_text_theme.h"
#include "shared/widgets/preview/preview_label.h"

#include <QMargins>
#include <QString>

#include <functional>
#include <span>
#include <utility>
#include <vector>

class QComboBox;
class QPushButton;
class QScrollArea;
class QToolButton;
class QWidget;

namespace zelk {

class ZelkCard;

inline constexpr int kPreviewIconSize = 20;
// The ZelkIcons name a preview button draws, kept on the button.
inline constexpr char kIconNameProperty[] = "zelkIconName";

// A column of `children` with `spacing` between them inside `margins`,
// scrolling vertically when taller than its place.
QScrollArea* scrollingColumn(std::vector<QWidget*> children, int spacing = 12,
                             QMargins margins = QMargins(16, 16, 16, 16));
// The same column without the scrolling, for panels of a row.
QWidget* plainColumn(std::vector<QWidget*> children, int spacing = 12, QMargins margins = QMargins(0, 0, 0, 0));
// Widgets side by side, the nth taking stretch[n] (0: its own width).
QWidget* plainRow(std::vector<QWidget*> children, std::vector<int> stretch = {}, int spacing = 12,
                  Qt::Alignment align = {});

PreviewLabel* heading(const QString& text, ZelkTextRole role = ZelkTextRole::titleMedium);
PreviewLabel* bodyText(const QString& text, PaletteColor color = primaryTextRole);
QWidget* previewIcon(const QString& name, PaletteColor color = accentRole, int size = kPreviewIconSize);

// An icon and a one-line label cut with an ellipsis; not interactive.
QWidget* iconTextRow(const QString& iconName, const QString& text);

struct LabelValueStyle {
  // 0: the label takes what it needs and the value stands at the far end.
  int labelWidth = 0;
  PaletteColor labelColor = secondaryTextRole;
  ZelkTextRole valueRole = ZelkTextRole::bodyMedium;
  int valueWeight = 0;
};
QWidget* labelValueRow(const QString& label, const QString& value, const LabelValueStyle& style = {});

// An accent icon, the label in a column `labelWidth` wide in the secondary
// text colour, then the value.
QWidget* iconLabelValueRow(const QString& iconName, const QString& label, const QString& value, int labelWidth);

// A pill of `text` on the accent at 15 % opacity, fully rounded or with
// `radius`, with an accent border when `bordered`.
QWidget* accentPill(const QString& text, PaletteColor textColor, bool bordered, int radius = 0);
// The accent pill's fill, and the accent tone that reads on it: the text
// colour of a pill in the accent.
ZelkTint accentPillTint(const ZelkPalette& palette);
QColor accentPillText(const ZelkPalette& palette);

// A drop-down of `items` showing `current`; a pick of another entry calls
// `onPicked` with it.
QComboBox* previewDropdown(const QStringList& items, const QString& current,
                           std::function<void(const QString&)> onPicked);
// A field (drop-down, text field) under its label.
QWidget* labelledField(const QString& label, QWidget* field);

// Sample rows as the screens' tables give them.
using TextPair = std::pair<const char*, const char*>;
// A heading (none when empty) over rows of an icon and a label, each given
// as (icon, label).
QWidget* iconRowColumn(const QString& title, std::span<const TextPair> rows);
// A label and value row for each (label, value).
std::vector<QWidget*> labelValueRows(std::span<const TextPair> rows, const LabelValueStyle& style = {});

// A rounded, bordered surface box with `text` centred in the secondary
// text colour.
QWidget* placeholderBox(const QString& text, int minimumHeight = 0);

// A card holding one list row: leading widget, title with an optional
// subtitle below, trailing widget. Not interactive unless `onTap` is given.
ZelkCard* listRowCard(QWidget* leading, const QString& title, const QString& subtitle = {},
                      QWidget* trailing = nullptr, std::function<void()> onTap = {});

// A card of an icon, a title and a switch fixed in position `on`.
QWidget* switchCard(const QString& iconName, const QString& title, bool on, const QString& switchName);

// Buttons with an optional icon: "filled" (the accent), "text" or the
// neutral outlined look.
QPushButton* previewButton(const QString& label, const QString& iconName, const QString& variant,
                           std::function<void()> onPressed = {});
QToolButton* previewIconButton(const QString& iconName, const QString& tooltip, std::function<void()> onPressed);

}  // namespace zelk
