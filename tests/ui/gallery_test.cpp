// Renders every building block, the standard widgets under the theme, the
// palettes and the splash in light and dark, at 100 % and 200 %, into PNG
// files for people to look at (the folder is printed). The checks below
// catch what a picture would show: wrong colours and clipped text.
#include "app/splash/splash_screen.h"
#include "core/jobs/background_job_queue.h"
#include "core/theme/theme_mode_menu.h"
#include "design_system/brand_logo.h"
#include "design_system/zelk_button.h"
#include "design_system/zelk_card.h"
#include "design_system/zelk_logo.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme.h"
#include "design_system/zelk_theme_context.h"
#include "design_system/zelk_theme_variant.h"
#include "fake_splash_timer_source.h"
#include "features/task_center/presentation/queue_task_center.h"
#include "shared/scale_comparison_view.h"
#include "theme_test_providers.h"
#include "ui_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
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
  text->setProperty("zelkVariant", QStringLiteral("text"));
  auto* off = new QPushButton(QStringLiteral("Off"));
  off->setEnabled(false);
  auto* progress = new QProgressBar;
  progress->setValue(60);
  progress->setFixedWidth(120);
  auto* slider = new QSlider(Qt::Horizontal);
  slider->setValue(40);
  slider->setFixedWidth(120);
  layout->addWidget(row({ok, cancel, text, off, progress, slider}));

  auto* tabs = new QTabBar;
  tabs->addTab(QStringLiteral("Overview"));
  tabs->addTab(QStringLiteral("Story"));
  tabs->addTab(QStringLiteral("Timeline"));
  auto* notice = new QFrame;
  setSurfaceRole(notice, QStringLiteral("notice"));
  auto* noticeLayout = new QHBoxLayout(notice);
  noticeLayout->setContentsMargins(12, 6, 6, 6);
  auto* noticeText = new QLabel(QStringLiteral("Save failed: disk full"));
  noticeLayout->addWidget(noticeText);
  noticeLayout->addWidget(new QPushButton(QStringLiteral("Retry")));
  notice->setFixedWidth(340);
  layout->addWidget(row({tabs, notice}));

  layout->addWidget(sectionTitle(QStringLiteral("ScaleComparisonView")));
  auto* scale = new ScaleComparisonView({{QStringLiteral("Human"), 185}, {QStringLiteral("Asset"), 190}});
  scale->setFixedWidth(300);
  layout->addWidget(row({scale}));
  layout->addStretch();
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
