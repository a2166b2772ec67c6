#include "features/character/presentation/character_image_cards.h"

#include "core/async/launch.h"
#include "core/async/launch_action.h"
#include "core/images/cover_image_cache.h"
#include "core/platform/file_dialogs.h"
#include "core/platform/modal_dialog.h"
#include "core/state/provider_container.h"
#include "core/state/provider_watcher.h"
#include "core/time/project_clock_provider.h"
#include "database/project/daos/character_dao.h"
#include "database/project/project_database.h"
#include "database/project/tables/character_references.h"
#include "design_system/notice_host.h"
#include "design_system/zelk_card.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme_context.h"
#include "features/character/data/character_reference_binder.h"
#include "features/character/data/character_reference_files.h"
#include "project_store/persistence/open_project_session.h"
#include "project_store/persistence/project_session.h"
#include "project_store/persistence/project_session_controller.h"
#include "shared/widgets/themed_label.h"
#include "shared/widgets/wrap_layout.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace zelk {

namespace {

// The card around `content` with `title` above it.
void hostTitledCard(QWidget* owner, const QString& objectName, QWidget* header, QWidget* content) {
  owner->setObjectName(objectName);
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addWidget(header);
  column->addWidget(content, 1);
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new ZelkCard(body, QMargins(14, 14, 14, 14)));
}

QWidget* title(const QString& value, int size = 16) {
  ThemedLabel* label = themedText(value, size, QFont::DemiBold);
  label->setElided(true);
  return label;
}

// A rounded, bordered tile.
class Tile final : public QWidget {
 public:
  explicit Tile(QWidget* parent = nullptr) : QWidget(parent) {
    connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, qOverload<>(&QWidget::update));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ZelkPalette& palette = ZelkThemeContext::palette();
    painter.setPen(QPen(palette.border, 1));
    painter.setBrush(palette.surfaceAlt);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  }
};

// A label over an image, on a band of the surface colour so it stays legible.
class CaptionBand final : public QWidget {
 public:
  explicit CaptionBand(QWidget* label) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 1, 6, 1);
    layout->addWidget(label);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(ZelkThemeContext::palette().surface, 0.85));
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
  }
};

QLabel* iconLabel(const QString& name, int size) {
  auto* label = new QLabel;
  label->setAlignment(Qt::AlignCenter);
  label->setPixmap(ZelkIcons::icon(name, ZelkThemeContext::palette().textMuted, size).pixmap(size, size));
  return label;
}

// An empty slot: an icon over its label and "No image".
QWidget* emptySlot(const QString& icon, int iconSize, const QString& label, bool noImageLine = true) {
  auto* tile = new Tile;
  auto* layout = new QVBoxLayout(tile);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->setSpacing(2);
  layout->addStretch(1);
  if (!icon.isEmpty()) layout->addWidget(iconLabel(icon, iconSize), 0, Qt::AlignHCenter);
  ThemedLabel* caption = themedText(label, 11, QFont::DemiBold, secondaryText);
  caption->setAlignment(Qt::AlignCenter);
  layout->addWidget(caption, 0, Qt::AlignHCenter);
  if (noImageLine) {
    ThemedLabel* none = themedText(QStringLiteral("No image"), 10, QFont::Normal, mutedText);
    none->setAlignment(Qt::AlignCenter);
    layout->addWidget(none, 0, Qt::AlignHCenter);
  }
  layout->addStretch(1);
  return tile;
}

const std::vector<FileTypeGroup> kImages{
    {QStringLiteral("Images"),
     {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("webp"),
      QStringLiteral("gif")}}};

// A box as tall as its width divided by `ratio` (width : height), whose
// children are stacked over its whole area. It has no layout of its own: a
// layout would answer the height for a width in its place.
class AspectBox final : public QWidget {
 public:
  AspectBox(double ratio, QWidget* parent = nullptr) : QWidget(parent), m_ratio(ratio) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }
  void stack(QWidget* child) {
    child->setParent(this);
    child->setGeometry(rect());
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return qRound(width / m_ratio); }
  QSize sizeHint() const override { return {240, heightForWidth(240)}; }
  QSize minimumSizeHint() const override { return {120, heightForWidth(120)}; }

 protected:
  void resizeEvent(QResizeEvent*) override {
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) child->setGeometry(rect());
  }

 private:
  double m_ratio;
};

}  // namespace

