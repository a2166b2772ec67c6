/*
 * Shows a portrait in a 3:4 box under a header with its import button, or an empty state when the
 * path names no file. The constructor tests the file once and decides from that whether the expand
 * button and the image exist; later changes to the file are not followed. PortraitAspectBox lays
 * its children over one another, so the tile, the image and the failure text share one area. The
 * import button runs the caller's function, while expanding opens a CharacterPortraitViewer.
 */
#include "features/character/presentation/character_portrait_card.h"

#include "design_system/zelk_icons.h"
#include "design_system/zelk_palette.h"
#include "design_system/zelk_theme_context.h"
#include "features/character/presentation/character_image_box.h"
#include "features/character/presentation/character_image_card_parts.h"
#include "features/character/presentation/character_portrait_viewer.h"
#include "shared/widgets/themed_label.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelk {

namespace {

// A box as tall as its width divided by `ratio` (width : height), whose
// children are stacked over its whole area. It has no layout of its own: a
// layout would answer the height for a width in its place.
class PortraitAspectBox final : public QWidget {
 public:
  PortraitAspectBox(double ratio, QWidget* parent = nullptr) : QWidget(parent), m_ratio(ratio) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }
  // Children added later lie above earlier ones. Call this before the box is shown: setParent
  // hides a widget, and a new child becomes visible when its parent is shown.
  void stack(QWidget* child) {
    child->setParent(this);
    child->setGeometry(rect());
  }
  bool hasHeightForWidth() const override { return true; }
  // With the ratio of 0.75 used below, a width of 240 gives a height of 320.
  int heightForWidth(int width) const override { return qRound(width / m_ratio); }
  QSize sizeHint() const override { return {240, heightForWidth(240)}; }
  QSize minimumSizeHint() const override { return {120, heightForWidth(120)}; }

 protected:
  void resizeEvent(QResizeEvent*) override {
    // Direct children only: widgets deeper down are placed by their own parent's layout and would
    // be torn out of it.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) child->setGeometry(rect());
  }

 private:
  double m_ratio;
};

}  // namespace

CharacterPortraitCard::CharacterPortraitCard(std::optional<QString> portraitPath, std::function<void()> import,
                                             QWidget* parent)
    : QWidget(parent) {
  // Differs from having a path: when the file is gone the card shows its empty state, yet the
  // button still says "Replace Portrait".
  const bool exists = portraitPath && QFileInfo(*portraitPath).isFile();
  auto* header = new QWidget;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(imageCardTitle(QStringLiteral("MAIN PORTRAIT")), 1);
  const QColor ink = ZelkThemeContext::palette().textSecondary;
  auto* add = new QToolButton;
  add->setObjectName(QStringLiteral("portrait-import"));
  add->setToolTip(portraitPath ? QStringLiteral("Replace Portrait") : QStringLiteral("Add Portrait"));
  add->setAccessibleName(add->toolTip());
  add->setAutoRaise(true);
  add->setIcon(ZelkIcons::icon(QStringLiteral("photo_library_outlined"), ink, 18));
  connect(add, &QToolButton::clicked, this, [import = std::move(import)] {
    // Calling an empty std::function would throw, so a card built without an import function
    // ignores the click.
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
    // The closure keeps its own copy of the path. window() is asked at the click, because the card
    // may not yet be inside its final window while it is being constructed.
    connect(expand, &QToolButton::clicked, this, [this, file = *portraitPath] {
      auto* viewer = new CharacterPortraitViewer(file, window());
      // open() returns at once, so the dialog cannot live on the stack and deletes itself when
      // closed.
      viewer->setAttribute(Qt::WA_DeleteOnClose, true);
      viewer->open();
    });
    row->addWidget(expand);
  }

  auto* box = new PortraitAspectBox(0.75);
  box->setObjectName(QStringLiteral("portrait-box"));
  box->stack(new CharacterImageTile);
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
    // An explicit hide keeps the text hidden when the box is shown. It then follows the decode
    // result: visible for false, hidden for true.
    unavailable->hide();
    // The label is the context object, so the connection ends with it and the closure cannot reach
    // a deleted label.
    connect(image, &CharacterImageBox::decoded, unavailable, [unavailable](bool ok) { unavailable->setVisible(!ok); });
  } else {
    auto* empty = new QWidget;
    auto* column = new QVBoxLayout(empty);
    column->addStretch(1);
    column->addWidget(imageCardIcon(QStringLiteral("person_outline"), 48), 0, Qt::AlignHCenter);
    ThemedLabel* none = themedText(QStringLiteral("No portrait"), 12, QFont::Normal, secondaryText);
    none->setObjectName(QStringLiteral("portrait-none"));
    column->addWidget(none, 0, Qt::AlignHCenter);
    column->addStretch(1);
    box->stack(empty);
  }
  hostImageCard(this, QStringLiteral("portrait-card"), header, box);
}

}  // namespace zelk
