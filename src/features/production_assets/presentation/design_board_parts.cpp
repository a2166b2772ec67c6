/*
 * Builds the pieces of a detail board and the frame that holds them. DesignBoard keeps one header
 * and a scroll view, and calls its body function for a fresh page whenever the width crosses the
 * desktop limit; rows, columns, cards, chips and tiles are what such a page can be composed of.
 * The free functions return widgets without a parent, which get their owner when they are put into
 * a layout. The custom painted widgets read the palette while painting, so a repaint is enough for
 * them to take on a changed theme.
 */
#include "features/production_assets/presentation/design_board_parts.h"

#include "core/errors.h"
#include "core/images/cover_image_view.h"
#include "core/platform/paths.h"
#include "core/state/provider_watcher.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"
#include "features/assets/presentation/asset_favorite_button.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"
#include "project_store/project_package/project_package.h"
#include "shared/widgets/themed_label.h"
#include "shared/widgets/wrap_layout.h"
#include "shared/widgets/retire_widget.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

namespace zelk {

namespace {

constexpr int kTileWidth = 132;
constexpr QSize kPreview{116, 76};

QColor cardFill(const ZelkPalette& palette) { return palette.surface; }

// A box painted in a palette colour with a 1-unit border.
class Painted final : public QWidget {
 public:
  using Role = QColor (*)(const ZelkPalette&);
  // The fill is a plain function pointer, so only a lambda without captures fits. It is called at
  // each paint with the current palette rather than storing a colour.
  Painted(Role fill, double radius, bool border) : m_fill(fill), m_radius(radius), m_border(border) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    const ZelkPalette& palette = ZelkThemeContext::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(m_border ? QPen(palette.border, 1) : Qt::NoPen);
    painter.setBrush(m_fill(palette));
    // A pen of width 1 is centred on the outline. Moving the outline in by half a unit keeps the
    // whole stroke inside the widget, where otherwise its outer half would be clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
  }

 private:
  Role m_fill;
  double m_radius;
  bool m_border;
};

class Mark final : public QWidget {
 public:
  Mark(QColor colour, bool round) : m_colour(colour), m_round(round) {
    setFixedSize(28, 28);
    setObjectName(QStringLiteral("board-colour-mark"));
    // Makes the colour readable from outside through the generic property call, as this class is
    // local to the file.
    setProperty("colour", colour);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(ZelkThemeContext::palette().border, 1));
    painter.setBrush(m_colour);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_round) {
      painter.drawEllipse(box);
    } else {
      painter.drawRoundedRect(box, 4, 4);
    }
  }

 private:
  QColor m_colour;
  bool m_round;
};

class Icon final : public QWidget {
 public:
  // The colour is a function asked at each paint, so an icon can follow the theme by reading the
  // palette or keep a fixed colour by returning a captured one.
  Icon(QString name, int size, std::function<QColor()> colour) : m_name(std::move(name)), m_colour(std::move(colour)) {
    setFixedSize(size, size);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QPixmap icon = ZelkIcons::pixmap(m_name, width(), m_colour(), devicePixelRatioF());
    // The source is the whole pixmap in its own pixels and the target is the widget in logical
    // units, so a pixmap made larger for a high density screen still fills exactly the widget's
    // square.
    painter.drawPixmap(QRectF(rect()), icon, QRectF(icon.rect()));
  }

 private:
  QString m_name;
  std::function<QColor()> m_colour;
};

// `text` broken into at most `lines` lines of `width`, the last cut with an
// ellipsis when the text goes on.
QString clampedLines(const QString& text, const QFont& font, int width, int lines) {
  // The layout serves only to find where lines break; nothing is drawn with it. The result carries
  // its breaks as newlines and is valid only for this font and width.
  QTextLayout layout(text, font);
  QStringList out;
  layout.beginLayout();
  for (int index = 0; index < lines; ++index) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    const bool more = line.textStart() + line.textLength() < text.size();
    if (index == lines - 1 && more) {
      // The last permitted line takes all the remaining text, not just the part that fitted, so
      // that elidedText has something to cut and adds the ellipsis. With two lines allowed and
      // text for three, line one is kept whole and line two is elided.
      out << QFontMetrics(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
    } else {
      // A wrapped line includes the blank it was broken at; trimming removes it, so that centred
      // text is not shifted.
      out << text.mid(line.textStart(), line.textLength()).trimmed();
    }
  }
  layout.endLayout();
  return out.join(QLatin1Char('\n'));
}

QVBoxLayout* columnOf(QWidget* owner, int spacing) {
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

}  // namespace

QString boardDash() { return QStringLiteral("\u2014"); }

