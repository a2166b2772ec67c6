/*
 * Builds a fixed-size card for one catalogue entry, with a private face widget that paints the
 * icon and the title. The face breaks the title into lines itself, and both painting and the
 * tile's title query use that same routine, so they agree on the text. Taps go to the card, which
 * was given the callback, because the face lets mouse events through. A theme change repaints the
 * face, which reads colours and font afresh.
 */
#include "app/modules/module_tile.h"

#include "app/modules/module_catalog_entry.h"
#include "design_system/zelk_card.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_theme.h"
#include "design_system/zelk_theme_context.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTextLayout>

namespace zelk {

namespace {

constexpr int kPadding = 12;

// The icon and the title inside the tile's card, painted from the theme.
class ModuleTileFace final : public QWidget {
 public:
  ModuleTileFace(QString icon, QString title) : m_icon(std::move(icon)), m_title(std::move(title)) {
    // Without this the face, lying on top of the card's surface, would receive the mouse events
    // meant for the card.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // update() is overloaded, so the version without arguments has to be picked explicitly.
    connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
  }

  QFont titleFont() const {
    return ZelkThemeContext::theme().textTheme.style(ZelkTextRole::labelLarge).font(ZelkTheme::uiFont(13));
  }

  // The tile has a fixed size, so the title's width does not depend on
  // whether the tile has been laid out yet.
  static constexpr int kTitleLeft = ModuleTile::kIconSize + ModuleTile::kIconGap;
  // Tile width less the padding and border on both sides, less the icon column: 200 - 24 - 30 =
  // 146, minus two border widths. It must follow any change to the card's margins in the
  // ModuleTile constructor.
  static constexpr int kTitleWidth = ModuleTile::kWidth - 2 * (kPadding + ZelkCard::kBorderWidth) - kTitleLeft;

  // Wrapped at word boundaries where it can; the last line that fits takes
  // the rest of the text, cut with an ellipsis.
  QStringList lines() const {
    const QFont font = titleFont();
    const QFontMetrics metrics(font);
    const int available = kTitleWidth;
    QStringList result;
    QTextLayout layout(m_title, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      // The width has to be set before the line's length is read or the next line is created,
      // since it decides where the text breaks.
      line.setLineWidth(available);
      // With a limit of 2, the first line is stored whole and the second pass lands here. It takes
      // everything from that line's start, not just what wrapped onto it, so elidedText can see
      // whether the remainder fits.
      if (result.size() == ModuleTile::kMaxTitleLines - 1) {
        result << metrics.elidedText(m_title.mid(line.textStart()), Qt::ElideRight, available);
        break;
      }
      result << m_title.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return result;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const ZelkPalette& palette = ZelkThemeContext::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPixmap icon = ZelkIcons::pixmap(m_icon, ModuleTile::kIconSize, palette.accent, paintPixelRatio(painter));
    painter.drawPixmap(QPoint(0, (height() - ModuleTile::kIconSize) / 2), icon);

    const QFont font = titleFont();
    const QFontMetrics metrics(font);
    const QStringList text = lines();
    const int lineHeight = metrics.height();
    // Centres the block of lines. In a face 54 high with 16-high lines, two lines start at 11 and
    // 27, and a single line starts at 19.
    int y = (height() - lineHeight * int(text.size())) / 2;
    painter.setFont(font);
    painter.setPen(palette.textPrimary);
    for (const QString& line : text) {
      painter.drawText(QRect(kTitleLeft, y, kTitleWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
      y += lineHeight;
    }
  }

 private:
  QString m_icon;
  QString m_title;
};

}  // namespace

ModuleTile::ModuleTile(const ModuleCatalogEntry& entry, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent),
      m_card(new ZelkCard(new ModuleTileFace(entry.icon, entry.title), QMargins(kPadding, 0, kPadding, 0),
                          std::move(onTap))) {
  setObjectName(QStringLiteral("module-") + entry.id);
  // The title width above is computed from kWidth, so it relies on the tile keeping this size.
  setFixedSize(kWidth, kHeight);
  // The full title stays readable here when the face has to cut it.
  m_card->setToolTip(entry.title);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_card);
}

// The cast relies on the card's child being the ModuleTileFace that the constructor put there.
QStringList ModuleTile::titleLines() const { return static_cast<ModuleTileFace*>(m_card->child())->lines(); }

}  // namespace zelk
