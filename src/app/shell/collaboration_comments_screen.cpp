#include "app/shell/collaboration_comments_screen.h"

#include "features/collaboration/presentation/project_comments_panel.h"
#include "core/time/clock.h"
#include "design_system/zelk_app_bar.h"
#include "design_system/zelk_qt_style.h"

#include <QVBoxLayout>

namespace zelk {

CollaborationCommentsScreen::CollaborationCommentsScreen(std::vector<ProjectComment> comments, const Clock* clock,
                                                         QWidget* parent)
    : QWidget(parent),
      m_comments(std::move(comments)),
      m_clock(clock != nullptr ? *clock : SystemClock::instance()),
      m_panel(new ProjectCommentsPanel(m_comments, [this](const QString& text) { add(text); })) {
  setObjectName(QStringLiteral("collaboration-comments"));
  setAttribute(Qt::WA_StyledBackground);
  setSurfaceRole(this, QStringLiteral("canvas"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(new ZelkAppBar(QStringLiteral("Project Comments"), this));
  m_panel->setParent(this);
  layout->addWidget(m_panel, 1);
}

void CollaborationCommentsScreen::add(const QString& text) {
  m_comments.push_back({QStringLiteral("local-") + QString::number(m_comments.size()), QStringLiteral("me"), text,
                        m_clock.nowUtc()});
  m_panel->setComments(m_comments);
}

}  // namespace zelk