QString boardText(const QString& text) { return text.isEmpty() ? boardDash() : text; }

QColor boardSwatchColour(const QString& hexValue) {
  QString digits = hexValue;
  const qsizetype hash = digits.indexOf(QLatin1Char('#'));
  // Only the first "#" goes; a second one stays and makes the number unreadable, which ends in the
  // grey.
  if (hash >= 0) digits.remove(hash, 1);
  bool ok = false;
  const qulonglong value = digits.toULongLong(&ok, 16);
  // Also covers numbers too large for 64 bits, since the conversion reports those as failed.
  if (!ok || digits.isEmpty()) return QColor::fromRgba(0xFF808080);
  const auto channel = [value](int shift) { return static_cast<int>((value >> shift) & 0xFF); };
  // Alpha is the top byte of the number but the last argument of QColor. "#80FF0000" is read as
  // 0x80FF0000, giving red 255, green 0, blue 0 and alpha 128.
  if (digits.size() > 6) return QColor(channel(16), channel(8), channel(0), channel(24));
  return QColor(channel(16), channel(8), channel(0));
}

bool isDetailReferenceType(const QString& referenceType) {
  const QString type = referenceType.toLower();
  // Matches parts of the text, so "Close-Up" and "Fabric texture" both count without a fixed list
  // of types.
  return type.contains(QLatin1String("detail")) || type.contains(QLatin1String("close")) ||
         type.contains(QLatin1String("texture"));
}

std::optional<QString> boardReferenceFile(const QString& packageRoot, const QString& filePath) {
  if (filePath.isEmpty()) return std::nullopt;
  std::optional<QString> file;
  if (packageRoot.isEmpty()) {
    // A relative path has no folder to start from here, so it stays unset and the result is none.
    if (QDir::isAbsolutePath(filePath)) file = filePath;
  } else {
    file = ProjectPackage(QString(), packageRoot).locateStored(filePath);
  }
  // Checked for both branches: a path that was found but names a folder, or a file that has since
  // gone, is treated as missing.
  if (!file || !QFileInfo(*file).isFile()) return std::nullopt;
  return file;
}

BoardCard::BoardCard(const QString& title, QWidget* parent) : QWidget(parent), m_title(title) {
  setObjectName(QStringLiteral("board-card"));
  setAccessibleName(title);
  m_column = new QVBoxLayout(this);
  m_column->setContentsMargins(16, 14, 16, 16);
  m_column->setSpacing(10);
  auto* heading = new ThemedLabel(title, 16, 600, primaryText, this);
  heading->setObjectName(QStringLiteral("board-card-title"));
  heading->setElided(true);
  m_column->addWidget(heading);
  // A card drawn taller than its content keeps the content at its top.
  m_column->addStretch(1);
}

// The stretch added by the constructor must stay last, so content goes in just before it. On the
// first call the layout holds the title and the stretch, a count of 2, and the content lands at
// index 1; later content follows in call order.
void BoardCard::add(QWidget* content) { m_column->insertWidget(m_column->count() - 1, content); }

void BoardCard::paintEvent(QPaintEvent*) {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(palette.border, 1));
  painter.setBrush(cardFill(palette));
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// The value is shown as given; a caller that wants the dash for an empty one passes it through
// boardText first. The fixed label width makes the values of stacked rows start at the same place.
QWidget* boardPropertyRow(const QString& label, const QString& value, int labelWidth) {
  auto* line = new QWidget;
  line->setObjectName(QStringLiteral("board-row"));
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  auto* name = new ThemedLabel(label, 13, 400, mutedText);
  name->setObjectName(QStringLiteral("board-row-label"));
  name->setFixedWidth(labelWidth);
  // Keeps the label level with the first line when the value wraps onto several.
  row->addWidget(name, 0, Qt::AlignTop);
  auto* shown = new ThemedLabel(value, 13, 500, primaryText);
  shown->setObjectName(QStringLiteral("board-row-value"));
  shown->setWordWrap(true);
  row->addWidget(shown, 1);
  return line;
}

QWidget* boardChip(const QString& label, const QString& icon, QColor iconColour) {
  auto* chip = new Painted([](const ZelkPalette& p) { return p.surfaceRaised; }, 8, true);
  chip->setObjectName(QStringLiteral("board-chip"));
  chip->setAccessibleName(label);
  auto* row = new QHBoxLayout(chip);
  row->setContentsMargins(10, 5, 10, 5);
  row->setSpacing(4);
  if (!icon.isEmpty()) {
    // The colour is captured by value, so unlike the text beside it this icon does not change with
    // the theme.
    auto* mark = new Icon(icon, 16, [iconColour] { return iconColour; });
    mark->setObjectName(QStringLiteral("board-chip-icon"));
    row->addWidget(mark);
  }
  auto* text = new ThemedLabel(label, 13, 500, primaryText);
  text->setObjectName(QStringLiteral("board-chip-label"));
  row->addWidget(text);
  // Keeps the chip at the size of its content where a layout would otherwise stretch it.
  chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return chip;
}

