#include "app/shell/project_comments_panel.h"

#include "design_system/zelk_qt_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zelk {

ProjectCommentsPanel::ProjectCommentsPanel(std::vector<ProjectComment> comments,
                                           std::function<void(const QString&)> onAdd, QWidget* parent)
    : QWidget(parent), m_comments(std::move(comments)), m_onAdd(std::move(onAdd)), m_list(new QVBoxLayout) {
  setObjectName(QStringLiteral("project-comments-panel"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(12);
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  auto* listArea = new QWidget;
  auto* column = new QVBoxLayout(listArea);
  column->setContentsMargins(0, 0, 0, 0);
  m_list->setSpacing(12);
  column->addLayout(m_list);
  column->addStretch(1);
  scroll->setWidget(listArea);
  layout->addWidget(scroll, 1);

  auto* row = new QHBoxLayout;
  m_input = new QLineEdit(this);
  m_input->setObjectName(QStringLiteral("project-comments-input"));
  m_input->setPlaceholderText(QStringLiteral("Add a comment…"));
  connect(m_input, &QLineEdit::returnPressed, this, &ProjectCommentsPanel::send);
  row->addWidget(m_input, 1);
  auto* sendButton = new QPushButton(QStringLiteral("Send"), this);
  sendButton->setObjectName(QStringLiteral("project-comments-send"));
  setButtonVariant(sendButton, QStringLiteral("filled"));
  connect(sendButton, &QPushButton::clicked, this, &ProjectCommentsPanel::send);
  row->addWidget(sendButton);
  layout->addLayout(row);
  showComments();
}

void ProjectCommentsPanel::setComments(std::vector<ProjectComment> comments) {
  m_comments = std::move(comments);
  showComments();
}

void ProjectCommentsPanel::send() {
  const QString text = m_input->text().trimmed();
  if (text.isEmpty()) return;
  m_input->clear();
  if (m_onAdd) m_onAdd(text);
}

void ProjectCommentsPanel::showComments() {
  while (QLayoutItem* item = m_list->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  if (m_comments.empty()) {
    auto* empty = new QLabel(QStringLiteral("No comments yet"));
    empty->setObjectName(QStringLiteral("project-comments-empty"));
    setFieldHint(empty);
    m_list->addWidget(empty);
    return;
  }
  for (const ProjectComment& comment : m_comments) {
    auto* entry = new QWidget;
    entry->setObjectName(QStringLiteral("project-comment-") + comment.id);
    auto* texts = new QVBoxLayout(entry);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    auto* text = new QLabel(comment.text, entry);
    text->setWordWrap(true);
    setTextRole(text, ZelkTextRole::bodyMedium);
    auto* byline = new QLabel(comment.author + QStringLiteral(" · ") + comment.createdAt.toLocal().toString(), entry);
    setTextRole(byline, ZelkTextRole::bodySmall);
    texts->addWidget(text);
    texts->addWidget(byline);
    m_list->addWidget(entry);
  }
}

}  // namespace zelk
