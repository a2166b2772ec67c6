// Renders every building block, the standard widgets under the theme, the
// notice, the account dialogs, the router's failure page, the palettes and
// the splash in light and dark, at 100 % and 200 %, into PNG files for people
// to look at (the folder is printed). The checks below
// catch what a picture would show: wrong colours and clipped text.
#include "app/router/add_sign_in_method_dialog.h"
#include "app/router/app_router.h"
#include "app/router/managed_oauth_configuration_dialog.h"
#include "app/router/oauth_client_id_dialog.h"
#include "app/router/router_error_page.h"
#include "app/splash/splash_screen.h"
#include "core/jobs/background_job_queue.h"
#include "core/theme/theme_mode_menu.h"
#include "design_system/brand_logo.h"
#include "design_system/zelk_button.h"
#include "design_system/zelk_card.h"
#include "design_system/zelk_logo.h"
#include "design_system/zelk_notice.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme.h"
#include "design_system/zelk_theme_context.h"
#include "design_system/zelk_theme_variant.h"
#include "fake_splash_timer_source.h"
#include "features/account/presentation/account_summary_cards.h"
#include "features/account/presentation/authentication_profile_card_view.h"
#include "features/account/presentation/operational_metrics_cards.h"
#include "features/task_center/presentation/queue_task_center.h"
#include "shared/scale_comparison_view.h"
#include "theme_test_providers.h"
#include "ui_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>
#include <QVBoxLayout>