QWidget* boardEmptyNote(const QString& text) {
  auto* note = new ThemedLabel(text, 13, 400, mutedText);
  note->setObjectName(QStringLiteral("board-empty-note"));
  note->setWordWrap(true);
  return note;
}

QWidget* boardWrap(const std::vector<QWidget*>& items, int spacing) {
  auto* box = new QWidget;
  auto* layout = new WrapLayout(spacing, spacing, box);
  layout->setContentsMargins(0, 0, 0, 0);
  for (QWidget* item : items) layout->addWidget(item);
  return box;
}

QWidget* boardColourMark(QColor colour, bool round) { return new Mark(colour, round); }

BoardReferenceTile::BoardReferenceTile(const QString& referenceType, const QString& filePath,
                                       const QString& packageRoot, QWidget* parent)
    : QWidget(parent), m_file(boardReferenceFile(packageRoot, filePath)) {
  setObjectName(QStringLiteral("board-reference-tile"));
  setAccessibleName(referenceType);
  // The width is the 116 of the preview plus the margins of 8 on both sides, so a change to one of
  // the constants needs the other changed too.
  setFixedWidth(kTileWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(6);
  if (m_file) {
    auto* preview = new CoverImageView(m_file, CoverImageView::Look{.radius = 4});
    preview->setObjectName(QStringLiteral("board-reference-preview"));
    preview->setFixedSize(kPreview);
    preview->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    column->addWidget(preview);
  } else {
    auto* box = new QWidget;
    box->setFixedSize(kPreview);
    auto* centre = new QHBoxLayout(box);
    centre->setContentsMargins(0, 0, 0, 0);
    auto* icon = new Icon(QStringLiteral("production_image_outlined"), 28,
                          [] { return ZelkThemeContext::palette().textMuted; });
    icon->setObjectName(QStringLiteral("board-reference-icon"));
    centre->addWidget(icon, 0, Qt::AlignCenter);
    column->addWidget(box);
  }
  // Must match the size 12 and weight 500 given to the caption label below. The line breaks are
  // measured with this font, and a difference would let lines overflow or wrap again.
  QFont captionFont = font();
  captionFont.setPixelSize(12);
  captionFont.setWeight(QFont::Medium);
  auto* caption = new ThemedLabel(clampedLines(boardText(referenceType), captionFont, kPreview.width(), 2), 12, 500,
                                  primaryText);
  caption->setObjectName(QStringLiteral("board-reference-type"));
  caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  column->addWidget(caption);
  if (!m_file) {
    m_status = new ThemedLabel(filePath.isEmpty() ? QStringLiteral("File belum ditautkan")
                                                  : QStringLiteral("File tidak ditemukan"),
                               11, 400, mutedText);
    m_status->setObjectName(QStringLiteral("board-reference-status"));
    m_status->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_status);
  }
  column->addStretch(1);
}

// The status label exists only when no file was found, so a tile with a preview answers with an
// empty string.
QString BoardReferenceTile::statusText() const { return m_status != nullptr ? m_status->text() : QString(); }

void BoardReferenceTile::paintEvent(QPaintEvent*) {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(palette.border, 1));
  painter.setBrush(palette.surfaceRaised);
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

BoardHeader::BoardHeader(ProviderContainer& providers, const QString& assetId, const QString& icon,
                         const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent), m_icon(icon) {
  setObjectName(QStringLiteral("board-header"));
  setMinimumHeight(64);
  auto* row = new QHBoxLayout(this);
  // The bottom margin is one more than the top one to leave room for the dividing line painted on
  // the last pixel row.
  row->setContentsMargins(20, 10, 16, 11);
  row->setSpacing(14);
  auto* mark = new Icon(icon, 24, [] { return ZelkThemeContext::palette().accent; });
  mark->setObjectName(QStringLiteral("board-header-icon"));
  row->addWidget(mark, 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* heading = new ThemedLabel(title, 18, 600, primaryText);
  heading->setObjectName(QStringLiteral("board-header-title"));
  heading->setElided(true);
  texts->addWidget(heading);
  auto* line = new ThemedLabel(subtitle, 13, 400, mutedText);
  line->setObjectName(QStringLiteral("board-header-subtitle"));
  line->setElided(true);
  texts->addWidget(line);
  row->addLayout(texts, 1);
  m_favorite = new AssetFavoriteButton(providers, assetId, 20, true);
  m_favorite->setObjectName(QStringLiteral("board-header-favorite"));
  row->addWidget(m_favorite, 0, Qt::AlignVCenter);
  // Starts hidden because the width is not known yet; the first resize event decides.
  m_favorite->setVisible(false);
}

// Asks whether the button itself was hidden. isVisible would also be false while the header's
// window is not on screen, whatever the width.
bool BoardHeader::showsFavorite() const { return !m_favorite->isHidden(); }

void BoardHeader::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  m_favorite->setVisible(event->size().width() >= kFavoriteWidth);
}

