/*
 * Builds a card whose upper part is either a picture or an add button, chosen in the constructor,
 * with the texts below it. The painting is layered: the card draws its border and surface,
 * ImageArea covers the top with a dark checkerboard clipped to the card's corners, and the picture
 * or button lies on that as a child. To switch from button to picture the card has to be built
 * anew, since nothing reads the path again later.
 */
#include "features/assets/presentation/isolated_asset_reference_card.h"

#include "core/images/cover_image_view.h"
#include "core/platform/file_system.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme_context.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace zelk {

namespace {

constexpr int kCell = 16;
const QColor kImageBackground = QColor::fromRgba(0xFF24242A);
// White at alpha 0x18 is 24 of 255, about 9 percent. Over the background's red of 0x24 (36) it
// gives about 57, a faint contrast that needs the background painted first.
const QColor kCellFill = QColor::fromRgba(0x18FFFFFF);

class ImageArea final : public QWidget {
 public:
  explicit ImageArea(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("isolated-reference-image-area"));
    setFixedHeight(IsolatedAssetReferenceCard::kImageAreaHeight);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The card's rounded top corners, anti-aliased.
    const double radius = IsolatedAssetReferenceCard::kRadius - 1;
    QPainterPath clip;
    // The rectangle is extended by the radius, 11, so its lower rounded corners fall below the
    // widget. Only the top corners are cut, and the edge towards the text stays square.
    clip.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, radius), radius, radius);
    painter.setClipPath(clip);
    painter.fillRect(rect(), kImageBackground);
    paintTransparencyCheckerboard(painter, rect());
  }
};

}  // namespace

void paintTransparencyCheckerboard(QPainter& painter, const QRectF& area) {
  // A partial cell counts as a whole one: a width of 100 gives ceil(6.25) = 7 columns, the last
  // running from 96 to 112.
  const int columns = static_cast<int>(std::ceil(area.width() / kCell));
  const int rows = static_cast<int>(std::ceil(area.height() / kCell));
  for (int r = 0; r < rows; ++r) {
    // Odd rows start one cell in, so row 0 fills columns 0, 2, 4 and row 1 fills columns 1, 3, 5.
    for (int c = (r % 2 == 0) ? 0 : 1; c < columns; c += 2) {
      painter.fillRect(QRectF(area.left() + c * kCell, area.top() + r * kCell, kCell, kCell), kCellFill);
    }
  }
}

IsolatedAssetReferenceCard::IsolatedAssetReferenceCard(const QString& name, const QString& kindLabel,
                                                       const QString& description, std::optional<QString> imagePath,
                                                       std::function<void()> onAddImage, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  // Inside the card's border.
  column->setContentsMargins(1, 1, 1, 1);
  column->setSpacing(0);

  auto* area = new ImageArea(this);
  auto* areaLayout = new QVBoxLayout(area);
  // Decided once, when the card is built.
  m_picture = imagePath && !imagePath->isEmpty() && fs::exists(*imagePath);
  if (m_picture) {
    areaLayout->setContentsMargins(0, 0, 0, 0);
    auto* picture = new CoverImageView(*imagePath, CoverImageView::Look{.fit = ImageFit::contain, .margin = 16}, area);
    picture->setObjectName(QStringLiteral("isolated-reference-picture"));
    areaLayout->addWidget(picture);
  } else {
    auto* add = new QPushButton(QStringLiteral("Add isolated reference"), area);
    add->setObjectName(QStringLiteral("isolated-reference-add"));
    // Without a callback the button is still shown, but disabled and unconnected; calling an empty
    // std::function would throw.
    add->setEnabled(static_cast<bool>(onAddImage));
    add->setIcon(ZelkIcons::icon(QStringLiteral("asset_add_photo"), ZelkThemeContext::palette().textPrimary, 18));
    if (onAddImage) connect(add, &QPushButton::clicked, this, [onAddImage] { onAddImage(); });
    // Equal stretches above and below keep the button in the vertical middle of the fixed height.
    areaLayout->addStretch(1);
    areaLayout->addWidget(add, 0, Qt::AlignHCenter);
    areaLayout->addStretch(1);
  }
  column->addWidget(area);

  auto* text = new QWidget(this);
  text->setObjectName(QStringLiteral("isolated-reference-description"));
  auto* textLayout = new QVBoxLayout(text);
  textLayout->setContentsMargins(16, 16, 16, 16);
  textLayout->setSpacing(0);
  auto* title = new QLabel(name, text);
  title->setObjectName(QStringLiteral("isolated-reference-name"));
  title->setWordWrap(true);
  setTextRole(title, ZelkTextRole::titleLarge);
  textLayout->addWidget(title);
  textLayout->addSpacing(4);
  auto* kind = new QLabel(kindLabel, text);
  kind->setObjectName(QStringLiteral("isolated-reference-kind"));
  setTextRole(kind, ZelkTextRole::labelLarge);
  textLayout->addWidget(kind);
  // Trimming serves the test only: a description of blanks adds neither label nor gap, any other
  // is shown as it was given.
  if (!description.trimmed().isEmpty()) {
    textLayout->addSpacing(8);
    auto* body = new QLabel(description, text);
    body->setObjectName(QStringLiteral("isolated-reference-text"));
    body->setWordWrap(true);
    setTextRole(body, ZelkTextRole::bodyMedium);
    textLayout->addWidget(body);
  }
  column->addWidget(text);
  // The border and surface colours are read in paintEvent(), so a repaint picks up the new theme.
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, [this] { update(); });
}

void IsolatedAssetReferenceCard::paintEvent(QPaintEvent*) {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(palette.border, 1));
  painter.setBrush(palette.surface);
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

}  // namespace zelk
