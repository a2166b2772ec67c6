/*
 * Shows an asset's thumbnail in a box of fixed aspect ratio and lets the user replace it. The
 * card's watcher runs refresh(), which reads the session and thumbnail providers and hands the
 * file to the box, which swaps its image view or paints a placeholder. The button starts
 * addImage(), a coroutine that picks a file, imports it and invalidates the thumbnail provider;
 * the new picture comes back through refresh(), not from the coroutine itself. The card can be
 * destroyed while the coroutine waits, so it is held through a QPointer and tested before it is
 * used again.
 */
#include "features/assets/presentation/asset_thumbnail_card.h"

#include "core/async/launch_action.h"
#include "core/errors.h"
#include "core/images/cover_image_view.h"
#include "core/images/image_files.h"
#include "core/platform/file_dialogs.h"
#include "core/state/provider_watcher.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_theme_context.h"
#include "features/assets/application/asset_providers.h"
#include "project_store/persistence/project_session_controller.h"
#include "shared/widgets/retire_widget.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

// The rounded box of the picture; as high as its width over the ratio.
class ThumbnailBox final : public QWidget {
 public:
  static constexpr int kRadius = 10;
  static constexpr int kPlaceholderSize = 56;

  // A ratio of zero or below becomes 1.0, a square, because heightForWidth() divides by it.
  ThumbnailBox(QString placeholderIcon, double aspectRatio, QWidget* parent)
      : QWidget(parent), m_icon(std::move(placeholderIcon)), m_ratio(aspectRatio > 0 ? aspectRatio : 1.0) {
    setObjectName(QStringLiteral("asset-thumbnail-box"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }

  bool hasHeightForWidth() const override { return true; }
  // Adding 0.5 before the cast rounds to the nearest pixel: a width of 100 at ratio 1.5 gives
  // 66.67 + 0.5, cut to 67.
  int heightForWidth(int width) const override { return static_cast<int>(width / m_ratio + 0.5); }
  QSize sizeHint() const override { return {240, heightForWidth(240)}; }

  // Replaces the whole view instead of reloading it. nullopt leaves m_view null, which makes
  // paintEvent() draw the placeholder; an equal path returns early and keeps the present view.
  void setFile(const std::optional<QString>& file) {
    if (file == m_file) return;
    m_file = file;
    retireWidget(m_view);
    m_view = nullptr;
    if (m_file) {
      m_view = new CoverImageView(*m_file, CoverImageView::Look{.radius = kRadius}, this);
      // One pixel stays free on each side so that the view does not cover the border: a box of 240
      // × 160 gives it 238 × 158.
      m_view->setGeometry(rect().adjusted(1, 1, -1, -1));
      // A child created when its parent is already on screen stays hidden until it is shown.
      m_view->show();
    }
    update();
  }
  const std::optional<QString>& file() const { return m_file; }

 protected:
  void resizeEvent(QResizeEvent*) override {
    if (m_view != nullptr) m_view->setGeometry(rect().adjusted(1, 1, -1, -1));
  }
  void paintEvent(QPaintEvent*) override {
    const ZelkPalette& palette = ZelkThemeContext::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The pen is centred on the outline, so half a pixel of inset puts the 1 wide line exactly on
    // the outermost pixels instead of smearing it over two.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(palette.border, 1));
    painter.setBrush(palette.surface);
    painter.drawRoundedRect(box, kRadius, kRadius);
    // The placeholder is also drawn while a view exists but has no image to show.
    if (m_view == nullptr || !m_view->showsImage()) {
      const QPixmap icon =
          ZelkIcons::pixmap(m_icon, kPlaceholderSize, palette.textMuted, devicePixelRatioF());
      // In a box of 240 × 160 the centre is (120, 80) and the icon starts at (92, 52). The source
      // rectangle below is in the pixmap's own pixels, so a denser pixmap is scaled into the same
      // 56 × 56.
      const QPointF at(box.center().x() - kPlaceholderSize / 2.0, box.center().y() - kPlaceholderSize / 2.0);
      painter.drawPixmap(QRectF(at, QSizeF(kPlaceholderSize, kPlaceholderSize)), icon, QRectF(icon.rect()));
    }
  }

 private:
  QString m_icon;
  double m_ratio;
  std::optional<QString> m_file;
  CoverImageView* m_view = nullptr;
};

namespace {

// The parameters are taken by value because the coroutine outlives the click that starts it;
// `providers` has to outlive the coroutine. Without an importer, or when the dialog is cancelled,
// it ends without a notice and without importFinished().
QCoro::Task<void> addImage(QPointer<AssetThumbnailCard> card, ProviderContainer* providers, QString assetId) {
  // Asked before the dialog opens, so that nobody picks a file that could not be imported.
  if (!assetThumbnailImporter(*providers)) co_return;
  // The shared pointer keeps the dialogs object alive while the coroutine waits for the pick.
  const std::shared_ptr<FileDialogs> dialogs = providers->read(fileDialogsProvider);
  QString source;
  {
    const std::optional<QString> picked = co_await dialogs->pickFile(card.data(), importableImageFileTypes());
    if (!picked) co_return;
    source = *picked;
  }
  QString failure;
  // A flag of its own, because the text of an error may be empty.
  bool failed = false;
  try {
    // Asked again, since the answer can change while the dialog is open. The importer sits in the
    // coroutine's frame and so outlasts the task awaited below.
    std::optional<AssetThumbnailImporter> importer = assetThumbnailImporter(*providers);
    if (!importer) co_return;
    QCoro::Task<QString> import = importer->importFromFile(assetId, source);
    co_await std::move(import);
  } catch (const ZelkException& error) {
    failed = true;
    failure = error.userMessage();
  } catch (const std::exception& error) {
    failed = true;
    failure = QString::fromUtf8(error.what());
  }
  // Comes before the card check, so the provider is invalidated even when this card is gone.
  if (!failed) providers->invalidate(assetThumbnailProvider(assetId));
  if (!card) co_return;
  if (NoticeHost* host = NoticeHost::of(card.data()); host != nullptr) {
    if (failed) {
      host->show(QStringLiteral("Image import failed: ") + failure);
    } else {
      host->show(QStringLiteral("Image updated."), std::chrono::milliseconds(4000));
    }
  }
  Q_EMIT card->importFinished();
}

}  // namespace

AssetThumbnailCard::AssetThumbnailCard(ProviderContainer& providers, QString assetId, const QString& title,
                                       QString placeholderIcon, double aspectRatio, QWidget* parent)
    : QWidget(parent),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_assetId(std::move(assetId)),
      m_title(new QLabel(title, this)),
      m_box(new ThumbnailBox(std::move(placeholderIcon), aspectRatio, this)),
      m_add(new QPushButton(QStringLiteral("Add Image"), this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  m_title->setObjectName(QStringLiteral("asset-thumbnail-title"));
  column->addWidget(m_title);
  column->addSpacing(14);
  column->addWidget(m_box);
  column->addSpacing(12);
  m_add->setObjectName(QStringLiteral("asset-thumbnail-add"));
  m_add->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  column->addWidget(m_add);
  column->addStretch(1);
  connect(m_add, &QPushButton::clicked, this, [this] {
    async::launchAction(this, QStringLiteral("Add image"), addImage(this, &m_watcher->container(), m_assetId));
  });
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, [this] { restyle(); });
  restyle();
  // Has to come last: refresh() uses m_add and m_box.
  m_watcher->refreshNow();
}

QString AssetThumbnailCard::shownFile() const { return m_box->file().value_or(QString()); }

void AssetThumbnailCard::refresh() {
  const auto session = m_watcher->watch(projectSessionProvider);
  const std::shared_ptr<ProjectSession>* open = session.valueOrNull();
  // There are two ways to have no project, a provider without a value and a value that is a null
  // pointer; both hide the button.
  m_add->setVisible(open != nullptr && *open != nullptr);
  const auto thumbnail = m_watcher->watch(assetThumbnailProvider(m_assetId));
  const std::optional<QString>* file = thumbnail.valueOrNull();
  // No value yet and a value of nullopt both end in the placeholder.
  m_box->setFile(file != nullptr ? *file : std::nullopt);
}

void AssetThumbnailCard::restyle() {
  const ZelkPalette& palette = ZelkThemeContext::palette();
  QFont font = m_title->font();
  font.setPixelSize(18);
  font.setWeight(QFont::DemiBold);
  m_title->setFont(font);
  QPalette colours = m_title->palette();
  colours.setColor(QPalette::WindowText, palette.textPrimary);
  m_title->setPalette(colours);
  m_add->setIcon(ZelkIcons::icon(QStringLiteral("asset_add_photo"), palette.textPrimary, 18));
  // The box stores no colours and reads the palette when it paints, so a repaint is enough.
  m_box->update();
}

}  // namespace zelk
