// The screenshot tour: every scene set the test areas register (their
// `*_tour_scenes.cpp` files, see support/tour/tour_scenes.h) shown offscreen
// in the light and the dark theme, one PNG each in $ZELK_TOUR_DIR/<theme>
// (a temporary folder when unset). Each set is one test. A scene fails the
// tour when it does not get ready, when its screen is still loading at the
// bound, when its picture draws next to nothing, or when a label renders
// the hostile name of the sample data as markup.
#include "core/diagnostics/error_hooks.h"
#include "design_system/zelk_theme_context.h"
#include "design_system/zelk_theme_variant.h"
#include "support/async/wait_until.h"
#include "support/tour/tour_scenes.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolButton>

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <deque>
#include <functional>
#include <future>
#include <iostream>
#include <utility>

namespace zelk::testing {
namespace {

constexpr QSize kWindowSize(1280, 720);
// Below this share of pixels that differ from the most common colour, a
// picture counts as an empty area.
constexpr double kMinimumInkShare = 0.001;
// How long a scene may take to get ready and to load what it shows; a guard
// against a picture that would wait forever, not a measurement.
constexpr qint64 kReadyBoundMilliseconds = 30'000;

// A cross-fade or a slide caught half way; endless animations (busy
// indicators) never end, so they do not count.
const TourLoading kAnimations("animations", [](QWidget* page) {
  const QList<QAbstractAnimation*> animations = page->findChildren<QAbstractAnimation*>();
  return std::any_of(animations.begin(), animations.end(), [](QAbstractAnimation* animation) {
    return animation->state() == QAbstractAnimation::Running && animation->loopCount() >= 0;
  });
});

// Every second pixel of every second line is enough to tell a page from an
// empty area, and keeps the tour quick. A picture draws next to nothing when
// one colour covers all but a share of it below the bound; such a colour
// covers most of it, so a majority vote finds the only candidate in one pass
// and a second pass counts it, with no table of colours.
bool drawsNextToNothing(const QImage& image) {
  QRgb candidate = 0;
  qint64 votes = 0;
  for (int y = 0; y < image.height(); y += 2) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); x += 2) {
      if (votes == 0) candidate = line[x];
      votes += line[x] == candidate ? 1 : -1;
    }
  }
  qint64 total = 0;
  qint64 most = 0;
  for (int y = 0; y < image.height(); y += 2) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); x += 2, ++total) most += line[x] == candidate ? 1 : 0;
  }
  return total == 0 || double(total - most) / double(total) < kMinimumInkShare;
}

// An RGB32 picture as a PNG without row filters, at zlib's fastest level.
// QImage::save tries every filter on every row, which took more than half
// of a picture's saving and made no smaller file of a screen.
bool savePicture(const QImage& image, const QString& file) {
  std::FILE* out = std::fopen(QFile::encodeName(file).constData(), "wb");
  if (out == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  volatile bool written = false;
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, out);
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    // RGB32 rows are B, G, R and an unused byte in memory.
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < image.height(); ++y) png_write_row(png, image.constScanLine(y));
    png_write_end(png, nullptr);
    written = true;
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(out) == 0 && written;
}

// Saving a picture and checking it take about as long as drawing it, so
// workers do that while the tour draws the next scenes; a few at a time,
// as each holds its picture. What they find is reported as the tour goes.
class PictureChecks {
 public:
  ~PictureChecks() { settleAll(); }
  // `check` answers an empty string when the picture is fine, else what is
  // wrong with it; `scene` names the scene in a failure.
  void add(const QString& scene, std::function<QString()> check) {
    if (m_pending.size() >= kAtOnce) settleOldest();
    m_pending.push_back({scene, std::async(std::launch::async, std::move(check))});
  }
  void settleAll() {
    while (!m_pending.empty()) settleOldest();
  }

 private:
  static constexpr std::size_t kAtOnce = 3;
  void settleOldest() {
    auto [scene, result] = std::move(m_pending.front());
    m_pending.pop_front();
    const QString problem = result.get();
    EXPECT_TRUE(problem.isEmpty()) << scene.toStdString() << ": " << problem.toStdString();
  }
  std::deque<std::pair<QString, std::future<QString>>> m_pending;
};

