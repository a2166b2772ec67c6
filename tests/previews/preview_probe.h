#pragma once
// Shows a preview screen at a given width and reads back what a user sees:
// the texts of its visible labels, buttons and fields, and the icons drawn.
#include "design_system/zelk_icon_view.h"
#include "design_system/zelk_icons.h"
#include "design_system/zelk_theme.h"
#include "design_system/zelk_theme_context.h"
#include "shared/widgets/preview/breakpoint_view.h"
#include "shared/widgets/preview/preview_label.h"
#include "shared/widgets/preview/preview_parts.h"
#include "support/async/blocking_wait.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace zelk::testing {

// A window whose whole width the screen gets: the width its layouts see.
class PreviewWindow {
 public:
  explicit PreviewWindow(QWidget* screen, QSize size = QSize(1200, 800)) : m_screen(screen) {
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen);
    window.resize(size);
    window.show();
    settle();
  }

  void resizeTo(int width, int height = 800) {
    window.resize(width, height);
    settle();
  }
  static void settle() {
    QCoreApplication::processEvents();
    drainEvents();
  }

  template <class W>
  W* find(const QString& name) const {
    for (W* widget : window.findChildren<W*>(name)) {
      if (widget->isVisibleTo(&window)) return widget;
    }
    return nullptr;
  }
  // The name of the layout of every breakpoint view shown.
  QStringList layouts() const {
    QStringList names;
    for (const BreakpointView* view : window.findChildren<BreakpointView*>()) {
      if (view->content() != nullptr && view->isVisibleTo(&window)) names << view->content()->objectName();
    }
    return names;
  }

  QWidget window;

 private:
  QWidget* m_screen;
};

inline void collectTexts(const QWidget* widget, const QWidget* top, QStringList& texts) {
  if (!widget->isVisibleTo(top)) return;
  if (const auto* label = qobject_cast<const PreviewLabel*>(widget)) {
    if (!label->fullText().isEmpty()) texts << label->fullText();
  } else if (const auto* plain = qobject_cast<const QLabel*>(widget)) {
    if (!plain->text().isEmpty()) texts << plain->text();
  } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
    if (!button->text().isEmpty()) texts << button->text();
  } else if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
    texts << combo->currentText();
  } else if (const auto* field = qobject_cast<const QLineEdit*>(widget)) {
    texts << (field->text().isEmpty() ? field->placeholderText() : field->text());
  }
  for (const QObject* child : widget->children()) {
    if (const auto* childWidget = qobject_cast<const QWidget*>(child)) collectTexts(childWidget, top, texts);
  }
}

// Every visible text, sorted, so a table compares whatever the layout order.
inline QStringList visibleTexts(const QWidget* top) {
  QStringList texts;
  collectTexts(top, top, texts);
  texts.sort();
  return texts;
}

inline QStringList sorted(QStringList texts) {
  texts.sort();
  return texts;
}

// The ZelkIcons names the screen draws: icon views and preview buttons.
inline QStringList iconNames(const QWidget* top) {
  QStringList names;
  for (const ZelkIconView* view : top->findChildren<ZelkIconView*>()) names << view->iconName();
  for (const QAbstractButton* button : top->findChildren<QAbstractButton*>()) {
    const QString name = button->property(kIconNameProperty).toString();
    if (!name.isEmpty()) names << name;
  }
  names.removeDuplicates();
  return names;
}

inline void expectIconsCompiledIn(const QWidget* top) {
  for (const QString& name : iconNames(top)) {
    EXPECT_TRUE(QFile::exists(ZelkIcons::path(name))) << name.toStdString();
    EXPECT_FALSE(ZelkIcons::pixmap(name, 20, Qt::black).isNull()) << name.toStdString();
  }
}

class PreviewThemeTest : public ::testing::Test {
 protected:
  void SetUp() override { ZelkThemeContext::instance().apply(ZelkTheme::light()); }
  void TearDown() override {
    drainEvents();
    ZelkThemeContext::instance().reset();
  }
};

}  // namespace zelk::testing