CharacterImageBox::CharacterImageBox(QString file, Mode mode, QWidget* parent)
    : QWidget(parent), m_file(std::move(file)), m_mode(mode) {
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void CharacterImageBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (isVisible()) request();
}

void CharacterImageBox::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  request();
}

void CharacterImageBox::request() {
  if (m_failed || width() <= 0 || height() <= 0) return;
  const QSize box = CoverImageCache::boxFor(size(), devicePixelRatioF());
  if (box == m_requested) return;
  m_requested = box;
  if (const auto cached = CoverImageCache::instance().cached(m_file, box)) {
    m_image = *cached;
    m_failed = m_image.isNull();
    update();
    Q_EMIT decoded(!m_failed);
    return;
  }
  // Plain launch: a picture decode, not a user action; a failed one comes back as an empty picture, drawn as such.
  async::launch(fetch(this, m_file, box));
}

QCoro::Task<void> CharacterImageBox::fetch(QPointer<CharacterImageBox> self, QString file, QSize box) {
  const QImage image = co_await CoverImageCache::instance().load(file, box);
  if (!self) co_return;
  if (image.isNull()) {
    self->m_failed = true;
  } else if (self->m_image.isNull() || image.width() >= self->m_image.width()) {
    self->m_image = image;
  }
  self->update();
  Q_EMIT self->decoded(!self->m_failed);
}

void CharacterImageBox::paintEvent(QPaintEvent*) {
  if (m_image.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect()), 8, 8);
  painter.setClipPath(clip);
  const QSizeF image = m_image.size();
  const QSizeF area = size();
  const double scale = m_mode == Mode::cover
                           ? std::max(area.width() / image.width(), area.height() / image.height())
                           : std::min(area.width() / image.width(), area.height() / image.height());
  const QSizeF drawn = image * scale;
  const QRectF target(QPointF((area.width() - drawn.width()) / 2, (area.height() - drawn.height()) / 2), drawn);
  painter.drawImage(target, m_image);
}

const QStringList& characterReferenceSlotLabels() {
  static const QStringList labels{QStringLiteral("Face"),   QStringLiteral("Hair"), QStringLiteral("Full Body"),
                                  QStringLiteral("Outfit"), QStringLiteral("Pose"), QStringLiteral("Expression")};
  return labels;
}

std::vector<CharacterReferenceSlot> characterReferenceSlots(const std::vector<CharacterReferenceRowView>& rows,
                                                            const QString& packageRoot) {
  QMap<QString, QString> found;
  for (const CharacterReferenceRowView& row : rows) {
    const QString type = row.type.trimmed().toLower();
    if (type.isEmpty() || found.contains(type)) continue;
    if (const std::optional<QString> file = characterReferenceFileIn(packageRoot, row.filePath)) found[type] = *file;
  }
  std::vector<CharacterReferenceSlot> slots;
  for (const QString& label : characterReferenceSlotLabels()) {
    const auto hit = found.constFind(label.toLower());
    slots.push_back(CharacterReferenceSlot{label, hit == found.constEnd() ? std::nullopt : std::optional(*hit)});
  }
  return slots;
}

ReferencesCard::ReferencesCard(ProviderContainer& providers, QString characterId, QWidget* parent)
    : QWidget(parent),
      m_providers(providers),
      m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })),
      m_characterId(std::move(characterId)),
      m_add(new QToolButton),
      m_tiles(new QWidget) {
  auto* header = new QWidget;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(title(QStringLiteral("Primary References")), 1);
  m_add->setObjectName(QStringLiteral("references-add"));
  m_add->setToolTip(QStringLiteral("Add reference image"));
  m_add->setAccessibleName(QStringLiteral("Add reference image"));
  m_add->setAutoRaise(true);
  m_add->setIcon(ZelkIcons::icon(QStringLiteral("add"), ZelkThemeContext::palette().textSecondary, 18));
  connect(m_add, &QToolButton::clicked, this,
          [this] { async::launchAction(this, QStringLiteral("Reference import"), addReference()); });
  row->addWidget(m_add);
  new WrapLayout(10, 10, m_tiles);
  hostTitledCard(this, QStringLiteral("references-card"), header, m_tiles);
  m_watcher->refreshNow();
  if (!m_hadSession) reload();
}