// How many windows deep `window` was opened from `scene`: 1 for one the
// scene opened itself, 2 for one opened from that (a chooser over an
// editor), and so on; 0 when the scene did not open it.
int openedDepth(QWidget* scene, QWidget* window) {
  int depth = 0;
  for (QWidget* opened = window; opened != scene;) {
    QWidget* opener = opened->parentWidget();
    if (opener == nullptr) return 0;
    ++depth;
    if (opener == scene || scene->isAncestorOf(opener)) return depth;
    opened = opener->window();
  }
  return 0;
}

// The windows a scene opened over itself (dialogs, menus), which a grab of
// the scene leaves out, in the order they stand over it.
QList<QWidget*> windowsOver(QWidget* scene) {
  QList<std::pair<int, QWidget*>> found;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window == scene || !window->isVisible()) continue;
    if (qobject_cast<QDialog*>(window) == nullptr && qobject_cast<QMenu*>(window) == nullptr) continue;
    if (const int depth = openedDepth(scene, window); depth > 0) found.push_back({depth, window});
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  QList<QWidget*> over;
  for (const auto& [depth, window] : found) over << window;
  return over;
}

// The labels of the scene and of what it opened that render the tour's
// hostile name as markup: a label left to guess takes text that starts like
// HTML for HTML.
QStringList labelsRenderingMarkup(QWidget* scene) {
  QStringList found;
  QList<QWidget*> roots = windowsOver(scene);
  roots.prepend(scene);
  for (QWidget* root : roots) {
    QList<QLabel*> labels = root->findChildren<QLabel*>();
    if (auto* label = qobject_cast<QLabel*>(root)) labels.prepend(label);
    for (QLabel* label : labels) {
      const QString text = label->text();
      if (!text.contains(tourHostileMarker())) continue;
      const bool rich = label->textFormat() == Qt::RichText ||
                        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
      if (rich) found << (label->objectName().isEmpty() ? QString::fromLatin1(label->metaObject()->className())
                                                          : label->objectName()) + QStringLiteral(": ") + text;
    }
  }
  return found;
}

// The scene with the dialogs and menus it opened drawn over it, as a window
// shows them: those are windows of their own, which a grab of the scene
// leaves out. The offscreen screen is smaller than most scenes and pushes
// them onto itself, so they are placed here as on a screen large enough: a
// dialog in the middle, a menu below its button, inside the scene.
QImage picture(QWidget* scene) {
  QImage image = scene->grab().toImage().convertToFormat(QImage::Format_RGB32);
  QList<QWidget*> over = windowsOver(scene);
  // Menus open over dialogs.
  std::stable_sort(over.begin(), over.end(), [](QWidget* a, QWidget* b) {
    return qobject_cast<QMenu*>(a) == nullptr && qobject_cast<QMenu*>(b) != nullptr;
  });
  QPainter painter(&image);
  for (QWidget* window : over) {
    const QImage shown = window->grab().toImage();
    QPoint at = QRect(QPoint(0, 0), scene->size()).center() - QRect(QPoint(0, 0), window->size()).center();
    if (qobject_cast<QMenu*>(window) != nullptr) {
      QWidget* opener = window->parentWidget();
      at = opener->mapTo(scene, QPoint(0, opener->height()));
      at.setX(std::clamp(at.x(), 0, std::max(0, scene->width() - window->width())));
      painter.drawImage(at, shown);
      continue;
    }
    // A modal dialog dims what it stands over; the line stands in for the
    // window's frame.
    painter.fillRect(image.rect(), QColor(0, 0, 0, 90));
    painter.drawImage(at, shown);
    painter.setPen(QColor(128, 128, 128));
    painter.drawRect(QRect(at, window->size()).adjusted(-1, -1, 0, 0));
  }
  return image;
}

