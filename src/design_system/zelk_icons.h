#pragma once
// The app's own line icons (SVG under assets/icons), drawn in any colour.
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QPainter;

namespace zelk {

class ZelkIcons {
 public:
  static inline const QString kPalette = QStringLiteral("palette");
  static inline const QString kBrightnessAuto = QStringLiteral("brightness_auto");
  static inline const QString kLightMode = QStringLiteral("light_mode");
  static inline const QString kDarkMode = QStringLiteral("dark_mode");
  static inline const QString kCheck = QStringLiteral("check");
  static inline const QString kImageUnavailable = QStringLiteral("image_unavailable");
  static inline const QString kChevronDown = QStringLiteral("chevron_down");
  static inline const QString kChevronUp = QStringLiteral("chevron_up");
  static inline const QString kRadioDot = QStringLiteral("radio_dot");
  static inline const QString kShield = QStringLiteral("shield");
  static inline const QString kBuildCircle = QStringLiteral("build_circle");
  static inline const QString kRefresh = QStringLiteral("refresh");
  static inline const QString kLock = QStringLiteral("lock");
  static inline const QString kVisibility = QStringLiteral("visibility");
  static inline const QString kVisibilityOff = QStringLiteral("visibility_off");
  static inline const QString kConstruction = QStringLiteral("construction");
  static inline const QString kWarning = QStringLiteral("warning");
  static inline const QString kInfo = QStringLiteral("info");
  static inline const QString kSettings = QStringLiteral("settings");
  static inline const QString kAdd = QStringLiteral("add");
  static inline const QString kMail = QStringLiteral("mail");
  static inline const QString kBlock = QStringLiteral("block");
  static inline const QString kArrowForward = QStringLiteral("arrow_forward");
  static inline const QString kChevronRight = QStringLiteral("chevron_right");
  static inline const QString kPremium = QStringLiteral("premium");
  static inline const QString kCode = QStringLiteral("code");
  static inline const QString kWindow = QStringLiteral("window");
  static inline const QString kPhone = QStringLiteral("phone");
  static inline const QString kLetterG = QStringLiteral("letter_g");
  static inline const QString kTimeline = QStringLiteral("timeline");
  static inline const QString kMovie = QStringLiteral("movie");
  static inline const QString kEdit = QStringLiteral("edit");
  static inline const QString kDeleteOutline = QStringLiteral("delete_outline");
  static inline const QString kZoomIn = QStringLiteral("zoom_in");
  static inline const QString kZoomOut = QStringLiteral("zoom_out");
  static inline const QString kPlay = QStringLiteral("play");
  static inline const QString kArrowBack = QStringLiteral("arrow_back");

  // The resource path of an icon.
  static QString path(const QString& name);
  // The icon at `size` logical pixels in `color`; an empty pixmap for an
  // unknown name. Drawn once and then kept in the pixmap cache, as most are
  // painted on every repaint (off the GUI thread it is drawn each time).
  static QPixmap pixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio = 1.0);
  static QIcon icon(const QString& name, const QColor& color, int size = 24);
  // A copy of the icon's SVG in `color`, written once into `folder`, for
  // style sheets (which take images only as files). Empty when the icon is
  // unknown or the file cannot be written.
  static QString tintedFile(const QString& name, const QColor& color, const QString& folder);
};

// The pixel ratio of what `painter` really draws on: the window's backing
// store, or the image a widget is rendered into.
qreal paintPixelRatio(QPainter& painter);

}  // namespace zelk
