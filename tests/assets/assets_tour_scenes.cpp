// The asset picture views: thumbnail cards empty and filled, the favourite
// star in both states, and the reference card with and without a picture.
#include "database/project/project_database.h"
#include "features/assets/application/asset_providers.h"
#include "features/assets/presentation/asset_favorite_button.h"
#include "features/assets/presentation/asset_thumbnail_card.h"
#include "features/assets/presentation/isolated_asset_reference_card.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"
#include "shell/shell_tour_fixture.h"

#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

namespace zelk::testing {
namespace {

// A lantern on a dusk gradient, with a transparent surround for the
// reference card's checkerboard to show through.
QString drawSample(const QString& path, bool transparent) {
  // The format needs an alpha channel for the cutout. A new QImage holds undefined pixels, so the
  // fill is needed in both cases, even where the gradient covers it afterwards.
  QImage image(640, 800, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  if (!transparent) {
    QLinearGradient sky(0, 0, 0, 800);
    sky.setColorAt(0, QColor(0x2B, 0x1E, 0x5C));
    sky.setColorAt(1, QColor(0xE0, 0x8A, 0x4B));
    painter.fillRect(image.rect(), sky);
  }
  painter.setPen(Qt::NoPen);
  // The gradient's radius equals the ellipse's, 220, and its alpha falls from 230 to 0 there, so
  // the glow ends without a visible edge.
  QRadialGradient glow(320, 420, 220);
  glow.setColorAt(0, QColor(255, 214, 120, 230));
  glow.setColorAt(1, QColor(255, 214, 120, 0));
  painter.setBrush(glow);
  painter.drawEllipse(QPointF(320, 420), 220, 220);
  painter.setBrush(QColor(0x3A, 0x2A, 0x22));
  // The parts meet exactly and share the centre line x = 320: the cap spans y 250 to 274, the
  // glass 274 to 560 and the base starts at 560. The glass runs from x 266 to 374, the cap and
  // base from 250 to 390.
  painter.drawRect(QRectF(250, 250, 140, 24));
  painter.drawRect(QRectF(250, 560, 140, 28));
  painter.setBrush(QColor(255, 226, 150));
  painter.drawRoundedRect(QRectF(266, 274, 108, 286), 18, 18);
  // Painting must have ended before the image is saved, while the painter object itself lives
  // until the function returns.
  painter.end();
  image.save(path);
  return path;
}

// The project behind the scene: a favourite with a thumbnail and a plain asset without one, so
// that one page shows both states of the star and of the card.
struct AssetsTour : ShellTour {
  AssetsTour() {
    session = open(project);
    const auto row = [this](const char* id, const char* name, bool favourite) {
      session->database().execute(
          QStringLiteral("INSERT INTO assets (id, project_id, name, type, description, favorite, created_at, "
                         "updated_at) VALUES (?, ?, ?, 'prop', 'A storm lantern.', ?, 0, 0)"),
          {QString::fromLatin1(id), project, QString::fromLatin1(name), favourite});
    };
    row("lantern", "Storm Lantern", true);
    row("compass", "Brass Compass", false);
    const QString sample = drawSample(pictures.filePath(QStringLiteral("lantern.png")), false);
    // The row must exist already, as the import stores the picture's name in it. Blocking here
    // means that the thumbnail is in place before a gallery is built.
    blockingWait(assetThumbnailImporter(*container)->importFromFile(QStringLiteral("lantern"), sample));
    // Not imported: the reference card is given this path directly.
    cutout = drawSample(pictures.filePath(QStringLiteral("cutout.png")), true);
  }

  // Deletes its folder when destroyed, so it has to outlive every view that reads `cutout`.
  QTemporaryDir pictures;
  QString cutout;
  std::shared_ptr<ProjectSession> session;
};

// Builds three columns of equal stretch: one for each asset, with its star above its card, and one
// for the reference cards.
QWidget* assetGallery(AssetsTour& tour) {
  auto* page = new QWidget;
  page->setAutoFillBackground(true);
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(24, 24, 24, 24);
  row->setSpacing(24);
  // The order matters: the check in assetScenes expects the second card, the lantern's, to show a
  // file.
  for (const char* id : {"compass", "lantern"}) {
    auto* column = new QVBoxLayout;
    auto* star = new AssetFavoriteButton(*tour.container, QString::fromLatin1(id), 24, false);
    column->addWidget(star, 0, Qt::AlignLeft);
    column->addWidget(new AssetThumbnailCard(*tour.container, QString::fromLatin1(id), QStringLiteral("Design View"),
                                             QStringLiteral("asset_category"), 0.8));
    row->addLayout(column, 1);
  }
  auto* references = new QVBoxLayout;
  references->setSpacing(24);
  references->addWidget(new IsolatedAssetReferenceCard(QStringLiteral("Storm Lantern"), QStringLiteral("Item"),
                                                       QStringLiteral("Carried by the ferryman; the glass is cracked "
                                                                      "on one side."),
                                                       tour.cutout, [] {}));
  // The bare variant, with no description and no picture, under a name chosen to strain the
  // layout.
  references->addWidget(new IsolatedAssetReferenceCard(tourHostileName(), QStringLiteral("Item"),
                                                       QString(), std::nullopt, [] {}));
  // Takes up the spare height, so the cards stay at the top of the column.
  references->addStretch(1);
  row->addLayout(references, 1);
  return inFrame(page, QSize(1180, 900));
}

std::vector<TourScene> assetScenes(AssetsTour& tour) {
  return {{QStringLiteral("asset-thumbnails-and-reference-cards"), [&tour] { return assetGallery(tour); },
           [](QWidget* page) {
             const QList<AssetThumbnailCard*> cards = page->findChildren<AssetThumbnailCard*>();
             // The size is tested first, so cards[1] is read just when it exists. The compass card
             // is left out of the check because it has no picture to wait for.
             return cards.size() == 2 && !cards[1]->shownFile().isEmpty();
           }}};
}

const TourScenes<AssetsTour> kAssetScenes("assets", assetScenes);

}  // namespace
}  // namespace zelk::testing
