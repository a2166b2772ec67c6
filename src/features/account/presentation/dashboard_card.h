#pragma once
// The card frame every account-centre card uses, and the small parts the
// summary cards are built from.
#include "features/account/presentation/account_center_text.h"
#include "features/connectors/domain/account_cloud_snapshot.h"

#include <QAbstractButton>
#include <QFrame>

#include <functional>
#include <optional>

namespace zelk::account {

class DashboardCard final : public QWidget {
  Q_OBJECT

 public:
  struct Fields {
    QString title;
    QString subtitle;
    QWidget* child = nullptr;
    std::optional<QString> icon = std::nullopt;
    std::function<void()> tap = nullptr;
    // Set when the card is given a fixed height, so taller content scrolls.
    bool scroll = false;
  };

  explicit DashboardCard(Fields fields, QWidget* parent = nullptr);

  const QString& title() const { return m_title; }
  bool isTappable() const { return static_cast<bool>(m_tap); }
  void tap();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QString m_title;
  std::function<void()> m_tap;
  bool m_hovered = false;
  bool m_pressed = false;
};

// A pill naming a connection state in its colour.
class ConnectionBadge final : public QLabel {
  Q_OBJECT

 public:
  explicit ConnectionBadge(AccountCloudConnectionState state, QWidget* parent = nullptr);
  static QString textFor(AccountCloudConnectionState state);
  static PaletteRole colorFor(AccountCloudConnectionState state);
  AccountCloudConnectionState state() const { return m_state; }

 private:
  void applyColor();
  AccountCloudConnectionState m_state;
};

class MetricTile final : public QFrame {
  Q_OBJECT

 public:
  MetricTile(const QString& label, const QString& value, QWidget* parent = nullptr);
  QString label() const;
  QString value() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A row that runs its action when tapped; without one it is disabled and
// shows a blocked glyph.
class ActionRow final : public QAbstractButton {
  Q_OBJECT

 public:
  ActionRow(const QString& title, const QString& subtitle, std::function<void()> action, QWidget* parent = nullptr);
  bool hasAction() const { return static_cast<bool>(m_action); }
  QString leadingIcon() const;
  bool hasChevron() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<void()> m_action;
};

}  // namespace zelk::account
