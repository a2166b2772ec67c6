/*
 * Builds a fixed page inside the shared information frame, from top to bottom: an icon in the
 * accent colour, the app name, the version lines and four card rows. The constructor does all the
 * work, and the order of its calls is the order on screen.
 */
#include "features/settings/presentation/about_screen.h"

#include "design_system/zelk_icon_view.h"
#include "design_system/zelk_palette.h"
#include "features/settings/presentation/info_screen_parts.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zelk {

AboutScreen::AboutScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("AboutScreen"));
  QVBoxLayout* column = buildInfoFrame(this, QStringLiteral("About"));
  column->addSpacing(8);
  // The colour is given as a function of the palette, not as a fixed value, so it follows
  // whichever palette the icon passes in.
  auto* sparkle = new ZelkIconView(QStringLiteral("auto_awesome"), 48, [](const ZelkPalette& p) { return p.accent; });
  column->addWidget(sparkle, 0, Qt::AlignHCenter);
  column->addSpacing(4);
  auto* name = infoText(QStringLiteral("ZELK TALVENOR"), ZelkTextRole::headlineMedium, QStringLiteral("about-name"));
  name->setAlignment(Qt::AlignHCenter);
  column->addWidget(name);
  // These are literals, and the settings hub holds its own copy of the version, so a new version
  // must be entered in both.
  for (const char* line : {"Version 1.2.0-rc.3", "Build e1bf830", "Channel rc"}) {
    QLabel* label = infoText(QString::fromUtf8(line), ZelkTextRole::bodySmall);
    label->setAlignment(Qt::AlignHCenter);
    column->addWidget(label);
  }
  column->addSpacing(16);
  column->addWidget(infoCardRow(QStringLiteral("gavel_outlined"), QStringLiteral("Licenses"),
                                QStringLiteral("about-licenses")));
  column->addWidget(infoCardRow(QStringLiteral("privacy_tip_outlined"), QStringLiteral("Privacy"),
                                QStringLiteral("about-privacy")));
  column->addWidget(infoCardRow(QStringLiteral("code_outlined"), QStringLiteral("Open Source Notices"),
                                QStringLiteral("about-notices")));
  column->addWidget(infoCardRow(QStringLiteral("update_outlined"), QStringLiteral("Check for Updates"),
                                QStringLiteral("about-updates")));
  // Takes up spare height, so the rows stay together at the top of a tall window.
  column->addStretch();
}

}  // namespace zelk
