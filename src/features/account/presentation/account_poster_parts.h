#pragma once
// The pieces the account overview poster is made of: its own dark colours
// and text styles (kept in either theme), status marks, rows, the card frame
// of its service panels and the provider marks. All sizes are design units.
#include "features/connectors/domain/account_cloud_snapshot.h"
#include "features/poster/presentation/poster_style.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QSpacerItem;

namespace zelk::account {

enum class AccountRowStatus { connected, local, notConnected, unknown };

QString accountRowStatusWord(AccountRowStatus status);
// The status dot's colour; the word beside it takes accountRowStatusTextColor,
// which reads on the poster's cells and panels.
QColor accountRowStatusColor(AccountRowStatus status);
QColor accountRowStatusTextColor(AccountRowStatus status);
// A service the snapshot does not hold is not connected.
AccountRowStatus cloudStatusOf(const AccountCloudSnapshot& snapshot, const QString& serviceId);
// Connected only when the snapshot's connected provider ids hold `providerId` exactly.
AccountRowStatus providerStatusOf(const AccountCloudSnapshot& snapshot, const QString& providerId);

// Binary units up to TB, no decimals for bytes and one above: 1536 reads
// "1.5 KB". The other byte texts of the app round differently.
QString accountPosterBytes(std::int64_t bytes);
// The first characters, upper-cased, of the first two words; empty for a blank name.
QString accountPosterInitials(const QString& displayName);

namespace account_poster {
inline const QColor kPrimary{0xED, 0xE8, 0xFF};
inline const QColor kAccent{0xB0, 0x8C, 0xFF};
inline const QColor kSecondary{0x9C, 0x95, 0xBD};
inline const QColor kDisabled{0x5F, 0x5A, 0x7A};
inline const QColor kInset{0x12, 0x12, 0x2A};
inline const QColor kOutline{0x7A, 0x5C, 0xFF, 0x66};

// 10 units in the secondary colour.
poster::TextStyle secondaryStyle();
// 13.5 semi-bold, spacing 0.6, accent.
poster::TextStyle cardTitleStyle();
poster::TextStyle textStyle(double size, QColor color = kPrimary, int weight = 400);
}  // namespace account_poster

// A glyph of the account icons in one colour, sharp at any scale.
class PosterGlyph final : public QWidget {
  Q_OBJECT

 public:
  PosterGlyph(const QString& name, int size, QColor color, QWidget* parent = nullptr);
  const QString& name() const { return m_name; }
  QColor color() const { return m_color; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_name;
  QColor m_color;
};

// One text of the poster: cut with an ellipsis, wrapped to `maxLines`, or
// with `shrink` scaled down onto one line.
class PosterLine final : public QWidget {
  Q_OBJECT

 public:
  PosterLine(const QString& text, const poster::TextStyle& style, int maxLines = 1, bool shrink = false,
             Qt::Alignment alignment = Qt::AlignLeft, QWidget* parent = nullptr);
  const QString& text() const { return m_text; }
  void setText(const QString& text);
  QColor color() const { return m_style.color; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString m_text;
  poster::TextStyle m_style;
  int m_maxLines;
  bool m_shrink;
  Qt::Alignment m_alignment;
};

// A dot in the status colour and its word, scaled down to fit.
class PosterStatusMark final : public QWidget {
  Q_OBJECT

 public:
  explicit PosterStatusMark(AccountRowStatus status, QWidget* parent = nullptr);
  AccountRowStatus status() const { return m_status; }
  QString word() const { return accountRowStatusWord(m_status); }
  QSize sizeHint() const override;
  // The width that holds any status word: a column of marks lines up at it.
  static int widestWidth();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AccountRowStatus m_status;
};

// The outlined button at the foot of a card; disabled without an action.
class PosterActionButton final : public QAbstractButton {
  Q_OBJECT

 public:
  PosterActionButton(const QString& label, std::function<void()> action, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A strip that runs `tap` when clicked (or Space or Return with focus);
// without one it never reacts.
class PosterTapArea : public QWidget {
  Q_OBJECT

 public:
  explicit PosterTapArea(std::function<void()> tap, QWidget* parent = nullptr);
  bool reacts() const { return static_cast<bool>(m_tap); }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<void()> m_tap;
  bool m_pressed = false;
  bool m_hovered = false;
};

// The mark of a provider id in a box of `box`: the registry's entry
// resolved for a dark surface, its dark asset else its light one, or a
// cloud glyph when it ships none. One image named by the entry.
QWidget* posterProviderMark(const QString& providerId, QSize box, QWidget* parent = nullptr);
bool posterMarkShowsCloudGlyph(const QWidget* mark);

struct PosterRowFields {
  QString id;
  QString label;
  AccountRowStatus status = AccountRowStatus::unknown;
  std::optional<QString> detail;
  int height = 30;
  std::function<void()> tap;
};

// "account-poster-row-<id>": mark, label over detail, status; a chevron
// when it has a tap action.
class PosterRow final : public PosterTapArea {
  Q_OBJECT

 public:
  explicit PosterRow(const PosterRowFields& fields, QWidget* parent = nullptr);
  bool hasChevron() const { return m_chevron; }
  AccountRowStatus status() const { return m_status; }
  int markWidth() const;
  // Starts the label `width` after the row's start however wide its own
  // mark is, so that the rows of one list line their labels up.
  void setMarkColumn(int width);

 private:
  bool m_chevron;
  AccountRowStatus m_status;
  QWidget* m_mark;
  QSpacerItem* m_markGap;
};

// Lines up the labels of the rows inside `root` on the column of the
// widest mark among them.
void lineUpPosterRows(QWidget* root);

// 34 high: icon, title over subtitle, the value at the end.
QWidget* posterInfoRow(const QString& icon, const QString& title, const QString& subtitle, const QString& value,
                       QWidget* parent = nullptr);

// A 6-high track with rounded ends that nothing ever fills.
class PosterEmptyBar final : public QWidget {
  Q_OBJECT

 public:
  explicit PosterEmptyBar(QWidget* parent = nullptr);
  int value() const { return 0; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// 38 high: mark, label with its value over an empty bar, status in 74.
QWidget* posterUsageRow(const QString& id, const QString& label, AccountRowStatus status,
                        const QString& value = QStringLiteral("—"), QWidget* parent = nullptr);

struct PosterCardFields {
  QString id;
  QString icon;
  QString title;
  std::optional<QString> subtitle;
  QWidget* body = nullptr;
  std::optional<QString> actionLabel;
  std::function<void()> action;
};

// "account-poster-card-<id>": a poster panel with the icon and title, the
// subtitle, the body and the action button.
QWidget* accountPosterCard(const PosterCardFields& fields, QWidget* parent = nullptr);

}  // namespace zelk::account