void BoardHeader::paintEvent(QPaintEvent*) {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  QPainter painter(this);
  painter.fillRect(rect(), palette.surface);
  painter.fillRect(QRect(0, height() - 1, width(), 1), palette.border);
}

QWidget* DesignBoard::install(QVBoxLayout* layout, QWidget* shown, DesignBoard* board) {
  if (shown != nullptr) {
    // replaceWidget puts the board at the old one's position and returns the layout item that held
    // the old one. That item belongs to the caller and is deleted here; deleting it leaves the
    // widget alone.
    delete layout->replaceWidget(shown, board);
    // Deferred so that a board whose own signal or event led to this call is still alive when
    // control returns to it.
    shown->deleteLater();
  } else {
    layout->addWidget(board);
  }
  return board;
}

QString watchedPackageRoot(ProviderWatcher& watcher) {
  const auto sessions = watcher.watch(projectSessionProvider);
  // Three cases give a null session and so an empty root: no value yet, a failed load, and a value
  // that holds no session. With an empty root, boardReferenceFile accepts only absolute paths.
  const std::shared_ptr<ProjectSession> session = sessions.hasValue() ? *sessions.valueOrNull() : nullptr;
  return session ? session->package().root() : QString();
}

// The body function is called from within the constructor, so everything it uses must be ready
// before the board is made. It must return a new widget at each call, because the page holding the
// previous one is retired.
DesignBoard::DesignBoard(QWidget* header, std::function<QWidget*(bool desktop)> body, QWidget* parent)
    : QWidget(parent), m_build(std::move(body)), m_scroll(new QScrollArea) {
  setObjectName(QStringLiteral("design-board"));
  setAutoFillBackground(true);
  auto* column = columnOf(this, 0);
  column->addWidget(header);
  m_scroll->setObjectName(QStringLiteral("design-board-scroll"));
  m_scroll->setWidgetResizable(true);
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  column->addWidget(m_scroll, 1);
  m_desktop = width() >= kDesktopWidth;
  arrange();
}

void DesignBoard::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool desktop = event->size().width() >= kDesktopWidth;
  // Most resizes end here. Going from 999 to 1000 rebuilds the page, while going from 1000 to 1400
  // only lets the layouts stretch.
  if (desktop == m_desktop && m_built) return;
  m_desktop = desktop;
  arrange();
}

void DesignBoard::arrange() {
  // The member m_desktop must be set before this call, as it picks both the page's name and the
  // argument for the body function.
  m_built = true;
  auto* page = new QWidget;
  page->setObjectName(m_desktop ? QStringLiteral("design-board-desktop") : QStringLiteral("design-board-compact"));
  auto* column = columnOf(page, 0);
  column->setContentsMargins(20, 20, 20, 20);
  column->addWidget(m_build(m_desktop));
  column->addStretch(1);
  // Taken out first because setWidget deletes the page it replaces at once, which could destroy a
  // widget whose event is still being handled. On the first pass there is no page and takeWidget
  // returns null.
  retireWidget(m_scroll->takeWidget());
  m_scroll->setWidget(page);
}

QWidget* boardRow(const std::vector<std::pair<QWidget*, int>>& cards, bool fillHeight) {
  auto* line = new QWidget;
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(16);
  for (const auto& [card, share] : cards) {
    // Ignoring the width hint makes the shares alone decide. With shares 2 and 1 in a row 616
    // wide, the gap takes 16 and the cards get 400 and 200, however long their texts are. A card
    // with share 0 keeps its own policy.
    if (share > 0) card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // An empty alignment lets the card fill the height of the row; AlignTop leaves it at its
    // preferred height.
    row->addWidget(card, share, fillHeight ? Qt::Alignment() : Qt::AlignTop);
  }
  return line;
}

QWidget* boardColumn(const std::vector<QWidget*>& items) {
  auto* box = new QWidget;
  auto* column = columnOf(box, 16);
  for (QWidget* item : items) column->addWidget(item);
  return box;
}

}  // namespace zelk
