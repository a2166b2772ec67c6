/*
 * Shows comments in a scrolling list, or a placeholder when there are none, above an input field
 * with a send button. send() passes the trimmed text to the owner's callback and adds nothing to
 * the list itself. The owner makes a new comment visible by calling setComments(), which replaces
 * the held copy and rebuilds the rows through showComments().
 */
#include "features/collaboration/presentation/project_comments_panel.h"

#include "design_system/zelk_icon_view.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"
#include "features/studio/presentation/module_screen_kit.h"
#include "shared/widgets/retire_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

constexpr int kAvatarSize = 32;

// A round avatar with a person glyph.
class CommentAvatar final : public QWidget {
 public:
  explicit CommentAvatar(QWidget* parent) : QWidget(parent) { setFixedSize(kAvatarSize, kAvatarSize); }

 protected:
  // The palette is read on each paint, so a repaint after a theme change uses the new colours.
  void paintEvent(QPaintEvent*) override {
    const ZelkPalette& palette = ZelkThemeContext::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.surfaceHigh);
    painter.drawEllipse(rect());
    const qreal ratio = paintPixelRatio(painter);
    const int glyph = 20;
    // The pixmap is requested for the painter's pixel ratio but drawn into a logical 20 by 20
    // square. In the 32 pixel avatar it starts at (32 - 20) / 2 = 6 on both axes.
    QPixmap person = ZelkIcons::pixmap(QStringLiteral("comments_person"), glyph, palette.textSecondary, ratio);
    painter.drawPixmap(QRect((width() - glyph) / 2, (height() - glyph) / 2, glyph, glyph), person);
  }
};

}  // namespace

ProjectCommentsPanel::ProjectCommentsPanel(std::vector<ProjectComment> comments,
                                           std::function<void(const QString&)> onSubmit, QWidget* parent)
    : QWidget(parent), m_comments(std::move(comments)), m_onSubmit(std::move(onSubmit)) {
  setObjectName(QStringLiteral("project-comments-panel"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 8, 16, 16);
  layout->setSpacing(8);

  auto* area = new QWidget(this);
  m_area = new QStackedLayout(area);
  m_empty = centredText(QStringLiteral("No comments yet"));
  // The dereference relies on centredText() returning a widget that has a QLabel child.
  m_empty->findChild<QLabel*>()->setObjectName(QStringLiteral("project-comments-empty"));
  // The order of the two addWidget calls matters: the placeholder becomes index 0 and the list
  // index 1, the numbers showComments() switches between.
  m_area->addWidget(m_empty);
  // m_list is set through this pointer argument, so this must come before the first
  // showComments().
  QScrollArea* scroll = scrollingColumn(&m_list, 0, 0);
  scroll->setObjectName(QStringLiteral("project-comments-list"));
  m_area->addWidget(scroll);
  layout->addWidget(area, 1);

  auto* row = new QHBoxLayout;
  row->setSpacing(4);
  m_input = new QLineEdit(this);
  m_input->setObjectName(QStringLiteral("project-comments-input"));
  m_input->setPlaceholderText(QStringLiteral("Add a comment…"));
  row->addWidget(m_input, 1);
  m_send = new QToolButton(this);
  m_send->setObjectName(QStringLiteral("project-comments-send"));
  m_send->setAutoRaise(true);
  m_send->setToolTip(QStringLiteral("Send"));
  m_send->setAccessibleName(QStringLiteral("Send"));
  m_send->setIconSize(QSize(20, 20));
  const auto paintIcon = [this] {
    m_send->setIcon(ZelkIcons::icon(QStringLiteral("comments_send"), ZelkThemeContext::palette().accentBright, 20));
  };
  paintIcon();
  // Using m_send as the context ends the connection when the button is destroyed, so the lambda
  // does not run on a dead button.
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, m_send, paintIcon);
  connect(m_send, &QToolButton::clicked, this, &ProjectCommentsPanel::send);
  row->addWidget(m_send);
  layout->addLayout(row);
  // Runs last because it needs both m_area and m_list to be set up.
  showComments();
}

void ProjectCommentsPanel::setComments(std::vector<ProjectComment> comments) {
  m_comments = std::move(comments);
  showComments();
}

void ProjectCommentsPanel::send() {
  const QString text = m_input->text().trimmed();
  // Input of spaces alone trims to empty, so nothing is reported and the field keeps its text.
  if (text.isEmpty()) return;
  // The owner hears of the comment before the field empties.
  if (m_onSubmit) m_onSubmit(text);
  m_input->clear();
}

QString ProjectCommentsPanel::byline(const ProjectComment& comment) {
  return comment.author + QStringLiteral(" · ") + comment.createdAt.toLocal().toString();
}

// Rebuilds the whole list from m_comments instead of updating single rows. An empty vector leaves
// the list without rows and brings up the placeholder.
void ProjectCommentsPanel::showComments() {
  while (QLayoutItem* item = m_list->takeAt(0)) {
    // takeAt() hands over the layout item but does not delete the widget it manages, so widget and
    // item are disposed of separately.
    retireWidget(item->widget());
    delete item;
  }
  m_area->setCurrentIndex(m_comments.empty() ? 0 : 1);
  for (const ProjectComment& comment : m_comments) {
    auto* entry = new QWidget;
    // The comment's id ends the object name, so ids should be unique for a row to be found by
    // name.
    entry->setObjectName(QStringLiteral("project-comment-") + comment.id);
    auto* line = new QHBoxLayout(entry);
    line->setContentsMargins(4, 6, 4, 6);
    line->setSpacing(12);
    line->addWidget(new CommentAvatar(entry), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    QLabel* body = styledLabel(comment.body, ZelkTextRole::bodyMedium, entry);
    body->setObjectName(QStringLiteral("project-comment-body"));
    body->setWordWrap(true);
    texts->addWidget(body);
    // The local variable hides the static function of the same name, hence the class qualifier.
    QLabel* byline = paletteLabel(ProjectCommentsPanel::byline(comment), ZelkTextRole::bodySmall,
                                  [](const ZelkPalette& palette) { return palette.textSecondary; }, entry);
    byline->setObjectName(QStringLiteral("project-comment-byline"));
    texts->addWidget(byline);
    line->addLayout(texts, 1);
    m_list->addWidget(entry);
  }
}

}  // namespace zelk
