/*
 * Builds one checkable button per label and keeps the checked states exclusive by hand, with the
 * selected index as the record. A click updates the index and the buttons before it calls the
 * callback, so code there already reads the new selection. The colours come from a style sheet
 * rebuilt at each theme change.
 */
#include "shared/widgets/preview/preview_choice_chips.h"

#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"
#include "shared/widgets/wrap_layout.h"

#include <QPushButton>

namespace zelk {

PreviewChoiceChips::PreviewChoiceChips(const QStringList& labels, int selected, std::function<void(int)> onSelected,
                                       const QString& namePrefix, QWidget* parent)
    : QWidget(parent), m_selected(selected) {
  auto* wrap = new WrapLayout(8, 8, this);
  wrap->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < labels.size(); ++i) {
    auto* chip = new QPushButton(labels[i], this);
    chip->setObjectName(namePrefix + labels[i]);
    chip->setCheckable(true);
    // An index outside the list leaves each chip unchecked until the first click.
    chip->setChecked(i == selected);
    chip->setCursor(Qt::PointingHandCursor);
    connect(chip, &QPushButton::clicked, this, [this, i, onSelected] {
      // A chip is never deselected by a second tap.
      m_selected = i;
      // A checkable button has already toggled itself when clicked arrives, so the clicked chip is
      // set again along with the others.
      for (int j = 0; j < m_chips.size(); ++j) m_chips[j]->setChecked(j == i);
      if (onSelected) onSelected(i);
    });
    wrap->addWidget(chip);
    m_chips << chip;
  }
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, &PreviewChoiceChips::restyle);
  restyle();
}

void PreviewChoiceChips::restyle() {
  const ZelkPalette& p = ZelkThemeContext::palette();
  // Alpha has to stay in the name, as the checked fill is the accent at 0.18.
  const auto css = [](const QColor& color) { return color.name(QColor::HexArgb); };
  setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 1px solid %2; color: %3;"
                               " border-radius: 8px; padding: 6px 12px; min-height: 20px; }"
                               "QPushButton:checked { background-color: %4; border-color: %5; color: %6; }")
                    .arg(css(p.surfaceRaised), css(p.borderStrong), css(p.textSecondary),
                         css(withAlpha(p.accent, 0.18)), css(p.accent), css(p.textPrimary)));
}

}  // namespace zelk