void ReferencesCard::refresh() {
  const AsyncValue<std::shared_ptr<ProjectSession>> sessions = m_watcher->watch(projectSessionProvider);
  const bool open = sessions.valueOrNull() != nullptr && *sessions.valueOrNull() != nullptr;
  m_add->setVisible(open);
  // Only the arrival of a project reloads; a switch between projects does not.
  if (open && !m_hadSession) {
    m_hadSession = true;
    reload();
  } else if (!open) {
    m_hadSession = false;
  }
}

void ReferencesCard::reload() {
  std::vector<CharacterReferenceRowView> rows;
  QString root;
  if (const std::shared_ptr<ProjectSession> session = readOpenProjectSession(m_providers)) {
    root = session->package().root();
    try {
      for (const db::CharacterReferenceRow& row : session->database().characterDao().getReferences(m_characterId)) {
        rows.push_back(CharacterReferenceRowView{row.type(), row.filePath()});
      }
    } catch (const std::exception&) {
      rows.clear();
    }
  }
  m_slots = characterReferenceSlots(rows, root);
  draw();
}

void ReferencesCard::draw() {
  QLayout* layout = m_tiles->layout();
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) widget->deleteLater();
    delete item;
  }
  for (const CharacterReferenceSlot& slot : m_slots) {
    QWidget* tile = nullptr;
    if (slot.imagePath) {
      tile = new Tile;
      auto* stack = new QGridLayout(tile);
      stack->setContentsMargins(1, 1, 1, 1);
      stack->addWidget(new CharacterImageBox(*slot.imagePath, CharacterImageBox::Mode::cover), 0, 0);
      ThemedLabel* caption = themedText(slot.label, 11, QFont::DemiBold);
      caption->setAlignment(Qt::AlignCenter);
      stack->addWidget(new CaptionBand(caption), 0, 0, Qt::AlignBottom | Qt::AlignHCenter);
    } else {
      tile = emptySlot(QString(), 0, slot.label);
    }
    tile->setObjectName(QStringLiteral("reference-slot-") + slot.label);
    tile->setFixedSize(105, 76);
    layout->addWidget(tile);
  }
}

QCoro::Task<void> ReferencesCard::addReference() {
  return addIn(QPointer<ReferencesCard>(this), &m_providers, m_characterId);
}

QCoro::Task<void> ReferencesCard::addIn(QPointer<ReferencesCard> self, ProviderContainer* providers,
                                        QString characterId) {
  const std::shared_ptr<ProjectSession> session = readOpenProjectSession(*providers);
  if (!session || !self) co_return;
  const std::optional<QString> label = co_await showReferenceSlotDialog(self.data());
  if (!label || !self) co_return;
  const std::shared_ptr<FileDialogs> dialogs = providers->read(fileDialogsProvider);
  const std::optional<QString> file = co_await dialogs->pickFile(self.data(), kImages);
  if (!file || !self) co_return;
  CharacterReferenceBinder binder(session->database(), session->package().assetsDirectory(),
                                  *providers->read(projectClockProvider));
  QString failure;
  try {
    co_await binder.bind(characterId, *label, *file);
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  }
  if (!self) co_return;
  NoticeHost* notices = NoticeHost::of(self.data());
  if (!failure.isEmpty()) {
    if (notices != nullptr) notices->show(QStringLiteral("Reference import failed: ") + failure);
    co_return;
  }
  self->reload();
  if (notices != nullptr) notices->show(QStringLiteral("Reference added."));
}

