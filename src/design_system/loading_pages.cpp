#include "design_system/loading_pages.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace zelk {

namespace {

QWidget* barOver(QWidget* bar, QWidget* centre) {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(bar);
  column->addStretch(1);
  column->addWidget(centre, 0, Qt::AlignCenter);
  column->addStretch(1);
  return page;
}

}  // namespace

LoadingPages::LoadingPages(const QString& key, const std::function<QWidget*()>& makeBar, QWidget* content,
                           QWidget* parent)
    : QStackedWidget(parent), m_failureText(new QLabel), m_content(content) {
  auto* progress = new QProgressBar;
  progress->setObjectName(key + QStringLiteral("-loading"));
  progress->setRange(0, 0);
  progress->setTextVisible(false);
  progress->setFixedWidth(160);
  m_loading = barOver(makeBar(), progress);
  m_failureText->setObjectName(key + QStringLiteral("-error"));
  m_failureText->setWordWrap(true);
  m_failureText->setAlignment(Qt::AlignCenter);
  m_failure = barOver(makeBar(), m_failureText);
  addWidget(m_loading);
  addWidget(m_failure);
  addWidget(m_content);
}

void LoadingPages::showLoading() { setCurrentWidget(m_loading); }

void LoadingPages::showFailure(const QString& text) {
  m_failureText->setText(text);
  setCurrentWidget(m_failure);
}

void LoadingPages::showContent() { setCurrentWidget(m_content); }

}  // namespace zelk
