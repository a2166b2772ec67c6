#pragma once
// A colour of a poster's palette: a chip of the parsed colour (a palette
// icon when the text does not parse), the label and the colour text, both
// click-to-edit.
#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace zelk {

class PosterText;

class PosterSwatch final : public QWidget {
  Q_OBJECT

 public:
  // The colour of "#RRGGBB" text: trimmed, its first "#" (wherever it
  // stands) removed, then exactly six hex digits of either case.
  static std::optional<QColor> parseHex(const QString& text);

  PosterSwatch(QString label, QString colourText, std::function<void(const QString&)> commitLabel,
               std::function<void(const QString&)> commitColour, QWidget* parent = nullptr);

  // `…Held`: the value is an edit the project holds (PosterText::setValue).
  void setValues(const QString& label, const QString& colourText, bool labelHeld = false, bool colourHeld = false);
  PosterText* labelText() const { return m_label; }
  PosterText* colourText() const { return m_colour; }
  std::optional<QColor> colour() const { return parseHex(m_colourText); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* m_chip;
  PosterText* m_label;
  PosterText* m_colour;
  QString m_colourText;
};

}  // namespace zelk
