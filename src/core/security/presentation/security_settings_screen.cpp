#include "core/security/presentation/security_settings_screen.h"

#include "design_system/zelk_app_bar.h"
#include "design_system/zelk_icon_view.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_qt_style.h"
#include "design_system/zelk_theme_context.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace zelk {

namespace {

constexpr int kRowPadding = 16;

// A switch that is off and stays off: drawn in the disabled look, ignores
// every press.
class InertSwitch final : public QWidget {
 public:
  explicit InertSwitch(QWidget* parent = nullptr) : QWidget(parent) {
    setObjectName(QStringLiteral("security-encryption-switch"));
    setFixedSize(52, 32);
    setEnabled(false);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Enkripsi Proyek"));
    connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, this, [this] { update(); });
  }
  bool isOn() const { return false; }

 protected:
  void paintEvent(QPaintEvent*) override {
    const ZelkPalette& palette = ZelkThemeContext::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(withAlpha(palette.textPrimary, 0.12), 2));
    painter.setBrush(withAlpha(palette.surfaceHigh, 0.5));
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(palette.textPrimary, 0.38));
    const qreal knob = 16;
    painter.drawEllipse(QRectF(track.left() + 7, track.center().y() - knob / 2, knob, knob));
  }
};

QWidget* entry(const QString& objectName, QWidget* leading, const QString& title, const QString& subtitle,
               QWidget* trailing) {
  auto* row = new QWidget;
  row->setObjectName(objectName);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(kRowPadding, 12, kRowPadding, 12);
  layout->setSpacing(16);
  if (leading != nullptr) layout->addWidget(leading, 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* titleLabel = new QLabel(title);
  titleLabel->setObjectName(objectName + QStringLiteral("-title"));
  setTextRole(titleLabel, ZelkTextRole::bodyLarge);
  texts->addWidget(titleLabel);
  if (!subtitle.isEmpty()) {
    auto* subtitleLabel = new QLabel(subtitle);
    subtitleLabel->setObjectName(objectName + QStringLiteral("-subtitle"));
    setFieldHint(subtitleLabel);
    texts->addWidget(subtitleLabel);
  }
  layout->addLayout(texts, 1);
  if (trailing != nullptr) layout->addWidget(trailing, 0, Qt::AlignVCenter);
  return row;
}

}  // namespace

SecuritySettingsScreen::SecuritySettingsScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("security-settings-screen"));
  setAttribute(Qt::WA_StyledBackground);
  setSurfaceRole(this, QStringLiteral("canvas"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(new ZelkAppBar(QStringLiteral("Keamanan & Enkripsi"), this));

  layout->addWidget(entry(QStringLiteral("security-encryption"), nullptr, QStringLiteral("Enkripsi Proyek"),
                          QStringLiteral("Enkripsi data proyek saat disimpan"), new InertSwitch));
  auto* divider = new QFrame(this);
  divider->setObjectName(QStringLiteral("security-divider"));
  divider->setFrameShape(QFrame::HLine);
  divider->setFixedHeight(1);
  const auto paintDivider = [divider] {
    divider->setStyleSheet(QStringLiteral("background-color: %1; border: none;")
                               .arg(ZelkThemeContext::palette().divider.name()));
  };
  paintDivider();
  connect(&ZelkThemeContext::instance(), &ZelkThemeContext::themeChanged, divider, paintDivider);
  layout->addWidget(divider);
  const auto secondary = [](const ZelkPalette& p) { return p.textSecondary; };
  layout->addWidget(entry(QStringLiteral("security-change-passphrase"),
                          new ZelkIconView(QStringLiteral("password"), 24, secondary),
                          QStringLiteral("Ubah Passphrase"), QString(),
                          new ZelkIconView(QStringLiteral("chevron_right"), 24, secondary)));
  layout->addStretch();
}

}  // namespace zelk