// Button, action, tab and menu texts of the scene and of the dialogs and
// menus it opened that Qt would show with a shortcut underline in place of
// an "&" the text holds.
QStringList shortcutMarks(QWidget* scene) {
  QList<QWidget*> windows{scene};
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window != scene && window->isVisible() && openedDepth(scene, window) > 0) windows << window;
  }
  QStringList found;
  const auto check = [&found](const QString& text) {
    if (QString(text).remove(QStringLiteral("&&")).contains(QLatin1Char('&'))) found << text;
  };
  for (QWidget* window : windows) {
    // Buttons that paint their own text (explorer rows, section headers)
    // draw it as written; the stock ones draw "&" as an underline.
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
      if (qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button) ||
          qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)) {
        check(button->text());
      }
    }
    for (QAction* action : window->findChildren<QAction*>()) check(action->text());
    for (QMenu* menu : window->findChildren<QMenu*>()) check(menu->title());
    if (auto* menu = qobject_cast<QMenu*>(window)) {
      for (QAction* action : menu->actions()) check(action->text());
    }
    for (QTabBar* tabs : window->findChildren<QTabBar*>()) {
      for (int i = 0; i < tabs->count(); ++i) check(tabs->tabText(i));
    }
  }
  found.removeDuplicates();
  return found;
}

class Tour : public ::testing::TestWithParam<std::size_t> {
 protected:
  Tour() {
    if (qEnvironmentVariableIsSet("ZELK_TOUR_DIR")) {
      m_folder = qEnvironmentVariable("ZELK_TOUR_DIR");
    } else {
      m_temporary.setAutoRemove(false);
      m_folder = m_temporary.path();
    }
  }
  ~Tour() override { ZelkThemeContext::instance().reset(); }

  // Takes the picture; a worker saves it and reports what is wrong with it.
  void take(QWidget* widget, const QString& theme, const QString& name) {
    const QImage image = picture(widget);
    const QString folder = m_folder + '/' + theme;
    QDir().mkpath(folder);
    m_checks.add(theme + ' ' + name, [image, folder, name]() -> QString {
      if (!savePicture(image, folder + '/' + name + ".png")) {
        return QStringLiteral("the picture was not saved");
      }
      if (drawsNextToNothing(image)) return QStringLiteral("an empty area");
      return {};
    });
  }

  QString m_folder;
  QTemporaryDir m_temporary;
  PictureChecks m_checks;
};

TEST_P(Tour, EverySceneInLightAndDark) {
  const TourSceneSet& set = tourSceneSets()[GetParam()];
  std::cout << "Tour pictures: " << m_folder.toStdString() << std::endl;
  for (const auto& [theme, data] : {std::pair{QStringLiteral("light"), lightTheme(ZelkThemeVariant::zelkPurple)},
                                    std::pair{QStringLiteral("dark"), darkTheme(ZelkThemeVariant::zelkPurple)}}) {
    ZelkThemeContext::instance().apply(data);
    // A fresh fixture per theme, so every theme starts afresh.
    std::unique_ptr<TourFixture> fixture = set.fixture();
    for (const TourScene& scene : set.scenes(*fixture)) {
      SCOPED_TRACE((theme + ' ' + set.picturePrefix + scene.name).toStdString());
      std::unique_ptr<QWidget> widget;
      try {
        widget.reset(scene.make());
        widget->resize(kWindowSize);
        widget->show();
      } catch (...) {
        ADD_FAILURE() << "threw: " << errorText(std::current_exception()).toStdString();
        continue;
      }
      QElapsedTimer bound;
      bound.start();
      bool ready = false;
      QStringList loading;
      while (bound.elapsed() < kReadyBoundMilliseconds) {
        ready = scene.ready(widget.get());
        loading = tourStillLoading(widget.get());
        if (ready && loading.isEmpty()) break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      }
      EXPECT_TRUE(ready) << "the scene did not get ready";
      EXPECT_TRUE(loading.isEmpty()) << "still loading: " << loading.join(", ").toStdString();
      drainEvents();
      const QStringList markup = labelsRenderingMarkup(widget.get());
      EXPECT_TRUE(markup.isEmpty()) << "outside text rendered as markup: " << markup.join(" | ").toStdString();
      take(widget.get(), theme, set.picturePrefix + scene.name);
      const QStringList marks = shortcutMarks(widget.get());
      EXPECT_TRUE(marks.isEmpty()) << "shows \"&\" as a shortcut mark: " << marks.join(" | ").toStdString();
      scene.after();
      widget.reset();
      drainEvents();
    }
    fixture.reset();
  }
  m_checks.settleAll();
}

INSTANTIATE_TEST_SUITE_P(Scenes, Tour, ::testing::Range(std::size_t(0), tourSceneSets().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           return tourSceneSets()[info.param].name.toStdString();
                         });

}  // namespace
}  // namespace zelk::testing
