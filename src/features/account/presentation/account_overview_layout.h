#pragma once
// Private to the account overview poster's source files: bare layouts, the
// slots whose content each build replaces, and the framed box.
#include "features/account/presentation/account_poster_parts.h"
#include "features/poster/presentation/poster_panel.h"

#include <QBoxLayout>
#include <QColor>
#include <QLayout>
#include <QString>
#include <QWidget>

namespace zelk::account {

inline QVBoxLayout* overviewColumn(QWidget* owner = nullptr, int spacing = 0) {
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

inline QHBoxLayout* overviewRow(QWidget* owner = nullptr, int spacing = 0) {
  auto* layout = new QHBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

// A placed view whose content each build replaces. The old content leaves
// the tree at once (a search must not find it) but is deleted later: the
// build may run inside one of its own click handlers.
inline QWidget* overviewSlotView(const QString& key) {
  auto* slot = new QWidget;
  slot->setObjectName(key);
  overviewColumn(slot);
  return slot;
}

inline void fillOverviewSlot(QWidget* slot, QWidget* content) {
  QLayout* layout = slot->layout();
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* old = item->widget()) {
      old->hide();
      old->setParent(nullptr);
      old->deleteLater();
    }
    delete item;
  }
  layout->addWidget(content);
}

inline QWidget* overviewBodyOf(QLayout* layout) {
  auto* body = new QWidget;
  body->setLayout(layout);
  return body;
}

// A framed box: the thin border of the poster, optional inset fill.
inline PosterCell* overviewFramedBox(double radius, bool inset) {
  auto* box = new PosterCell(nullptr, radius);
  box->setFill(inset ? account_poster::kInset : QColor(Qt::transparent));
  return box;
}

}  // namespace zelk::account
