#include "features/story/presentation/scene_page.h"

#include "design_system/zelk_app_bar.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"
#include "features/story/presentation/scene_workspace_screen.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelk {

ScenePage::ScenePage(ProviderContainer& providers, const QString& sceneId, const QString& title,
                     Navigation navigation, QWidget* parent)
    : QWidget(parent), m_stack(new QStackedWidget(this)) {
  setObjectName(QStringLiteral("scene-page"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_stack);
  const QPointer<ScenePage> self(this);
  auto* screen = new SceneWorkspaceScreen(providers, sceneId, title,
                                          {navigation.openAssets, [self](const QString& pageTitle, QWidget* body) {
                                             if (self) {
                                               self->pushPage(pageTitle, body);
                                             } else {
                                               delete body;
                                             }
                                           }});
  m_stack->addWidget(framed(QStringLiteral("SCENE"), screen, navigation.back));
}

QWidget* ScenePage::framed(const QString& title, QWidget* body, std::function<void()> back) {
  auto* page = new QWidget;
  page->setObjectName(title.toLower() + QStringLiteral("-stack-page"));
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* bar = new ZelkAppBar(title, page);
  if (back) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QStringLiteral("app-bar-back"));
    button->setToolTip(QStringLiteral("Back"));
    button->setAccessibleName(QStringLiteral("Back"));
    button->setAutoRaise(true);
    button->setIconSize(QSize(20, 20));
    const auto paintIcon = [button] {
      button->setIcon(ZelkIcons::icon(ZelkIcons::kArrowBack, ZelkThemeContext::palette().textPrimary, 20));
    };
    paintIcon();
    connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, button, paintIcon);
    connect(button, &QToolButton::clicked, page, [back = std::move(back)] { back(); });
    if (auto* row = qobject_cast<QHBoxLayout*>(bar->layout())) row->insertWidget(0, button);
  }
  column->addWidget(bar);
  column->addWidget(body, 1);
  return page;
}

void ScenePage::pushPage(const QString& title, QWidget* body) {
  const QPointer<ScenePage> self(this);
  QWidget* page = framed(title, body, [self] {
    if (self) self->popPage();
  });
  m_stack->addWidget(page);
  m_stack->setCurrentWidget(page);
}

void ScenePage::popPage() {
  if (m_stack->count() <= 1) return;
  QWidget* top = m_stack->widget(m_stack->count() - 1);
  m_stack->removeWidget(top);
  m_stack->setCurrentIndex(m_stack->count() - 1);
  top->deleteLater();
}

int ScenePage::depth() const { return m_stack->count(); }

QWidget* ScenePage::topPage() const { return m_stack->currentWidget(); }

}  // namespace zelk
