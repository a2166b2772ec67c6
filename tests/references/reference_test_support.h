#pragma once
// Shared by the reference tests: sample pictures, reference lists and the
// text of the notice a window shows.
#include "database/project/models/reference_model.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_notice.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <vector>

namespace zelk::testing {

inline QString writePicture(const QString& path, QColor colour, QSize size = QSize(64, 48)) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  image.save(path, "PNG");
  return path;
}

inline ReferenceModel sampleReference(const QString& id, const QString& name, ReferenceType type,
                                      const QString& filePath = {}, std::int64_t priority = 0, bool primary = false,
                                      const QString& description = {}) {
  ReferenceModel model;
  model.id = id;
  model.projectId = QStringLiteral("p1");
  model.ownerAssetId = QStringLiteral("hero");
  model.type = type;
  model.name = name;
  model.filePath = filePath;
  model.description = description;
  model.priority = priority;
  model.primary = primary;
  return model;
}

// The text of the notice shown over `window`, or "" when none is.
inline QString noticeText(QWidget* window) {
  NoticeHost* host = NoticeHost::of(window);
  if (!host || !host->current()) return {};
  const QList<QLabel*> labels = host->current()->findChildren<QLabel*>();
  return labels.isEmpty() ? QString() : labels.front()->text();
}

}  // namespace zelk::testing
