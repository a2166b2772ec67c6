#include "app/router/not_built_yet_page.h"

#include "design_system/zelk_centred_column.h"
#include "design_system/zelk_icon_view.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zelk {

namespace {

constexpr int kMaxWidth = 480;

}  // namespace

NotBuiltYetPage::NotBuiltYetPage(const QString& location, QWidget* parent)
    : NotBuiltYetPage(location, QStringLiteral("Not built yet"), ZelkIcons::kConstruction, parent) {}

NotBuiltYetPage::NotBuiltYetPage(const QString& location, const QString& title, const QString& icon, QWidget* parent)
    : QWidget(parent), m_location(location) {
  setObjectName(QStringLiteral("not-built-yet-page"));
  setAttribute(Qt::WA_StyledBackground);
  setSurfaceRole(this, QStringLiteral("canvas"));

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* centred = new ZelkCentredColumn(kMaxWidth, 24, this);
  outer->addWidget(centred);
  QWidget* column = centred->content();
  QVBoxLayout* layout = centred->column();

  auto* iconView = new ZelkIconView(icon, 48, [](const ZelkPalette& p) { return p.textMuted; }, column);
  layout->addWidget(iconView, 0, Qt::AlignHCenter);
  layout->addSpacing(16);

  auto* heading = new QLabel(title, column);
  heading->setObjectName(QStringLiteral("not-built-yet-title"));
  heading->setAlignment(Qt::AlignCenter);
  setTextRole(heading, ZelkTextRole::headlineSmall);
  layout->addWidget(heading);
  layout->addSpacing(8);

  auto* route = new QLabel(location, column);
  route->setObjectName(QStringLiteral("not-built-yet-route"));
  route->setAlignment(Qt::AlignCenter);
  route->setWordWrap(true);
  route->setTextInteractionFlags(Qt::TextSelectableByMouse);
  setTextRole(route, ZelkTextRole::titleMedium);
  layout->addWidget(route);
  layout->addSpacing(8);

  auto* explanation = new QLabel(QStringLiteral("This screen is not part of this build yet."), column);
  explanation->setAlignment(Qt::AlignCenter);
  explanation->setWordWrap(true);
  setFieldHint(explanation);
  layout->addWidget(explanation);
}

}  // namespace zelk
