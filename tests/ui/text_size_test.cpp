// No text under 11 px on screen: every text a poster draws at reading size,
// at the window sizes the app shows posters in, measured where it lands after
// the poster's scale (and drawn whole), and every text size the sources fix
// by number. Posters show whole by default, their reading size one step away.
#include "features/account/presentation/account_overview_poster.h"
#include "features/bible/presentation/world_poster_blueprints.h"
#include "features/character/presentation/character_poster.h"
#include "features/poster/presentation/blueprint_poster.h"
#include "features/poster/presentation/poster_canvas.h"
#include "features/poster/presentation/poster_size_choice.h"
#include "features/projects/presentation/project_overview_blueprint.h"
#include "features/production_assets/presentation/production_blueprints.h"
#include "features/wardrobe/presentation/wardrobe_poster.h"
#include "features/weapon/presentation/weapon_poster.h"
#include "design_system/zelk_theme.h"
#include "design_system/zelk_theme_variant.h"
#include "support/async/blocking_wait.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QRegularExpression>
#include <QTextItem>

#include <cmath>
#include <functional>

namespace zelk {
namespace {

using testing::drainEvents;

constexpr double kSmallestText = 11;

struct DrawnText {
  QString text;
  double pixels;
};

// A paint engine that draws nothing and notes each text with the pixel size
// it lands at: its font's size times the scale the painter applies.
class TextProbeEngine final : public QPaintEngine {
 public:
  TextProbeEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState& state) override {
    if (state.state() & QPaintEngine::DirtyTransform) m_transform = state.transform();
  }
  void drawTextItem(const QPointF&, const QTextItem& item) override {
    const QFont font = item.font();
    const double size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
    const double scale = std::sqrt(std::abs(m_transform.determinant()));
    texts.push_back({item.text(), size * scale});
  }
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
  void drawPath(const QPainterPath&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawRects(const QRectF*, int) override {}
  void drawLines(const QLineF*, int) override {}
  void drawEllipse(const QRectF&) override {}
  void drawPoints(const QPointF*, int) override {}
  void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
  Type type() const override { return QPaintEngine::User; }

  std::vector<DrawnText> texts;

 private:
  QTransform m_transform;
};

class TextProbe final : public QPaintDevice {
 public:
  explicit TextProbe(QSize size) : m_size(size) {}
  QPaintEngine* paintEngine() const override { return &m_engine; }
  const std::vector<DrawnText>& texts() const { return m_engine.texts; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth: return m_size.width();
      case PdmHeight: return m_size.height();
      case PdmWidthMM: return m_size.width() * 254 / 960;
      case PdmHeightMM: return m_size.height() * 254 / 960;
      case PdmNumColors: return 0x7fffffff;
      case PdmDepth: return 32;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return 96;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
    }
    return 0;
  }

