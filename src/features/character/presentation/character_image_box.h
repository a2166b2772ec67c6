#pragma once
// One character image in a box, decoded on a worker at the size shown
// through the shared cover image cache.
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace zelk {

// One image drawn fitted whole or cropped to cover its box, decoded for the
// box it has. `failed()` once the file could not be decoded.
class CharacterImageBox final : public QWidget {
  Q_OBJECT
 public:
  enum class Mode { fit, cover };
  CharacterImageBox(QString file, Mode mode, QWidget* parent = nullptr);

  bool showsImage() const { return !m_image.isNull(); }
  bool failed() const { return m_failed; }

 Q_SIGNALS:
  void decoded(bool ok);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  static QCoro::Task<void> fetch(QPointer<CharacterImageBox> self, QString file, QSize box);
  void request();

  QString m_file;
  Mode m_mode;
  QImage m_image;
  QSize m_requested;
  bool m_failed = false;
};

}  // namespace zelk
