#pragma once
// Small views the production asset workspaces share: a titled list card,
// a centred message with an optional action, a label/value row and a
// centred line of text.
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace zelk {

class ThemedLabel;

// One row of a list card. An item whose title and value are both empty is
// a placeholder and is left out.
struct ProductionListItem {
  ProductionListItem(QString title = {}, QString subtitle = {}, QString value = {}, QString leadingIcon = {})
      : title(std::move(title)),
        subtitle(std::move(subtitle)),
        value(std::move(value)),
        leadingIcon(std::move(leadingIcon)) {}

  QString title;
  QString subtitle;  // below the title when not empty
  QString value;     // at the row's end when not empty
  QString leadingIcon;
};

// A card "production-card-<objectSuffix>": the icon (20) and the title on
// one line, then the items, or the empty text in the muted colour.
QWidget* productionListCard(const QString& title, const QString& icon, const QString& emptyText,
                            const std::vector<ProductionListItem>& items, const QString& objectSuffix);

// Centred with a 24-pixel margin: the icon (42, muted), the title, the
// message (at most 480 wide) and, with both a label and an action, an
// outlined button.
class ProductionMessageState final : public QWidget {
  Q_OBJECT

 public:
  ProductionMessageState(const QString& icon, const QString& title, const QString& message,
                         const QString& actionLabel = {}, std::function<void()> action = {},
                         QWidget* parent = nullptr);

  const QString& iconName() const { return m_icon; }
  const QString& title() const { return m_title; }
  const QString& message() const { return m_message; }

 private:
  QString m_icon;
  QString m_title;
  QString m_message;
};

// The label in the muted colour taking the free width, the value at the end.
QWidget* productionInfoRow(const QString& label, const QString& value);

// One line of text in the middle of the pane ("production-centred-text").
QWidget* productionCentredText(const QString& text);

// An indeterminate progress indicator in the middle of the pane.
QWidget* productionProgress();

}  // namespace zelk