namespace zelk {
namespace {

using testing::near;
using testing::renderWidget;

QLabel* sectionTitle(const QString& text) {
  auto* label = new QLabel(text);
  setTextRole(label, ZelkTextRole::labelMedium);
  return label;
}

QWidget* row(std::initializer_list<QWidget*> widgets) {
  auto* holder = new QWidget;
  auto* layout = new QHBoxLayout(holder);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  for (QWidget* widget : widgets) layout->addWidget(widget, 0, Qt::AlignVCenter);
  layout->addStretch();
  return holder;
}

QWidget* cardBody(const QString& title, const QString& text) {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  auto* heading = new QLabel(title);
  setTextRole(heading, ZelkTextRole::titleMedium);
  auto* line = new QLabel(text);
  setTextRole(line, ZelkTextRole::bodySmall);
  layout->addWidget(heading);
  layout->addWidget(line);
  return body;
}

struct Gallery {
  QWidget page;
  ZelkButton* primary = nullptr;
  ZelkButton* disabled = nullptr;
  ZelkButton* focused = nullptr;
  ZelkCard* card = nullptr;
  QLineEdit* field = nullptr;
  QList<QLabel*> labels;
  QList<ZelkButton*> buttons;
};

void buildGallery(Gallery& gallery, ProviderContainer& providers, const QString& vectorMark) {
  QWidget& page = gallery.page;
  auto* layout = new QVBoxLayout(&page);
  layout->setContentsMargins(24, 24, 24, 24);
  layout->setSpacing(14);

  layout->addWidget(sectionTitle(QStringLiteral("Logo and theme menu")));
  layout->addWidget(row({new ZelkLogo(false), new ZelkLogo(true), new ThemeModeMenu(providers)}));

  layout->addWidget(sectionTitle(QStringLiteral("ZelkButton: plain, icon, disabled, keyboard focus, too narrow")));
  gallery.primary = new ZelkButton(QStringLiteral("Create Project"), [] {});
  auto* withIcon = new ZelkButton(QStringLiteral("Apply"), [] {}, QStringLiteral("check"));
  gallery.disabled = new ZelkButton(QStringLiteral("Disabled"));
  gallery.focused = new ZelkButton(QStringLiteral("Focused"), [] {});
  auto* narrow = new ZelkButton(QStringLiteral("Open the resilience centre"), [] {});
  narrow->setFixedWidth(150);
  gallery.buttons = {gallery.primary, withIcon, gallery.disabled, gallery.focused};
  layout->addWidget(row({gallery.primary, withIcon, gallery.disabled, gallery.focused, narrow}));

  layout->addWidget(sectionTitle(QStringLiteral("ZelkCard: plain, tappable, no padding")));
  gallery.card = new ZelkCard(cardBody(QStringLiteral("Characters"), QStringLiteral("12 profiles · 3 modes")));
  gallery.card->setFixedWidth(240);
  auto* tappable = new ZelkCard(cardBody(QStringLiteral("Open project"), QStringLiteral("Tap to continue")),
                                QMargins(16, 16, 16, 16), [] {});
  tappable->setFixedWidth(240);
  auto* tight = new ZelkCard(new BrandLogo(QStringLiteral("assets/logos/zelk_talvenor_logo.png"), 64, 64,
                                           QStringLiteral("image_unavailable")),
                             QMargins(0, 0, 0, 0));
  layout->addWidget(row({gallery.card, tappable, tight}));

  layout->addWidget(sectionTitle(QStringLiteral("BrandLogo: missing mark, vector, raster")));
  layout->addWidget(row({new BrandLogo(QStringLiteral("assets/brands/ai_tech/openai.svg"), 32, 32,
                                       QStringLiteral("image_unavailable")),
                         new BrandLogo(vectorMark, 32, 32, QStringLiteral("image_unavailable")),
                         new BrandLogo(QStringLiteral("assets/logos/zelk_talvenor_logo.png"), 48, 32,
                                       QStringLiteral("image_unavailable"))}));

  layout->addWidget(sectionTitle(QStringLiteral("Text styles")));
  auto* styles = new QWidget;
  auto* grid = new QGridLayout(styles);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(24);
  grid->setVerticalSpacing(2);
  for (int i = 0; i < kZelkTextRoleCount; ++i) {
    const auto role = static_cast<ZelkTextRole>(i);
    if (i < 3) continue;  // the display sizes would fill the page
    auto* label = new QLabel(name(role) + QStringLiteral(" · Sisi gelap dunia"));
    setTextRole(label, role);
    gallery.labels << label;
    grid->addWidget(label, (i - 3) % 6, (i - 3) / 6);
  }
  layout->addWidget(styles);

  layout->addWidget(sectionTitle(QStringLiteral("Standard widgets under the theme")));
  gallery.field = new QLineEdit;
  gallery.field->setPlaceholderText(QStringLiteral("Search assets…"));
  gallery.field->setFixedWidth(200);
  auto* filled = new QLineEdit(QStringLiteral("Aria Talvenor"));
  filled->setFixedWidth(160);
  auto* combo = new QComboBox;
  combo->addItems({QStringLiteral("Characters"), QStringLiteral("Wardrobe")});
  auto* spin = new QSpinBox;
  spin->setValue(42);
  auto* check = new QCheckBox(QStringLiteral("Autosave"));
  check->setChecked(true);
  auto* radio = new QRadioButton(QStringLiteral("Grid"));
  radio->setChecked(true);
  layout->addWidget(row({gallery.field, filled, combo, spin, check, radio}));

  auto* ok = new QPushButton(QStringLiteral("Save"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  auto* text = new QPushButton(QStringLiteral("Kembali ke Projects"));
  setButtonVariant(text, QStringLiteral("text"));
  auto* off = new QPushButton(QStringLiteral("Off"));
  off->setEnabled(false);
  auto* offFilled = new QPushButton(QStringLiteral("Off"));
  setButtonVariant(offFilled, QStringLiteral("filled"));
  offFilled->setEnabled(false);
  auto* offText = new QPushButton(QStringLiteral("Off"));
  setButtonVariant(offText, QStringLiteral("text"));
  offText->setEnabled(false);
  auto* progress = new QProgressBar;
  progress->setValue(60);
  progress->setFixedWidth(120);
  auto* slider = new QSlider(Qt::Horizontal);
  slider->setValue(40);
  slider->setFixedWidth(120);
  layout->addWidget(row({ok, cancel, text, offFilled, off, offText, progress, slider}));

  auto* tabs = new QTabBar;
  tabs->addTab(QStringLiteral("Overview"));
  tabs->addTab(QStringLiteral("Story"));
  tabs->addTab(QStringLiteral("Timeline"));
  layout->addWidget(row({tabs}));

  layout->addWidget(sectionTitle(QStringLiteral("ScaleComparisonView")));
  auto* scale = new ScaleComparisonView({{QStringLiteral("Human"), 185}, {QStringLiteral("Asset"), 190}});
  scale->setFixedWidth(300);
  layout->addWidget(row({scale}));
  layout->addStretch();
}

struct FieldsPage {
  QWidget page;
  QPlainTextEdit* notes = nullptr;
  QPlainTextEdit* hinted = nullptr;
  QListWidget* list = nullptr;
  QTableView* table = nullptr;
  QWidget* noticeHost = nullptr;
  ZelkNotice* notice = nullptr;
};

// Multi-line fields, item views (one with an item being edited) and a notice
// at the foot of a window-sized area.
void buildFieldsPage(FieldsPage& fields) {
  auto* layout = new QVBoxLayout(&fields.page);
  layout->setContentsMargins(24, 24, 24, 24);
  layout->setSpacing(14);

  layout->addWidget(sectionTitle(QStringLiteral("Multi-line fields: text, hint, rich text")));
  fields.notes = new QPlainTextEdit(QStringLiteral("Aria meets the ferryman at dawn.\nThe river is frozen."));
  fields.hinted = new QPlainTextEdit;
  fields.hinted->setPlaceholderText(QStringLiteral("Write a note…"));
  auto* rich = new QTextEdit;
  rich->setHtml(QStringLiteral("<b>Scene 4</b> · Sisi gelap dunia"));
  for (QWidget* field : {static_cast<QWidget*>(fields.notes), static_cast<QWidget*>(fields.hinted),
                         static_cast<QWidget*>(rich)}) {
    field->setFixedSize(220, 86);
  }
  layout->addWidget(row({fields.notes, fields.hinted, rich}));

  layout->addWidget(sectionTitle(QStringLiteral("Item views: list with a selection and an edit, tree, table")));
  fields.list = new QListWidget;
  for (const QString& name : {QStringLiteral("Aria Talvenor"), QStringLiteral("Bram"), QStringLiteral("Ferryman")}) {
    auto* item = new QListWidgetItem(name, fields.list);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
  }
  fields.list->setCurrentRow(1);
  auto* tree = new QTreeView;
  auto* acts = new QStandardItemModel(tree);
  acts->setHorizontalHeaderLabels({QStringLiteral("Story")});
  auto* act = new QStandardItem(QStringLiteral("Act I"));
  act->appendRow(new QStandardItem(QStringLiteral("Scene 1 · Arrival")));
  act->appendRow(new QStandardItem(QStringLiteral("Scene 2 · The ferry")));
  acts->appendRow(act);
  acts->appendRow(new QStandardItem(QStringLiteral("Act II")));
  tree->setModel(acts);
  tree->expandAll();
  fields.table = new QTableView;
  auto* cells = new QStandardItemModel(2, 2, fields.table);
  cells->setHorizontalHeaderLabels({QStringLiteral("Asset"), QStringLiteral("Kind")});
  cells->setItem(0, 0, new QStandardItem(QStringLiteral("Lantern")));
  cells->setItem(0, 1, new QStandardItem(QStringLiteral("Prop")));
  cells->setItem(1, 0, new QStandardItem(QStringLiteral("Harbour")));
  cells->setItem(1, 1, new QStandardItem(QStringLiteral("Environment")));
  fields.table->setModel(cells);
  for (QWidget* view : {static_cast<QWidget*>(fields.list), static_cast<QWidget*>(tree),
                        static_cast<QWidget*>(fields.table)}) {
    view->setFixedSize(220, 130);
  }
  layout->addWidget(row({fields.list, tree, fields.table}));

  layout->addWidget(sectionTitle(QStringLiteral("Notices at the foot of a wide and of a narrow window")));
  const auto host = [](int width) {
    auto* area = new QWidget;
    area->setAttribute(Qt::WA_StyledBackground, true);
    setSurfaceRole(area, QStringLiteral("canvas"));
    area->setFixedSize(width, 120);
    return area;
  };
  fields.noticeHost = host(440);
  fields.notice = new ZelkNotice(QStringLiteral("Save failed: disk full"), fields.noticeHost, QStringLiteral("Retry"),
                                 [] {});
  QWidget* narrow = host(250);
  new ZelkNotice(QStringLiteral("Could not save OpenAI configuration."), narrow);
  layout->addWidget(row({fields.noticeHost, narrow}));
  layout->addStretch();
}

// Pictures side by side on the page background, each with its caption.
QImage strip(const QList<std::pair<QString, QImage>>& pictures, qreal scale, const ZelkPalette& palette) {
  constexpr int kGap = 16;
  constexpr int kCaption = 22;
  int width = kGap;
  int height = 0;
  for (const auto& [caption, image] : pictures) {
    width += image.deviceIndependentSize().toSize().width() + kGap;
    height = std::max(height, image.deviceIndependentSize().toSize().height());
  }
  QImage sheet(QSize(width, height + kCaption + 2 * kGap) * scale, QImage::Format_ARGB32);
  sheet.setDevicePixelRatio(scale);
  sheet.fill(palette.background);
  QPainter painter(&sheet);
  painter.setFont(ZelkTheme::uiFont(12));
  painter.setPen(palette.textSecondary);
  int x = kGap;
  for (const auto& [caption, image] : pictures) {
    painter.drawText(QRect(x, kGap, 400, kCaption), Qt::AlignLeft | Qt::AlignVCenter, caption);
    painter.drawImage(QPoint(x, kGap + kCaption), image);
    x += image.deviceIndependentSize().toSize().width() + kGap;
  }
  return sheet;
}

// All six variants' palettes as labelled swatches.
QImage paletteSheet(bool dark) {
  constexpr int kCell = 40;
  constexpr int kLabel = 110;
  const ZelkPalette& reference = dark ? ZelkTheme::baseDarkPalette() : ZelkTheme::baseLightPalette();
  QImage image(kLabel + 6 * (kCell + 70), 24 + ZelkPalette::kRoleCount * (kCell / 2 + 4), QImage::Format_ARGB32);
  image.fill(reference.background);
  QPainter painter(&image);
  painter.setFont(ZelkTheme::uiFont(11));
  for (int v = 0; v < 6; ++v) {
    const ZelkThemeVariant variant = kZelkThemeVariants[static_cast<std::size_t>(v)];
    const ZelkPalette& palette = dark ? darkPalette(variant) : lightPalette(variant);
    const int x = kLabel + v * (kCell + 70);
    painter.setPen(reference.textPrimary);
    painter.drawText(QRect(x, 2, kCell + 70, 18), Qt::AlignLeft | Qt::AlignVCenter, name(variant));
    for (int r = 0; r < ZelkPalette::kRoleCount; ++r) {
      const int y = 24 + r * (kCell / 2 + 4);
      if (v == 0) {
        painter.setPen(reference.textSecondary);
        painter.drawText(QRect(4, y, kLabel - 8, kCell / 2), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromLatin1(ZelkPalette::roleNames()[static_cast<std::size_t>(r)]));
      }
      painter.fillRect(QRect(x, y, kCell, kCell / 2), palette.role(r));
      painter.setPen(reference.border);
      painter.drawRect(QRect(x, y, kCell, kCell / 2).adjusted(0, 0, -1, -1));
      painter.setPen(reference.textMuted);
      painter.drawText(QRect(x + kCell + 6, y, 64, kCell / 2), Qt::AlignLeft | Qt::AlignVCenter,
                       palette.role(r).name().toUpper());
    }
  }
  return image;
}

void save(const QImage& image, const QString& name) {
  const QString path = testing::galleryFolder() + QLatin1Char('/') + name + QStringLiteral(".png");
  ASSERT_TRUE(image.save(path)) << path.toStdString();
}

void expectNoClippedLabels(QWidget* root, const char* mode) {
  for (QLabel* label : root->findChildren<QLabel*>()) {
    if (!label->isVisibleTo(root) || label->wordWrap() || label->text().isEmpty()) continue;
    const QSize needed = label->sizeHint();
    EXPECT_GE(label->width(), needed.width()) << mode << ": " << label->text().toStdString();
    EXPECT_GE(label->height(), needed.height()) << mode << ": " << label->text().toStdString();
  }
}

TEST(Gallery, BuildingBlocksInLightAndDark) {
  std::printf("gallery pictures: %s\n", qPrintable(testing::galleryFolder()));
  testing::ThemeTestProviders providers;

  // A two-colour vector mark standing in for a brand's SVG.
  const QString vectorMark = testing::galleryFolder() + QStringLiteral("/sample_mark.svg");
  QFile markFile(vectorMark);
  ASSERT_TRUE(markFile.open(QIODevice::WriteOnly));
  markFile.write(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">)"
                 R"(<rect x="2" y="2" width="28" height="28" rx="8" fill="#0EA5E9"/>)"
                 R"(<path d="M9 21l7-10 7 10z" fill="#FFFFFF"/></svg>)");
  markFile.close();

  for (const bool dark : {false, true}) {
    const char* modeName = dark ? "dark" : "light";
    const ZelkThemeData theme = dark ? ZelkTheme::dark() : ZelkTheme::light();
    ZelkThemeContext::instance().apply(theme);
    const ZelkPalette& palette = *theme.palette;

    Gallery gallery;
    buildGallery(gallery, providers.container, vectorMark);
    gallery.page.resize(gallery.page.sizeHint().expandedTo(QSize(900, 0)));
    gallery.page.show();
    gallery.page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&gallery.page));
    gallery.focused->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(gallery.focused->showsFocusRing());

    for (qreal scale : {1.0, 2.0}) {
      const QImage image = renderWidget(&gallery.page, scale);
      save(image, QStringLiteral("building_blocks_%1_%2x").arg(QLatin1String(modeName)).arg(scale));
      const auto at = [&](QWidget* widget, QPoint point) {
        return testing::pixelAt(image, widget->mapTo(&gallery.page, point).x(),
                                widget->mapTo(&gallery.page, point).y(), scale);
      };
      EXPECT_TRUE(near(testing::pixelAt(image, 4, 4, scale), palette.background)) << modeName;
      EXPECT_TRUE(near(at(gallery.primary, QPoint(3, 20)), palette.accent)) << modeName;
      EXPECT_TRUE(near(at(gallery.disabled, QPoint(3, 20)), palette.surfaceRaised)) << modeName;
      EXPECT_TRUE(near(at(gallery.focused, QPoint(1, 20)), palette.textPrimary)) << modeName;
      EXPECT_TRUE(near(at(gallery.card, QPoint(gallery.card->width() - 4, 20)), palette.surface)) << modeName;
      EXPECT_TRUE(near(at(gallery.field, QPoint(gallery.field->width() - 6, 10)), palette.surfaceRaised))
          << modeName;
    }
    expectNoClippedLabels(&gallery.page, modeName);
    for (ZelkButton* button : gallery.buttons) {
      EXPECT_GE(button->width(), button->sizeHint().width()) << modeName << ": " << button->text().toStdString();
    }

    // The theme menu as it opens.
    auto* menuButton = gallery.page.findChild<ThemeModeMenu*>();
    menuButton->popup()->adjustSize();
    for (qreal scale : {1.0, 2.0}) {
      save(renderWidget(menuButton->popup(), scale),
           QStringLiteral("theme_menu_%1_%2x").arg(QLatin1String(modeName)).arg(scale));
    }

    // The task centre of an empty queue.
    BackgroundJobQueue queue;
    QueueTaskCenter tasks(queue);
    tasks.resize(480, 260);
    tasks.show();
    for (qreal scale : {1.0, 2.0}) {
      save(renderWidget(&tasks, scale), QStringLiteral("task_center_%1_%2x").arg(QLatin1String(modeName)).arg(scale));
    }
    expectNoClippedLabels(&tasks, modeName);

    save(paletteSheet(dark), QStringLiteral("palettes_%1").arg(QLatin1String(modeName)));
  }
  ZelkThemeContext::instance().reset();
}

// The account centre's cards over sample sessions and metrics states.
QWidget* accountCardsPage() {
  using namespace account;
  auto* page = new QWidget();
  page->setAutoFillBackground(true);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(17, 12, 17, 12);
  column->setSpacing(11);
  const AuthSession google(AuthStatus::authenticated, QStringLiteral("Ana Lima"), QStringLiteral("google"),
                           {QStringLiteral("github")}, QStringLiteral("u-1"), QStringLiteral("ana@example.com"));
  const AuthSession email(AuthStatus::authenticated, QStringLiteral("Mia"), std::nullopt, {}, QStringLiteral("u-2"),
                          QStringLiteral("mia@example.com"));
  auto* profiles = new QHBoxLayout();
  profiles->setSpacing(11);
  for (const std::optional<AuthSession>& session :
       {std::optional<AuthSession>(google), std::optional<AuthSession>(email), std::optional<AuthSession>()}) {
    auto* card = new DashboardCard({.title = QStringLiteral("AUTHENTICATION"),
                                    .subtitle = QStringLiteral("Profile and sign-in methods"),
                                    .child = new AuthenticationProfileCardView(
                                        AccountCloudSnapshot::localOnly({}, session), [] {}, [] {})});
    card->setFixedWidth(460);
    profiles->addWidget(card, 0, Qt::AlignTop);
  }
  column->addLayout(profiles);
  auto* summary = new QHBoxLayout();
  summary->setSpacing(11);
  for (DashboardCard* card : {planSummaryCard(AccountCloudSnapshot::localOnly({}, google)),
                              planSummaryCard(AccountCloudSnapshot::localOnly({}, AuthSession::guest())), creditsCard(),
                              quickActionsCard([] {}, [] {}), quickActionsCard({}, {})}) {
    card->setFixedWidth(320);
    summary->addWidget(card, 0, Qt::AlignTop);
  }
  column->addLayout(summary);
  const AccountOperationalMetrics figures{
      1'000'000,
      234'567,
      0.5,
      1'500'000,
      {{QStringLiteral("Database"), 1'000'000}, {QStringLiteral("Images"), 500'000}}};
  auto* metrics = new QHBoxLayout();
  metrics->setSpacing(11);
  for (const MetricsState& state :
       {MetricsState::loading(), MetricsState::error(std::make_exception_ptr(std::runtime_error("walk failed"))),
        MetricsState::data(std::nullopt), MetricsState::data(figures)}) {
    auto* cards = new OperationalMetricsCards();
    cards->setState(state, 320);
    cards->setFixedWidth(320);
    metrics->addWidget(cards, 0, Qt::AlignTop);
  }
  column->addLayout(metrics);
  column->addStretch(1);
  return page;
}

TEST(Gallery, AccountCentreCards) {
  for (const bool dark : {false, true}) {
    const char* modeName = dark ? "dark" : "light";
    const ZelkThemeData theme = dark ? ZelkTheme::dark() : ZelkTheme::light();
    ZelkThemeContext::instance().apply(theme);
    const ZelkPalette& palette = *theme.palette;
    std::unique_ptr<QWidget> page(accountCardsPage());
    page->resize(page->sizeHint().expandedTo(QSize(1420, 0)));
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    auto* plan = page->findChildren<account::DashboardCard*>().value(3);
    ASSERT_NE(plan, nullptr);
    for (qreal scale : {1.0, 2.0}) {
      const QImage image = renderWidget(page.get(), scale);
      save(image, QStringLiteral("account_cards_%1_%2x").arg(QLatin1String(modeName)).arg(scale));
      const QPoint inside = plan->mapTo(page.get(), QPoint(plan->width() - 4, 6));
      EXPECT_TRUE(near(testing::pixelAt(image, inside.x(), inside.y(), scale), palette.surface)) << modeName;
    }
  }
  ZelkThemeContext::instance().reset();
}

TEST(Gallery, FieldsListsFocusNoticeAndDialogs) {
  for (const bool dark : {false, true}) {
    const QLatin1String mode(dark ? "dark" : "light");
    const ZelkThemeData theme = dark ? ZelkTheme::dark() : ZelkTheme::light();
    ZelkThemeContext::instance().apply(theme);
    const ZelkPalette& palette = *theme.palette;

    FieldsPage fields;
    buildFieldsPage(fields);
    fields.page.resize(fields.page.sizeHint().expandedTo(QSize(760, 0)));
    fields.page.show();
    // Edit once the list is laid out, as a user would.
    QCoreApplication::processEvents();
    fields.list->editItem(fields.list->item(2));
    for (qreal scale : {1.0, 2.0}) {
      const QImage image = renderWidget(&fields.page, scale);
      save(image, QStringLiteral("fields_and_lists_%1_%2x").arg(mode).arg(scale));
      const auto at = [&](QWidget* widget, QPoint point) {
        const QPoint p = widget->mapTo(&fields.page, point);
        return testing::pixelAt(image, p.x(), p.y(), scale);
      };
      EXPECT_TRUE(near(at(fields.notes, QPoint(200, 70)), palette.surfaceRaised)) << mode.data();
      EXPECT_TRUE(near(at(fields.table, QPoint(200, 120)), palette.surface)) << mode.data();
      EXPECT_TRUE(near(at(fields.notice, QPoint(fields.notice->width() / 2, 3)), theme.snackBar.background))
          << mode.data();
    }
    EXPECT_EQ(fields.notice->width(), theme.snackBar.width);
    EXPECT_EQ(QFontInfo(fields.hinted->font()).pixelSize(), theme.input.hintSize);
    expectNoClippedLabels(&fields.page, mode.data());

    // Push buttons with keyboard focus, and a dialog just opened, whose first
    // button has the focus but no frame.
    QList<std::pair<QString, QImage>> focusShots[2];
    const auto focused = [&](const QString& caption, const QString& variant, bool isDefault) {
      QWidget window;
      auto* layout = new QHBoxLayout(&window);
      auto* button = new QPushButton(caption);
      button->setDefault(isDefault);
      if (!variant.isEmpty()) setButtonVariant(button, variant);
      layout->addWidget(button);
      window.show();
      window.activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
      // Opening the window focused it already, which draws no frame.
      button->clearFocus();
      button->setFocus(Qt::TabFocusReason);
      for (int i = 0; i < 2; ++i) focusShots[i].append({caption, renderWidget(&window, i + 1)});
      EXPECT_TRUE(near(testing::pixelAt(renderWidget(button), 1, button->height() / 2), palette.textPrimary))
          << caption.toStdString();
    };
    focused(QStringLiteral("Neutral, Tab"), {}, false);
    focused(QStringLiteral("Filled, Tab"), QStringLiteral("filled"), false);
    focused(QStringLiteral("Text, Tab"), QStringLiteral("text"), false);
    {
      QDialog dialog;
      auto* layout = new QHBoxLayout(&dialog);
      auto* first = new QPushButton(QStringLiteral("Keep"));
      first->setAutoDefault(false);
      auto* second = new QPushButton(QStringLiteral("Discard"));
      second->setAutoDefault(false);
      layout->addWidget(first);
      layout->addWidget(second);
      dialog.show();
      dialog.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
      ASSERT_TRUE(first->hasFocus());
      EXPECT_FALSE(near(testing::pixelAt(renderWidget(first), 1, first->height() / 2), palette.textPrimary));
      for (int i = 0; i < 2; ++i) {
        focusShots[i].append({QStringLiteral("Dialog just opened"), renderWidget(&dialog, i + 1)});
      }
    }
    for (int i = 0; i < 2; ++i) {
      save(strip(focusShots[i], i + 1, palette), QStringLiteral("button_focus_%1_%2x").arg(mode).arg(i + 1));
    }

    // The account dialogs and the router's failure page.
    AppRouter router{AppRouterConfig{}};
    std::vector<std::unique_ptr<QWidget>> dialogs;
    dialogs.emplace_back(new OAuthClientIdDialog(QStringLiteral("OpenAI")));
    dialogs.emplace_back(new ManagedOAuthConfigurationDialog(QStringLiteral("Google Drive")));
    dialogs.emplace_back(new AddSignInMethodDialog({{QStringLiteral("google"), QStringLiteral("Google")},
                                                    {QStringLiteral("github"), QStringLiteral("GitHub")}}));
    dialogs.emplace_back(new AddSignInMethodDialog({}));
    QList<std::pair<QString, QImage>> dialogShots[2];
    for (const auto& dialog : dialogs) {
      dialog->resize(dialog->sizeHint().expandedTo(QSize(360, 0)));
      dialog->show();
      for (int i = 0; i < 2; ++i) dialogShots[i].append({dialog->windowTitle(), renderWidget(dialog.get(), i + 1)});
      expectNoClippedLabels(dialog.get(), mode.data());
    }
    for (int i = 0; i < 2; ++i) {
      save(strip(dialogShots[i], i + 1, palette), QStringLiteral("account_dialogs_%1_%2x").arg(mode).arg(i + 1));
    }
    RouterErrorPage failure(router, QStringLiteral("No route for /nowhere?x=1"));
    failure.resize(640, 360);
    failure.show();
    for (qreal scale : {1.0, 2.0}) {
      save(renderWidget(&failure, scale), QStringLiteral("router_failure_%1_%2x").arg(mode).arg(scale));
    }
    expectNoClippedLabels(&failure, mode.data());
  }
  ZelkThemeContext::instance().reset();
}

TEST(Gallery, SplashAtWideAndCompactSizes) {
  for (const bool dark : {false, true}) {
    const char* modeName = dark ? "dark" : "light";
    ZelkThemeContext::instance().apply(dark ? ZelkTheme::dark() : ZelkTheme::light());
    for (const QSize size : {QSize(1280, 720), QSize(480, 800)}) {
      testing::FakeSplashTimerSource timers;
      SplashScreen splash(nullptr, SplashScreen::kDefaultDurationMs, &timers);
      splash.resize(size);
      for (qreal scale : {1.0, 2.0}) {
        const QImage image = renderWidget(&splash, scale);
        save(image, QStringLiteral("splash_%1x%2_%3_%4x")
                        .arg(size.width())
                        .arg(size.height())
                        .arg(QLatin1String(modeName))
                        .arg(scale));
        // Its own colours, whatever the theme: the page and the logo's
        // purple at the centre of the stage.
        EXPECT_TRUE(near(testing::pixelAt(image, 1, size.height() - 2, scale), QColor(0x05, 0x05, 0x0D)));
        // Above the glyph, inside the disc.
        const QRectF logo = splash.logoRect();
        const QColor disc = testing::pixelAt(image, static_cast<int>(logo.center().x()),
                                             static_cast<int>(logo.center().y() - 0.33 * logo.height()), scale);
        EXPECT_GT(disc.blue(), disc.green() + 60) << modeName;
      }
    }
  }
  ZelkThemeContext::instance().reset();
}

}  // namespace
}  // namespace zelk
