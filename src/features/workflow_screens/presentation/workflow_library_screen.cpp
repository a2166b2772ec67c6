/*
 * Lists the registry's template keys, each with a run button, or a centred text if there are none.
 * The keys are read once, at construction. A click passes the row's key to instantiate(), which
 * splits it into template id and version and calls the screen's own registry.
 */
#include "features/workflow_screens/presentation/workflow_library_screen.h"

#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"
#include "features/studio/presentation/module_screen_kit.h"

#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelk {

WorkflowLibraryScreen::WorkflowLibraryScreen(WorkflowTemplateRegistry registry, QWidget* parent)
    : QWidget(parent), m_registry(std::move(registry)) {
  setObjectName(QStringLiteral("WorkflowLibraryScreen"));
  // Read from m_registry because the parameter has already been moved from.
  const QStringList keys = m_registry.templateIds();
  QWidget* body = nullptr;
  if (keys.isEmpty()) {
    body = centredText(QStringLiteral("No templates registered"));
  } else {
    QVBoxLayout* column = nullptr;
    body = scrollingColumn(&column, 8, 0);
    const ZelkPalette& palette = ZelkThemeContext::palette();
    for (const QString& key : keys) {
      auto* run = new QToolButton;
      run->setObjectName(QStringLiteral("run-") + key);
      run->setAutoRaise(true);
      run->setIconSize(QSize(24, 24));
      run->setIcon(ZelkIcons::icon(QStringLiteral("workflow_play_arrow"), palette.textPrimary));
      run->setToolTip(QStringLiteral("Instantiate & run"));
      // The key is captured by value, since the list and the loop variable are gone by the time of
      // a click.
      connect(run, &QToolButton::clicked, this, [this, key] { instantiate(key); });
      QWidget* row = listRow(QStringLiteral("workflow_account_tree"),
                             [](const ZelkPalette& p) { return p.textSecondary; }, key, {}, run);
      row->setObjectName(QStringLiteral("tpl-") + key);
      column->addWidget(row);
    }
  }
  modulePage(QStringLiteral("Workflow Library"), body, nullptr, this);
}

void WorkflowLibraryScreen::instantiate(const QString& key) const {
  // Splitting at the last '@' lets an id contain one: "export@2" gives "export" and 2, "a@b@3"
  // gives "a@b" and 3.
  const qsizetype at = key.lastIndexOf(QLatin1Char('@'));
  // The registry listed the key, so it holds the template.
  (void)m_registry.instantiate(key.left(at), key.mid(at + 1).toInt());
}

}  // namespace zelk