 private:
  QSize m_size;
  mutable TextProbeEngine m_engine;
};

std::vector<DrawnText> drawnTexts(QWidget& widget) {
  TextProbe probe(widget.size());
  widget.render(&probe);
  EXPECT_FALSE(probe.texts().empty()) << "the probe saw no text at all";
  return probe.texts();
}

// The texts `widget` draws under 11 px, as "<text>" at <size> px.
QStringList smallTexts(QWidget& widget) {
  QStringList small;
  for (const DrawnText& drawn : drawnTexts(widget)) {
    if (drawn.text.trimmed().isEmpty() || drawn.pixels >= kSmallestText - 0.01) continue;
    small << QStringLiteral("\"%1\" at %2 px").arg(drawn.text.trimmed()).arg(drawn.pixels, 0, 'f', 1);
  }
  small.removeDuplicates();
  return small;
}

// Adds to `failures` the texts `widget` draws cut by an ellipsis, as
// "<where> cuts "<text>", …".
// With `swatchLabels`, the character palette's "HIGHLIGHT" may be cut: a
// swatch's label gives its width to the colour code in a narrow row, by
// design, once it is at the smallest size.
void noteCutTexts(QWidget& widget, const QString& where, QStringList& failures, bool swatchLabels = false) {
  QStringList cut;
  for (const DrawnText& drawn : drawnTexts(widget)) {
    if (swatchLabels && drawn.text.startsWith(QStringLiteral("HIGHL")) && drawn.text.endsWith(QChar(0x2026))) continue;
    if (drawn.text.contains(QChar(0x2026))) cut << QStringLiteral("\"%1\"").arg(drawn.text.trimmed());
  }
  cut.removeDuplicates();
  if (!cut.isEmpty()) failures << where + QStringLiteral(" cuts ") + cut.join(QStringLiteral(", "));
}

account::AccountOverviewPosterInputs accountPosterInputs() {
  const auto none = [] {};
  return {AccountCloudSnapshot::localOnly({}, AuthSession::guest()),
          std::nullopt,
          AccountCenterInformationArchitecture::resolveTab(QStringLiteral("overview")),
          [](const AccountCenterTab&) {},
          none,
          none,
          none,
          none,
          none,
          none,
          none};
}

QWidget* blueprint(const PosterBlueprint& shown) {
  return new BlueprintPoster(shown, QStringLiteral("Poster"), PosterDocument{}, {}, {}, {});
}

// Every kind of poster the app shows, built empty, as a user first meets it.
std::vector<std::pair<QString, std::function<QWidget*()>>> everyPoster() {
  const auto part = [] { return new QWidget; };
  return {
      {"account overview", [] { return new account::AccountOverviewPoster(accountPosterInputs()); }},
      {"character", [] { return new CharacterPoster({}, {}); }},
      {"weapon", [] { return new WeaponPoster({}, {}); }},
      {"wardrobe", [] { return new WardrobePoster({}, {}); }},
      {"lore", [] { return blueprint(lorePosterBlueprint()); }},
      {"faction", [part] { return blueprint(factionBlueprint(part)); }},
      {"timeline", [part] { return blueprint(timelineBlueprint(part, part)); }},
      {"project overview", [part] { return blueprint(projectOverviewBlueprint({part, part, part, part, part})); }},
      {"creature", [] { return blueprint(creatureBlueprint()); }},
      {"environment", [] { return blueprint(environmentBlueprint()); }},
      {"armor", [] { return blueprint(armorBlueprint()); }},
      {"accessory", [] { return blueprint(accessoryBlueprint()); }},
      {"prop", [] { return blueprint(propBlueprint()); }},
  };
}

PosterCanvas* canvasOf(QWidget& poster) {
  auto* canvas = poster.findChild<PosterCanvas*>();
  EXPECT_NE(canvas, nullptr) << "no poster canvas";
  return canvas;
}

// A poster of `make` shown in a window of `window`.
std::unique_ptr<QWidget> shownPoster(const std::function<QWidget*()>& make, QSize window) {
  std::unique_ptr<QWidget> poster(make());
  poster->resize(window);
  poster->show();
  drainEvents();
  return poster;
}

// The size chosen for each kind of poster is kept for the run: each test
// starts from the default.
class PosterTextSize : public ::testing::Test {
 protected:
  void SetUp() override { PosterSizeChoice::instance().setPreferences(nullptr); }
  void TearDown() override { PosterSizeChoice::instance().setPreferences(nullptr); }
};

TEST_F(PosterTextSize, EveryPosterTextReadsWholeAtElevenPixelsAtReadingSizeInTheWindowsPostersAreShownIn) {
  QStringList failures;
  for (const auto& [name, make] : everyPoster()) {
    for (const QSize window : {QSize(900, 700), QSize(1280, 800), QSize(1920, 1080)}) {
      PosterSizeChoice::instance().setPreferences(nullptr);
      const std::unique_ptr<QWidget> poster = shownPoster(make, window);
      // By default the whole sheet is in view.
      PosterCanvas& canvas = *canvasOf(*poster);
      if (!QRectF(canvas.viewport()->rect()).adjusted(-1, -1, 1, 1).contains(canvas.drawnRect())) {
        failures << QStringLiteral("%1 poster at %2×%3 is not seen whole").arg(name).arg(window.width()).arg(window.height());
      }
      canvas.setReadingSize(true);
      drainEvents();
      // The texts of an empty poster are its own labels and hints: each
      // has the room to be drawn whole.
      noteCutTexts(*poster, QStringLiteral("%1 poster at %2×%3").arg(name).arg(window.width()).arg(window.height()),
                   failures, true);
      const QStringList small = smallTexts(*poster);
      if (small.isEmpty()) continue;
      failures << QStringLiteral("%1 poster at %2×%3: %4")
                      .arg(name)
                      .arg(window.width())
                      .arg(window.height())
                      .arg(small.mid(0, 8).join(QStringLiteral(", ")) +
                           (small.size() > 8 ? QStringLiteral(" and %1 more").arg(small.size() - 8) : QString()));
    }
  }
  EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
}

PosterDocument documentOf(const std::vector<std::pair<const char*, const char*>>& fields) {
  PosterDocument document;
  for (const auto& [key, value] : fields) document.fields.set(QString::fromLatin1(key), QString::fromUtf8(value));
  return document;
}

// The filled sheets as the screenshot tour shows them, whole in its windows:
// titles, header values and labels are drawn whole where the sheet has the
// room (tighter, or smaller), not cut.
TEST_F(PosterTextSize, FilledSheetsDrawTheirTitlesAndValuesWholeInTheToursWindows) {
  const std::vector<std::pair<QString, std::function<QWidget*()>>> sheets{
      {"weapon",
       [] {
         return new WeaponPoster(
             {QStringLiteral("Glass Fang"), QStringLiteral("Glaive"), QStringLiteral("A ceremonial glaive."),
              QStringLiteral("1850 mm"),
              documentOf({{"brand", "Tidewright"}, {"subtitle", "Salt Court arsenal"}, {"affiliation", "Salt Court"},
                          {"class", "Relic"}, {"tagline", "It rings when the tide turns"},
                          {"keywords", "Salt / Tide / Oath"}, {"hero.title", "Glass Fang"}})},
             {});
       }},
      {"wardrobe",
       [] {
         return new WardrobePoster({QStringLiteral("Ember Court Coat"), QStringLiteral("Outerwear"),
                                    QStringLiteral("Court"), QStringLiteral("Worn to the winter court."),
                                    documentOf({{"brand", "Ember Court"}, {"element", "Fire"}, {"colorTone", "Warm"},
                                                {"usage", "Court"}, {"version", "v2"}})},
                                   {});
       }},
      {"prop",
       [] {
         return new BlueprintPoster(propBlueprint(), QStringLiteral("Storm Lantern"),
                                    documentOf({{"subtitle", "Carried on every night watch"},
                                                {"fact.type", "Lantern"},
                                                {"fact.origin", "Old dockyard"},
                                                {"fact.owner", "The ferryman"},
                                                {"fact.status", "Cracked glass"}}),
                                    {}, {}, {});
       }},
      {"creature",
       [] {
         return new BlueprintPoster(creatureBlueprint(), QStringLiteral("Ember Wyrm"),
                                    documentOf({{"subtitle", "The last of the ash wyrms"},
                                                {"fact.type", "Drake"},
                                                {"fact.size", "4 m at the shoulder"},
                                                {"fact.habitat", "Volcanic ridges"},
                                                {"fact.diet", "Sulphur and stone"}}),
                                    {}, {}, {});
       }},
  };
  QStringList failures;
  for (const auto& [name, make] : sheets) {
    for (const QSize window : {QSize(1600, 920), QSize(1440, 960), QSize(1280, 720)}) {
      const std::unique_ptr<QWidget> sheet = shownPoster(make, window);
      noteCutTexts(*sheet, QStringLiteral("%1 sheet at %2×%3").arg(name).arg(window.width()).arg(window.height()),
                   failures);
    }
  }
  EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
}

void turnWheel(PosterCanvas& canvas, QPoint angle, Qt::KeyboardModifiers modifiers) {
  const QPointF at = QRectF(canvas.viewport()->rect()).center();
  QWheelEvent wheel(at, canvas.viewport()->mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(canvas.viewport(), &wheel);
  drainEvents();
}

// The posters a user meets first, at the window sizes of a laptop and a
// small window: the whole sheet in view, its reading size one step away.
TEST_F(PosterTextSize, CharacterAccountAndProjectPostersShowWholeAndReadOneStepAway) {
  const auto part = [] { return new QWidget; };
  const std::vector<std::pair<QString, std::function<QWidget*()>>> posters{
      {"character", [] { return new CharacterPoster({}, {}); }},
      {"account overview", [] { return new account::AccountOverviewPoster(accountPosterInputs()); }},
      {"project overview", [part] { return blueprint(projectOverviewBlueprint({part, part, part, part, part})); }},
  };
  for (const auto& [name, make] : posters) {
    for (const QSize window : {QSize(1280, 800), QSize(900, 700)}) {
      SCOPED_TRACE(QStringLiteral("%1 poster at %2×%3").arg(name).arg(window.width()).arg(window.height()).toStdString());
      PosterSizeChoice::instance().setPreferences(nullptr);
      const std::unique_ptr<QWidget> poster = shownPoster(make, window);
      PosterCanvas& canvas = *canvasOf(*poster);

      // Whole: the sheet inside the view, nothing to scroll to.
      const QRectF view(canvas.viewport()->rect());
      EXPECT_TRUE(view.adjusted(-1, -1, 1, 1).contains(canvas.drawnRect()))
          << "drawn at " << canvas.drawnRect().width() << "×" << canvas.drawnRect().height();
      EXPECT_FALSE(canvas.horizontalScrollBar()->isVisible());
      EXPECT_FALSE(canvas.verticalScrollBar()->isVisible());
      // Its text would read under 11 px, so the control offers reading
      // size, and its tip says at what scale the sheet is shown.
      QPushButton* control = canvas.sizeControl();
      ASSERT_TRUE(control->isVisible());
      EXPECT_EQ(control->text(), QStringLiteral("Show at reading size"));
      const QString scale = QStringLiteral("%1 %").arg(std::lround(canvas.drawnRect().width() * 100 /
                                                                    canvas.stack()->width()));
      EXPECT_TRUE(control->toolTip().startsWith(QStringLiteral("Shown at ") + scale + QLatin1Char('.')))
          << control->toolTip().toStdString() << " for " << scale.toStdString();

      // One click to reading size: every text 11 px or more, scrolling both ways.
      QTest::mouseClick(control, Qt::LeftButton);
      drainEvents();
      EXPECT_TRUE(canvas.readingSize());
      EXPECT_EQ(control->text(), QStringLiteral("Show whole sheet"));
      EXPECT_EQ(smallTexts(*poster), QStringList());
      QScrollBar* across = canvas.horizontalScrollBar();
      QScrollBar* down = canvas.verticalScrollBar();
      ASSERT_TRUE(across->isVisible());
      ASSERT_TRUE(down->isVisible());
      across->setValue(0);
      down->setValue(0);
      turnWheel(canvas, QPoint(0, -120), Qt::ShiftModifier);
      EXPECT_GT(across->value(), 0) << "Shift+wheel scrolls sideways";
      EXPECT_EQ(down->value(), 0);
      turnWheel(canvas, QPoint(0, -120), Qt::NoModifier);
      EXPECT_GT(down->value(), 0) << "the wheel scrolls down";

      // The choice is kept for the kind: the next poster of it opens at reading size.
      {
        // Closed again before the keys below: its window, shown last, is
        // the active one, whose Ctrl+0 is its own.
        const std::unique_ptr<QWidget> again = shownPoster(make, window);
        EXPECT_TRUE(canvasOf(*again)->readingSize());
      }

      // Ctrl+0 and Ctrl+wheel switch back and forth.
      QTest::keyClick(&canvas, Qt::Key_0, Qt::ControlModifier);
      drainEvents();
      EXPECT_FALSE(canvas.readingSize());
      EXPECT_TRUE(view.adjusted(-1, -1, 1, 1).contains(canvas.drawnRect()));
      turnWheel(canvas, QPoint(0, 120), Qt::ControlModifier);
      EXPECT_TRUE(canvas.readingSize());
      turnWheel(canvas, QPoint(0, -120), Qt::ControlModifier);
      EXPECT_FALSE(canvas.readingSize());
    }
  }
}

// A window large enough shows the whole sheet at reading size already:
// there is nothing to switch, so no control.
TEST_F(PosterTextSize, APosterWholeAtReadingSizeOffersNoOtherSize) {
  std::unique_ptr<QWidget> poster(new CharacterPoster({}, {}));
  poster->resize(1700, 1100);
  poster->show();
  drainEvents();
  PosterCanvas& canvas = *canvasOf(*poster);
  EXPECT_GE(canvas.scale(), PosterCanvas::kMinScale);
  EXPECT_FALSE(canvas.sizeControl()->isVisible());
  turnWheel(canvas, QPoint(0, 120), Qt::ControlModifier);
  EXPECT_FALSE(canvas.readingSize());
}

// The probe itself: it sees a text's size after the painter's scale.
TEST(TextSize, TheProbeMeasuresTextAfterThePaintersScale) {
  class Scaled final : public QWidget {
   protected:
    void paintEvent(QPaintEvent*) override {
      QPainter painter(this);
      QFont font = painter.font();
      font.setPixelSize(16);
      painter.setFont(font);
      painter.drawText(QPointF(4, 20), QStringLiteral("whole"));
      painter.scale(0.5, 0.5);
      painter.drawText(QPointF(4, 60), QStringLiteral("halved"));
    }
  } widget;
  widget.resize(200, 80);
  EXPECT_EQ(smallTexts(widget), QStringList{QStringLiteral("\"halved\" at 8.0 px")});
}

TEST(TextSize, EveryTextRoleOfEveryThemeIsElevenPixelsOrMore) {
  for (ZelkThemeVariant variant : kZelkThemeVariants) {
    for (const bool dark : {false, true}) {
      const ZelkThemeData theme = dark ? darkTheme(variant) : lightTheme(variant);
      for (int i = 0; i < kZelkTextRoleCount; ++i) {
        EXPECT_GE(theme.textTheme.styles[std::size_t(i)].size, kSmallestText)
            << name(variant).toStdString() << (dark ? " dark " : " light ") << name(ZelkTextRole(i)).toStdString();
      }
    }
  }
}

// Text sizes the sources fix by number: a pixel size, a UI font, a style
// sheet's font size or the size handed to the app's sized text widgets and
// helpers.
TEST(TextSize, NoSourceSetsATextUnderElevenPixels) {
  const QString root = qEnvironmentVariable("ZELK_SOURCE_DIR") + QStringLiteral("/src/");
  const QString number = QStringLiteral(R"((\d+(?:\.\d+)?))");
  const std::vector<QRegularExpression> sizes{
      QRegularExpression(QStringLiteral(R"(setPixelSize\(\s*%1\s*\))").arg(number)),
      QRegularExpression(QStringLiteral(R"(setPixelSize\([^;]*\?\s*%1\s*:\s*%1\s*\))").arg(number)),
      QRegularExpression(QStringLiteral(R"(setPixelSize\(\s*std::max\(\s*%1\s*,)").arg(number)),
      QRegularExpression(QStringLiteral(R"(uiFont\(\s*%1\s*\))").arg(number)),
      QRegularExpression(QStringLiteral(R"(font-size:\s*%1px)").arg(number)),
      QRegularExpression(QStringLiteral(R"(new ClampedText\([^;]*?,\s*%1\s*,\s*\d+(?:\.\d+)?\s*,\s*\d+\s*,)").arg(number)),
      QRegularExpression(QStringLiteral(R"(new ThemedLabel\([^;]*?,\s*%1\s*,\s*(?:QFont::|\d))").arg(number)),
      QRegularExpression(QStringLiteral(R"(inspectorText\([^;]*?,\s*%1\s*,)").arg(number)),
  };
  QStringList failures;
  int scanned = 0;
  QDirIterator files(root, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString path = files.next();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    ++scanned;
    const QString source = QString::fromUtf8(file.readAll());
    for (const QRegularExpression& size : sizes) {
      for (auto found = size.globalMatch(source); found.hasNext();) {
        const QRegularExpressionMatch match = found.next();
        for (int group = 1; group <= size.captureCount(); ++group) {
          if (match.captured(group).isEmpty() || match.captured(group).toDouble() >= kSmallestText) continue;
          failures << QStringLiteral("%1:%2 %3")
                          .arg(path.mid(root.size()))
                          .arg(source.left(match.capturedStart()).count(QLatin1Char('\n')) + 1)
                          .arg(match.captured().simplified());
          break;
        }
      }
    }
  }
  EXPECT_GT(scanned, 500);
  EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
}

}  // namespace
}  // namespace zelk
