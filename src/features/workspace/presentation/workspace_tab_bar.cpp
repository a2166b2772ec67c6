#include "features/workspace/presentation/workspace_tab_bar.h"

#include "features/workspace/domain/workspace_type_label.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QTabBar>

namespace zelk {

WorkspaceTabBar::WorkspaceTabBar(TabAction activate, TabAction close, TabAction closeOthers, QWidget* parent)
    : QWidget(parent),
      m_activate(std::move(activate)),
      m_close(std::move(close)),
      m_closeOthers(std::move(closeOthers)),
      m_bar(new QTabBar(this)) {
  setObjectName(QStringLiteral("workspace-tab-bar"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_bar->setObjectName(QStringLiteral("workspace-tabs"));
  m_bar->setTabsClosable(true);
  m_bar->setExpanding(false);
  m_bar->setDocumentMode(true);
  m_bar->setElideMode(Qt::ElideRight);
  m_bar->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(m_bar);
  layout->addStretch(1);

  connect(m_bar, &QTabBar::currentChanged, this, [this](int index) {
    if (!m_updating && index >= 0 && m_activate) m_activate(tabIdAt(index));
  });
  connect(m_bar, &QTabBar::tabCloseRequested, this, [this](int index) {
    if (m_close) m_close(tabIdAt(index));
  });
  connect(m_bar, &QTabBar::customContextMenuRequested, this, [this](const QPoint& at) {
    const int index = m_bar->tabAt(at);
    if (index < 0) return;
    const QString id = tabIdAt(index);
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("Close"), this, [this, id] {
      if (m_close) m_close(id);
    });
    menu->addAction(QStringLiteral("Close others"), this, [this, id] {
      if (m_closeOthers) m_closeOthers(id);
    });
    menu->popup(m_bar->mapToGlobal(at));
  });
}

void WorkspaceTabBar::setTabs(const WorkspaceTabsState& state) {
  m_updating = true;
  while (m_bar->count() > 0) m_bar->removeTab(m_bar->count() - 1);
  for (const WorkspaceTab& tab : state.tabs) {
    const int index = m_bar->addTab(tab.title);
    m_bar->setTabData(index, tab.id);
    m_bar->setTabToolTip(index, workspaceTypeLabel(tab.kind) + QStringLiteral(" · ") + tab.title);
    if (state.activeTabId == tab.id) m_bar->setCurrentIndex(index);
  }
  m_updating = false;
}

QString WorkspaceTabBar::tabIdAt(int index) const { return m_bar->tabData(index).toString(); }

}  // namespace zelk