QCoro::Task<std::optional<QString>> showReferenceSlotDialog(QWidget* context) {
  auto* dialog = new QDialog(context != nullptr ? context->window() : nullptr);
  dialog->setObjectName(QStringLiteral("reference-slot-dialog"));
  dialog->setWindowTitle(QStringLiteral("Add reference to slot"));
  dialog->setAttribute(Qt::WA_DeleteOnClose, true);
  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(20, 16, 20, 16);
  layout->setSpacing(6);
  auto* heading = new QLabel(QStringLiteral("Add reference to slot"));
  setTextRole(heading, ZelkTextRole::titleLarge);
  layout->addWidget(heading);
  auto chosen = std::make_shared<QString>();
  for (const QString& label : characterReferenceSlotLabels()) {
    auto* option = new QPushButton(label);
    option->setObjectName(QStringLiteral("reference-slot-option-") + label);
    setButtonVariant(option, QStringLiteral("text"));
    option->setAutoDefault(false);
    QObject::connect(option, &QPushButton::clicked, dialog, [dialog, chosen, label] {
      *chosen = label;
      dialog->accept();
    });
    layout->addWidget(option);
  }
  const SharedFuture<std::optional<QString>> closed = dialogAnswer<std::optional<QString>>(
      dialog,
      [chosen](int result) { return result == QDialog::Accepted ? std::optional<QString>(*chosen) : std::nullopt; },
      std::nullopt);
  co_return co_await closed;
}

CharacterPortraitCard::CharacterPortraitCard(std::optional<QString> portraitPath, std::function<void()> import,
                                             QWidget* parent)
    : QWidget(parent) {
  const bool exists = portraitPath && QFileInfo(*portraitPath).isFile();
  auto* header = new QWidget;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(title(QStringLiteral("MAIN PORTRAIT")), 1);
  const QColor ink = ZelkThemeContext::palette().textSecondary;
  auto* add = new QToolButton;
  add->setObjectName(QStringLiteral("portrait-import"));
  add->setToolTip(portraitPath ? QStringLiteral("Replace Portrait") : QStringLiteral("Add Portrait"));
  add->setAccessibleName(add->toolTip());
  add->setAutoRaise(true);
  add->setIcon(ZelkIcons::icon(QStringLiteral("photo_library_outlined"), ink, 18));
  connect(add, &QToolButton::clicked, this, [import = std::move(import)] {
    if (import) import();
  });
  row->addWidget(add);
  if (exists) {
    auto* expand = new QToolButton;
    expand->setObjectName(QStringLiteral("portrait-expand"));
    expand->setToolTip(QStringLiteral("Expand"));
    expand->setAccessibleName(QStringLiteral("Expand"));
    expand->setAutoRaise(true);
    expand->setIcon(ZelkIcons::icon(QStringLiteral("layout_fullscreen"), ink, 18));
    connect(expand, &QToolButton::clicked, this, [this, file = *portraitPath] {
      auto* viewer = new CharacterPortraitViewer(file, window());
      viewer->setAttribute(Qt::WA_DeleteOnClose, true);
      viewer->open();
    });
    row->addWidget(expand);
  }

  auto* box = new AspectBox(0.75);
  box->setObjectName(QStringLiteral("portrait-box"));
  box->stack(new Tile);
  if (exists) {
    auto* image = new CharacterImageBox(*portraitPath, CharacterImageBox::Mode::fit);
    image->setObjectName(QStringLiteral("portrait-image"));
    box->stack(image);
    ThemedLabel* unavailable =
        themedText(QStringLiteral("Image unavailable. Import a new portrait."), 12, QFont::Normal, secondaryText);
    unavailable->setObjectName(QStringLiteral("portrait-unavailable"));
    unavailable->setAlignment(Qt::AlignCenter);
    unavailable->setWordWrap(true);
    box->stack(unavailable);
    unavailable->hide();
    connect(image, &CharacterImageBox::decoded, unavailable, [unavailable](bool ok) { unavailable->setVisible(!ok); });
  } else {
    auto* empty = new QWidget;
    auto* column = new QVBoxLayout(empty);
    column->addStretch(1);
    column->addWidget(iconLabel(QStringLiteral("person_outline"), 48), 0, Qt::AlignHCenter);
    ThemedLabel* none = themedText(QStringLiteral("No portrait"), 12, QFont::Normal, secondaryText);
    none->setObjectName(QStringLiteral("portrait-none"));
    column->addWidget(none, 0, Qt::AlignHCenter);
    column->addStretch(1);
    box->stack(empty);
  }
  hostTitledCard(this, QStringLiteral("portrait-card"), header, box);
}

