#pragma once
// The pictures of the comparison screen. A file is decoded once on a worker,
// at most kMaxSide pixels on its longer side; a web address, an empty
// location and a file that cannot be read are broken. Web addresses are
// never fetched (see image_location.h).
#include <QImage>
#include <QObject>
#include <QString>

namespace zelk {

class ComparisonImage final : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMaxSide = 4096;

  enum class State { loading, ready, broken };

  // Starts the decode at once.
  explicit ComparisonImage(QString location, QObject* parent = nullptr);

  const QString& location() const { return m_location; }
  State state() const { return m_state; }
  const QImage& image() const { return m_image; }

  // The work done on the worker.
  static QImage decode(const QString& file);

 Q_SIGNALS:
  void changed();

 private:
  void finish(QImage image);

  QString m_location;
  State m_state = State::loading;
  QImage m_image;
};

}  // namespace zelk
