#include "features/creator/presentation/mobile_navigation_screen.h"

#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"
#include "features/studio/presentation/module_screen_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace zelk {

namespace {

struct Destination {
  const char* icon;
  const char* label;
};

constexpr std::array<Destination, 5> kDestinations{{
    {"home", "Home"},
    {"folder_copy", "Projects"},
    {"add_circle", "Create"},
    {"auto_awesome", "AI"},
    {"person", "Profile"},
}};

}  // namespace

MobileNavigationScreen::MobileNavigationScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("MobileNavigationScreen"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  m_body = styledLabel(QString::fromUtf8(kDestinations[0].label), ZelkTextRole::titleLarge);
  m_body->setObjectName(QStringLiteral("mobile-navigation-body"));
  m_body->setAlignment(Qt::AlignCenter);
  column->addWidget(m_body, 1);
  auto* bar = new QWidget;
  bar->setObjectName(QStringLiteral("mobile-navigation-bar"));
  setPaletteBackground(bar, [](const ZelkPalette& palette) { return palette.surface; });
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(8, 6, 8, 6);
  for (int index = 0; index < int(kDestinations.size()); ++index) {
    auto* destination = new QToolButton(bar);
    destination->setObjectName(QStringLiteral("mobile-destination-") +
                               QString::fromUtf8(kDestinations[std::size_t(index)].label));
    destination->setText(QString::fromUtf8(kDestinations[std::size_t(index)].label));
    destination->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    destination->setAutoRaise(true);
    destination->setCheckable(true);
    destination->setIconSize(QSize(24, 24));
    destination->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(destination, &QToolButton::clicked, this, [this, index] { select(index); });
    row->addWidget(destination, 1);
    m_destinations.push_back(destination);
  }
  column->addWidget(bar);
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this,
          &MobileNavigationScreen::paintDestinations);
  paintDestinations();
}

void MobileNavigationScreen::select(int index) {
  m_selected = index;
  m_body->setText(QString::fromUtf8(kDestinations[std::size_t(index)].label));
  paintDestinations();
}

void MobileNavigationScreen::paintDestinations() {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  for (int index = 0; index < int(m_destinations.size()); ++index) {
    const bool selected = index == m_selected;
    const QString name = QStringLiteral("creator_") + QString::fromUtf8(kDestinations[std::size_t(index)].icon) +
                         (selected ? QString() : QStringLiteral("_outlined"));
    m_destinations[std::size_t(index)]->setChecked(selected);
    m_destinations[std::size_t(index)]->setIcon(
        ZelkIcons::icon(name, selected ? palette.accent : palette.textSecondary, 24));
  }
}

}  // namespace zelk
