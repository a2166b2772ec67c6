/*
 * Builds a stack of three pages and switches between them. The busy and failure pages come from
 * one helper that puts a bar on top and centres a widget in the space below; the content page is
 * the caller's widget, added as it is.
 */
#include "design_system/loading_pages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace zelk {

namespace {

// A wrapping text takes the page's width, so that it gets the height its
// lines need; aligned, the layout would give it its one-line size and cut it.
QWidget* barOver(QWidget* bar, QWidget* centre, bool wraps = false) {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(bar);
  // This stretch and the equal one after the centre share the spare height, which centres the
  // widget below the bar.
  column->addStretch(1);
  if (wraps) {
    auto* margins = new QHBoxLayout;
    margins->setContentsMargins(24, 0, 24, 0);
    margins->addWidget(centre);
    column->addLayout(margins);
  } else {
    column->addWidget(centre, 0, Qt::AlignCenter);
  }
  column->addStretch(1);
  return page;
}

}  // namespace

QProgressBar* busyProgressBar(const QString& name) {
  auto* progress = new QProgressBar;
  progress->setObjectName(name);
  // An empty range makes Qt show a moving busy indicator instead of a percentage.
  progress->setRange(0, 0);
  progress->setTextVisible(false);
  progress->setFixedWidth(160);
  return progress;
}

LoadingPages::LoadingPages(const QString& key, const std::function<QWidget*()>& makeBar, QWidget* content,
                           QWidget* parent)
    : QStackedWidget(parent), m_failureText(new QLabel), m_content(content) {
  // makeBar runs once per page, as a widget can sit in only one parent.
  m_loading = barOver(makeBar(), busyProgressBar(key + QStringLiteral("-loading")));
  m_failureText->setObjectName(key + QStringLiteral("-error"));
  m_failureText->setWordWrap(true);
  m_failureText->setAlignment(Qt::AlignCenter);
  m_failure = barOver(makeBar(), m_failureText, true);
  // A stacked widget shows the first page added to it, so the screen starts out loading.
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