CharacterPortraitViewer::CharacterPortraitViewer(QString file, QWidget* window) : QDialog(window) {
  setObjectName(QStringLiteral("portrait-viewer"));
  setWindowTitle(QStringLiteral("Portrait"));
  if (window != nullptr) resize(qRound(window->width() * 0.85), qRound(window->height() * 0.9));
  auto* close = new QToolButton(this);
  close->setObjectName(QStringLiteral("portrait-viewer-close"));
  close->setToolTip(QStringLiteral("Close"));
  close->setAccessibleName(QStringLiteral("Close"));
  close->setAutoRaise(true);
  close->setIcon(ZelkIcons::icon(QStringLiteral("workspace_close"), ZelkThemeContext::palette().textPrimary, 20));
  close->setGeometry(width() - 40, 8, 32, 32);
  connect(close, &QToolButton::clicked, this, &QDialog::reject);
  // Said in place of an empty canvas until the picture is decoded.
  m_status = new QLabel(QStringLiteral("Loading portrait…"), this);
  m_status->setObjectName(QStringLiteral("portrait-viewer-status"));
  m_status->setAlignment(Qt::AlignCenter);
  setTextRole(m_status, ZelkTextRole::bodyMedium);
  m_status->setGeometry(rect());
  m_status->setAttribute(Qt::WA_TransparentForMouseEvents);
  close->raise();
  // Plain launch: a picture decode, not a user action; a failed one comes back as an empty picture, said as such.
  async::launch(load(this, std::move(file), CoverImageCache::boxFor(size(), devicePixelRatioF())));
}

QCoro::Task<void> CharacterPortraitViewer::load(QPointer<CharacterPortraitViewer> self, QString file, QSize box) {
  // Decoded at the viewer's own size: enough for a sharp picture at six times
  // is not needed, as zooming shows the decoded pixels larger.
  const QImage image = co_await CoverImageCache::instance().load(file, box);
  if (!self) co_return;
  self->m_image = image;
  self->m_status->setText(QStringLiteral("The portrait could not be read."));
  self->m_status->setVisible(image.isNull());
  self->update();
}

void CharacterPortraitViewer::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  m_status->setGeometry(rect());
  if (auto* close = findChild<QToolButton*>(QStringLiteral("portrait-viewer-close"))) {
    close->setGeometry(width() - 40, 8, 32, 32);
  }
}

void CharacterPortraitViewer::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ZelkThemeContext::palette().canvas);
  if (m_image.isNull()) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QSizeF image = m_image.size();
  const double fit = std::min(width() / image.width(), height() / image.height()) * m_zoom;
  const QSizeF drawn = image * fit;
  const QPointF origin((width() - drawn.width()) / 2 + m_offset.x(), (height() - drawn.height()) / 2 + m_offset.y());
  painter.drawImage(QRectF(origin, drawn), m_image);
}

void CharacterPortraitViewer::wheelEvent(QWheelEvent* event) {
  const double step = event->angleDelta().y() > 0 ? 1.25 : 0.8;
  m_zoom = std::clamp(m_zoom * step, 1.0, 6.0);
  if (m_zoom == 1.0) m_offset = {};
  update();
}

void CharacterPortraitViewer::mousePressEvent(QMouseEvent* event) { m_lastDrag = event->position().toPoint(); }

void CharacterPortraitViewer::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  const QPoint now = event->position().toPoint();
  m_offset += now - m_lastDrag;
  m_lastDrag = now;
  update();
}

TurnaroundCard::TurnaroundCard(QMap<QString, QString> views, QWidget* parent) : QWidget(parent) {
  auto* grid = new QWidget;
  m_grid = new QGridLayout(grid);
  m_grid->setContentsMargins(0, 0, 0, 0);
  m_grid->setSpacing(8);
  for (const char* name : {"FRONT VIEW", "SIDE VIEW", "BACK VIEW", "3/4 VIEW"}) {
    const QString label = QLatin1String(name);
    const QString path = views.value(label);
    QWidget* cell = nullptr;
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
      cell = new Tile;
      auto* column = new QVBoxLayout(cell);
      column->setContentsMargins(1, 1, 1, 4);
      column->addWidget(new CharacterImageBox(path, CharacterImageBox::Mode::fit), 1);
      column->addWidget(themedText(label, 11, QFont::DemiBold, secondaryText), 0, Qt::AlignHCenter);
    } else {
      cell = emptySlot(QStringLiteral("person"), 40, label, path.isEmpty());
    }
    cell->setObjectName(QStringLiteral("turnaround-") + label);
    m_cells << cell;
  }
  hostTitledCard(this, QStringLiteral("turnaround-card"), title(QStringLiteral("Turnaround")), grid);
  arrange();
}

