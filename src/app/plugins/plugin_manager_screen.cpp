/*
 * Builds one column of rows in the constructor from the descriptors passed in, and keeps pointers
 * to the widgets whose colours it sets itself: icons, status labels and dividers. themeChanged()
 * recolours those, once at the end of construction and again on each theme signal, while
 * paintEvent() reads the palette afresh for the background. The rows are not rebuilt afterwards,
 * so showing a different set of plugins takes a new screen.
 */
#include "app/plugins/plugin_manager_screen.h"

#include "core/plugin/demo_plugin.h"
#include "design_system/zelk_app_bar.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme.h"
#include "design_system/zelk_theme_context.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zelk {

namespace {

constexpr int kIconSize = 24;

// The status as a user reads it: the value's name.
QString statusText(PluginStatus status) {
  // Keeps what follows the first dot, so "A.b" becomes "b". Without a dot indexOf gives -1, and
  // mid(0) returns the whole text.
  const QString text = toString(status);
  return text.mid(text.indexOf(QLatin1Char('.')) + 1);
}

QLabel* textLabel(const QString& text, const QString& name, ZelkTextRole role) {
  auto* label = new QLabel(text);
  label->setObjectName(name);
  // Names, versions and authors come from manifests; the default format would render text that
  // looks like markup as rich text.
  label->setTextFormat(Qt::PlainText);
  setTextRole(label, role);
  return label;
}

}  // namespace

std::vector<PluginDescriptor> PluginManagerScreen::installedPlugins() {
  return {PluginDescriptor{DemoPlugin().manifest(), PluginStatus::installed}};
}

PluginManagerScreen::PluginManagerScreen(std::vector<PluginDescriptor> plugins, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PluginManagerScreen"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(new ZelkAppBar(QStringLiteral("Plugin Manager")));

  if (plugins.empty()) {
    auto* empty = textLabel(QStringLiteral("Belum ada plugin terpasang."), QStringLiteral("plugin-manager-empty"),
                            ZelkTextRole::bodyMedium);
    empty->setAlignment(Qt::AlignCenter);
    // The stretch gives the label all the height under the bar, so the text is centred on the page
    // and not just in its own line.
    layout->addWidget(empty, 1);
  } else {
    auto* body = new QWidget;
    auto* list = new QVBoxLayout(body);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    for (std::size_t index = 0; index < plugins.size(); ++index) {
      const PluginManifest& manifest = plugins[index].manifest;
      // A divider goes before each row except the first, so three plugins get two dividers.
      if (index > 0) {
        auto* divider = new QWidget;
        divider->setObjectName(QStringLiteral("plugin-divider"));
        divider->setFixedHeight(1);
        // A plain QWidget does not fill itself with its Window colour unless this is set, and
        // themeChanged() colours the divider through that role.
        divider->setAutoFillBackground(true);
        m_dividers.push_back(divider);
        list->addWidget(divider);
      }
      auto* row = new QWidget;
      row->setObjectName(QStringLiteral("plugin-") + manifest.id());
      auto* line = new QHBoxLayout(row);
      line->setContentsMargins(16, 8, 16, 8);
      line->setSpacing(16);
      auto* icon = new QLabel;
      icon->setObjectName(QStringLiteral("plugin-icon"));
      icon->setFixedSize(kIconSize, kIconSize);
      m_icons.push_back(icon);
      line->addWidget(icon);
      auto* texts = new QVBoxLayout;
      texts->setSpacing(2);
      texts->addWidget(textLabel(manifest.name(), QStringLiteral("plugin-name"), ZelkTextRole::bodyLarge));
      texts->addWidget(textLabel(QStringLiteral("v") + manifest.version() + QStringLiteral(" · ") + manifest.author(),
                                 QStringLiteral("plugin-subtitle"), ZelkTextRole::bodyMedium));
      line->addLayout(texts, 1);
      // Grey in both themes, which the text styles of the dark theme are not.
      auto* status = new QLabel(statusText(plugins[index].status));
      status->setObjectName(QStringLiteral("plugin-status"));
      status->setFont(ZelkTheme::uiFont(12));
      m_statuses.push_back(status);
      line->addWidget(status);
      row->setMinimumHeight(56);
      list->addWidget(row);
    }
    // Takes up the spare height, so that a short list stays at the top with its rows unstretched.
    list->addStretch();

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);
  }

  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, &PluginManagerScreen::themeChanged);
  // Has to run after the rows are built: it reaches just the widgets already in the three lists,
  // and the icons have no pixmap until then.
  themeChanged();
}

void PluginManagerScreen::themeChanged() {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  for (QLabel* icon : m_icons) {
    // The colour is part of the pixmap, so a theme change needs a new pixmap where the labels need
    // only a new palette.
    icon->setPixmap(ZelkIcons::pixmap(QStringLiteral("extension"), kIconSize, palette.textSecondary,
                                      devicePixelRatioF()));
  }
  for (QLabel* status : m_statuses) {
    QPalette colors = status->palette();
    colors.setColor(QPalette::WindowText, palette.textMuted);
    status->setPalette(colors);
  }
  for (QWidget* divider : m_dividers) {
    QPalette colors = divider->palette();
    colors.setColor(QPalette::Window, palette.divider);
    divider->setPalette(colors);
  }
  update();
}

void PluginManagerScreen::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), ZelkThemeContext::palette().background);
}

}  // namespace zelk
