/*
 * Builds radio rows for the mode and chips for the accent, and ties them to two controllers
 * through a ProviderWatcher. A click sends a value to a controller and leaves the marks alone;
 * refresh(), the watcher's callback, reads the values back and sets every mark from them. The rows
 * and chips must be in their lists before refresh() can mark them.
 */
#include "features/settings/presentation/theme_settings_screen.h"

#include "core/async/launch_action.h"
#include "core/state/provider_watcher.h"
#include "core/theme/theme_accent_controller.h"
#include "core/theme/theme_controller.h"
#include "design_system/zelk_app_bar.h"
#include "design_system/zelk_qt_style.h"
#include "features/settings/application/platform_providers.h"
#include "features/settings/presentation/accent_choice.h"
#include "shared/widgets/wrap_layout.h"

#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zelk {

namespace {

constexpr int kChipSpacing = 16;

// A radio row that does not check itself when chosen: it shows the mode the
// controller holds, which changes only once the choice is saved.
class ModeRow final : public QRadioButton {
 public:
  ModeRow(const QString& label, QWidget* parent = nullptr) : QRadioButton(label, parent) {
    // Radio buttons under one parent exclude each other by default, and the checked one then
    // refuses setChecked(false). refresh() sets each row by itself, so that has to be off.
    setAutoExclusive(false);
    setMinimumHeight(40);
  }

 protected:
  // Qt calls this on a click before it emits clicked. Doing nothing keeps the mark where it is,
  // while the signal still goes out.
  void nextCheckState() override {}
};

// The visible label doubles as the key: the constructor, this function and labelForMode() must use
// the same spellings. A label that is neither Dark nor Light means system.
AppThemeMode modeForLabel(const QString& label) {
  if (label == QLatin1String("Dark")) return AppThemeMode::dark;
  if (label == QLatin1String("Light")) return AppThemeMode::light;
  return AppThemeMode::system;
}

QString labelForMode(AppThemeMode mode) {
  switch (mode) {
    case AppThemeMode::dark: return QStringLiteral("Dark");
    case AppThemeMode::light: return QStringLiteral("Light");
    case AppThemeMode::system: return QStringLiteral("System");
  }
  // Reached only by a value outside the named modes, which is then shown as System.
  return QStringLiteral("System");
}

QLabel* heading(const QString& text) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  setTextRole(label, ZelkTextRole::titleMedium);
  return label;
}

}  // namespace

ThemeSettingsScreen::ThemeSettingsScreen(ProviderContainer& providers, QWidget* parent)
    : QWidget(parent), m_watcher(new ProviderWatcher(providers, this, [this] { refresh(); })) {
  setObjectName(QStringLiteral("ThemeSettingsScreen"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(new ZelkAppBar(QStringLiteral("Theme")));

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(8);
  column->addWidget(heading(QStringLiteral("Appearance")));
  for (const char* label : {"Dark", "Light", "System"}) {
    auto* row = new ModeRow(QString::fromUtf8(label));
    // Gives names such as "theme-mode-dark", made from the label in lower case.
    row->setObjectName(QStringLiteral("theme-mode-") + row->text().toLower());
    // The row pointer is captured by value, since the loop variable is gone when the click comes.
    connect(row, &QRadioButton::clicked, this, [this, row] {
      async::launchAction(this, QStringLiteral("Change theme"),
                          m_watcher->notifier(themeControllerProvider)->setMode(modeForLabel(row->text())));
    });
    m_modes.push_back(row);
    column->addWidget(row);
  }
  column->addSpacing(16);
  column->addWidget(heading(QStringLiteral("Accent color")));
  column->addSpacing(8);
  auto* chips = new QWidget;
  auto* wrap = new WrapLayout(kChipSpacing, kChipSpacing, chips);
  wrap->setContentsMargins(0, 0, 0, 0);
  for (ZelkThemeAccent accent : kZelkThemeAccents) {
    auto* chip = new AccentChoice(accent, false);
    connect(chip, &AccentChoice::clicked, this, [this, accent] {
      async::launchAction(this, QStringLiteral("Change accent"),
                          m_watcher->notifier(themeAccentControllerProvider)->setAccent(accent));
    });
    m_accents.push_back(chip);
    wrap->addWidget(chip);
  }
  column->addWidget(chips);
  column->addStretch();

  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(body);
  layout->addWidget(scroll, 1);
  // Comes last because refresh() walks m_modes and m_accents; run earlier, it would find nothing
  // to mark.
  m_watcher->refreshNow();
}

void ThemeSettingsScreen::refresh() {
  // The value is not used; the call is made for the watching alone.
  m_watcher->watch(platformProvider);
  // Rows carry only their text, so the mode is turned into a label for the comparison: light
  // becomes "Light", which checks that row and unchecks the other two.
  const QString mode = labelForMode(modeOrDefault(m_watcher->watch(themeControllerProvider)));
  const ZelkThemeAccent accent = accentOrDefault(m_watcher->watch(themeAccentControllerProvider));
  // setChecked() emits toggled but not clicked, so marking a row does not send the mode back to
  // the controller.
  for (QRadioButton* row : m_modes) row->setChecked(row->text() == mode);
  for (AccentChoice* chip : m_accents) chip->setSelected(chip->accent() == accent);
}

}  // namespace zelk