void TurnaroundCard::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrange();
}

void TurnaroundCard::arrange() {
  const int columns = width() >= 440 ? 4 : 2;
  const int inner = std::max(0, width() - 28);
  const int cellWidth = std::max(40, (inner - (columns - 1) * 8) / columns);
  for (QWidget* cell : m_cells) cell->setFixedHeight(qRound(cellWidth / 0.62));
  if (columns == m_columns) return;
  m_columns = columns;
  for (int i = 0; i < m_cells.size(); ++i) m_grid->addWidget(m_cells[i], i / columns, i % columns);
}

CharacterCloseUpDetailCard::CharacterCloseUpDetailCard(QStringList images, QWidget* parent) : QWidget(parent) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto* strip = new QHBoxLayout;
  strip->setSpacing(5);
  const char* placeholders[] = {"person", "dashboard_checkroom", "bolt_outlined", "dashboard_sparkles"};
  for (int i = 0; i < 4; ++i) {
    QWidget* tile = nullptr;
    if (i < images.size() && QFileInfo(images[i]).isFile()) {
      tile = new Tile;
      auto* stack = new QVBoxLayout(tile);
      stack->setContentsMargins(1, 1, 1, 1);
      stack->addWidget(new CharacterImageBox(images[i], CharacterImageBox::Mode::cover));
    } else {
      tile = new Tile;
      auto* stack = new QVBoxLayout(tile);
      stack->addWidget(iconLabel(QLatin1String(placeholders[i]), 28));
    }
    tile->setFixedHeight(104);
    strip->addWidget(tile, 1);
  }
  column->addLayout(strip);
  ThemedLabel* none = themedText(QStringLiteral("No close-up references linked."), 11, QFont::Normal, mutedText);
  none->setElided(true);
  column->addWidget(none);
  hostTitledCard(this, QStringLiteral("close-up-card"), title(QStringLiteral("CLOSE UP DETAIL")), content);
}

SilhouetteCard::SilhouetteCard(QWidget* parent) : QWidget(parent) {
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  for (const char* name : {"NEUTRAL", "ACTION", "COMBAT"}) {
    const QString label = QLatin1String(name);
    QWidget* slot = emptySlot(label == QLatin1String("COMBAT") ? QStringLiteral("bolt_outlined") : QStringLiteral("person"),
                              40, label);
    slot->setFixedHeight(150);
    row->addWidget(slot, 1);
  }
  hostTitledCard(this, QStringLiteral("silhouette-card"), title(QStringLiteral("Silhouette")), content);
}

namespace {

QWidget* emptyBox(const QString& first, const QString& second) {
  auto* box = new Tile;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(12, 12, 12, 12);
  column->addWidget(themedText(first, 12, QFont::DemiBold, secondaryText));
  ThemedLabel* hint = themedText(second, 11, QFont::Normal, mutedText);
  hint->setWordWrap(true);
  column->addWidget(hint);
  column->addStretch(1);
  return box;
}

}  // namespace

ColorPaletteCard::ColorPaletteCard(QWidget* parent) : QWidget(parent) {
  hostTitledCard(
      this, QStringLiteral("color-palette-card"), title(QStringLiteral("Color Palette")),
      emptyBox(QStringLiteral("No palette saved"), QStringLiteral("Use Primary References for color guidance.")));
}

AccessoriesCard::AccessoriesCard(QWidget* parent) : QWidget(parent) {
  hostTitledCard(
      this, QStringLiteral("accessories-card"), title(QStringLiteral("Accessories")),
      emptyBox(QStringLiteral("No linked accessories"), QStringLiteral("Open Appearance & Gear to add them.")));
}

}  // namespace zelk
