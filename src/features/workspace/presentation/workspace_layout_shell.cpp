/*
 * Places three panes by hand, without a layout, from two pieces of state: the shared panel layout
 * and the side remembered for a peek. A change to either goes through rebuild(), which decides
 * what is visible, moves a pane's node between its panel and the peek overlay, and then calls
 * place() for the geometry. A resize needs only place(). Buttons and drags write to the layout
 * controller, and the result returns through the subscription. Focus commands arrive by a second
 * subscription.
 */
#include "features/workspace/presentation/workspace_layout_shell.h"

#include "core/state/provider_container.h"
#include "design_system/zelk_theme_context.h"
#include "features/workspace/presentation/collapsible_panel.h"
#include "features/workspace/presentation/peek_panel.h"
#include "features/workspace/presentation/resizable_panel.h"
#include "features/workspace_contract/application/layout_controller.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zelk {

namespace {

// A pane's focus node: not a tab stop itself, the controls inside it are.
QWidget* focusNode(QWidget* view, const QString& label) {
  // Made without a parent; the constructor then hands it to the shell or to a side panel. Moving
  // the node later moves the pane's whole view with it.
  auto* node = new QWidget;
  node->setAccessibleName(label);
  node->setFocusPolicy(Qt::NoFocus);
  auto* layout = new QVBoxLayout(node);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(view);
  return node;
}

// The dimmed area between the two strips while a peek is shown; a tap on
// it ends the peek.
class PeekBarrier final : public QWidget {
 public:
  PeekBarrier(std::function<void()> tapped, QWidget* parent) : QWidget(parent), m_tapped(std::move(tapped)) {
    setObjectName(QStringLiteral("panel-peek-barrier"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // The theme has no scrim colour of its own.
    QColor scrim(Qt::black);
    scrim.setAlphaF(WorkspaceLayoutShell::kBarrierOpacity);
    QPainter(this).fillRect(rect(), scrim);
  }
  // The default handler ignores a press, which would let it travel on to the parent widget.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && m_tapped) m_tapped();
  }

 private:
  std::function<void()> m_tapped;
};

// Rounds to the nearest pixel, so 300.5 becomes 301. Callers must keep NaN out, as it has no
// integer result.
int pixels(double width) { return static_cast<int>(std::lround(width)); }

}  // namespace

WorkspaceLayoutShell::WorkspaceLayoutShell(ProviderContainer& providers, QWidget* explorer, QWidget* centre,
                                           QWidget* inspector, QWidget* parent)
    : QWidget(parent),
      m_providers(providers),
      m_explorer(explorer),
      m_centre(centre),
      m_inspector(inspector),
      m_explorerNode(focusNode(explorer, QStringLiteral("Explorer panel"))),
      m_centreNode(focusNode(centre, QStringLiteral("Workspace panel"))),
      m_inspectorNode(focusNode(inspector, QStringLiteral("Inspector panel"))),
      m_leftPanel(
          new ResizablePanel([&providers](double width) { providers.notifier(layoutProvider)->setLeftWidth(width); },
                             [&providers] { providers.notifier(layoutProvider)->toggleLeft(); }, this)),
      m_rightPanel(
          new ResizablePanel([&providers](double width) { providers.notifier(layoutProvider)->setRightWidth(width); },
                             [&providers] { providers.notifier(layoutProvider)->toggleRight(); }, this)),
      m_leftStrip(new CollapsiblePanel(
          kExplorerLabel, [this] { tapStrip(Side::left); }, this)),
      m_rightStrip(new CollapsiblePanel(
          kInspectorLabel, [this] { tapStrip(Side::right); }, this)),
      m_barrier(new PeekBarrier([this] { setRememberedPeek(std::nullopt); }, this)),
      m_layout(providers.read(layoutProvider)) {
  setObjectName(QStringLiteral("workspace-layout-shell"));
  m_explorerNode->setObjectName(QStringLiteral("explorer-focus-node"));
  m_centreNode->setObjectName(QStringLiteral("workspace-focus-node"));
  m_inspectorNode->setObjectName(QStringLiteral("inspector-focus-node"));
  m_leftPanel->setObjectName(QStringLiteral("explorer-resizable-panel"));
  m_rightPanel->setObjectName(QStringLiteral("inspector-resizable-panel"));
  // The side nodes get their parent from the panels; the centre has no panel and is attached to
  // the shell directly.
  m_centreNode->setParent(this);
  m_leftPanel->setContent(m_explorerNode);
  m_rightPanel->setContent(m_inspectorNode);
  m_barrier->hide();

  m_layoutChanges = providers.listen(layoutProvider, [this](const PanelLayout& layout) {
    m_layout = layout;
    rebuild();
  });
  QPointer<WorkspaceLayoutShell> self(this);
  m_commands =
      providers.listen(layoutShellCommandsProvider, [self](const std::shared_ptr<const LayoutShellCommand>& command) {
        // The pointer check makes a command delivered after the shell is gone do nothing, and the
        // second test skips a state that holds no command.
        if (self && command) self->handle(command->kind);
      });
  rebuild();
}

WorkspaceLayoutShell::~WorkspaceLayoutShell() = default;

// The remembered side counts only while its panel is collapsed. Expanding the panel therefore ends
// the peek without touching m_rememberedPeek, and collapsing it again brings the peek back.
std::optional<WorkspaceLayoutShell::Side> WorkspaceLayoutShell::peekSide() const {
  if (m_rememberedPeek == Side::left && m_layout.leftCollapsed) return Side::left;
  if (m_rememberedPeek == Side::right && m_layout.rightCollapsed) return Side::right;
  return std::nullopt;
}

double WorkspaceLayoutShell::drawnWidth(double stored, double available, double otherFootprint) {
  constexpr double lower = PanelLayout::kMinPanelWidth;
  // The centre keeps at least what a side panel does.
  const double upper = std::max(lower, available - otherFootprint - lower);
  // std::clamp would hand NaN straight back, since comparisons with it are false.
  if (std::isnan(stored)) return lower;
  return std::clamp(stored, lower, upper);
}

double WorkspaceLayoutShell::peekWidth(double stored, double available) {
  // Both strips stay uncovered. A shell 500 wide leaves 500 - 56 = 444, one 1000 wide is capped at
  // 600, and one 40 wide gives 0 rather than -16.
  const double room = std::clamp(available - 2.0 * kStripWidth, 0.0, double(kPeekMaxWidth));
  if (std::isnan(stored)) return 0;
  return std::clamp(stored, 0.0, room);
}

void WorkspaceLayoutShell::setRememberedPeek(std::optional<Side> side) {
  if (side == m_rememberedPeek) return;
  m_rememberedPeek = side;
  rebuild();
}

void WorkspaceLayoutShell::tapStrip(Side side) {
  // A tap on the side already peeked closes it; a tap on the other strip switches sides in one
  // step, as only one side can be remembered.
  setRememberedPeek(peekSide() == side ? std::nullopt : std::optional<Side>(side));
}

void WorkspaceLayoutShell::pin(Side side) {
  // Must come before the toggle: it closes the peek and returns the pane to its panel. As a peek
  // exists only for a collapsed side, the toggle then expands it.
  setRememberedPeek(std::nullopt);
  auto controller = m_providers.notifier(layoutProvider);
  if (side == Side::left) {
    controller->toggleLeft();
  } else {
    controller->toggleRight();
  }
}

void WorkspaceLayoutShell::closePeek() {
  if (m_peek == nullptr) return;
  // The pane's view goes back to its place in the row before the overlay
  // (and its focus scope) goes.
  if (m_peekShownFor == Side::left) m_leftPanel->setContent(m_explorerNode);
  if (m_peekShownFor == Side::right) m_rightPanel->setContent(m_inspectorNode);
  m_peek->hide();
  // Later: the overlay's own button may be what asked for this.
  m_peek->deleteLater();
  // Cleared now, though the overlay lives until the event loop deletes it, so that rebuild() can
  // create a peek for the other side straight away.
  m_peek = nullptr;
  m_peekShownFor.reset();
}

void WorkspaceLayoutShell::rebuild() {
  const std::optional<Side> peek = peekSide();
  // A peek of the same side survives a layout change, such as a new width; only a different side
  // or none closes it.
  if (m_peekShownFor != peek) closePeek();
  m_leftStrip->setVisible(m_layout.leftCollapsed);
  m_leftPanel->setVisible(!m_layout.leftCollapsed);
  m_rightStrip->setVisible(m_layout.rightCollapsed);
  m_rightPanel->setVisible(!m_layout.rightCollapsed);
  if (peek && m_peek == nullptr) {
    const bool left = *peek == Side::left;
    const QString label = left ? kExplorerLabel : kInspectorLabel;
    const Side side = *peek;
    m_peek = new PeekPanel(
        label, [this] { setRememberedPeek(std::nullopt); }, [this, side] { pin(side); }, this);
    m_peek->setContent(left ? m_explorerNode : m_inspectorNode);
    m_peekShownFor = peek;
  }
  m_barrier->setVisible(peek.has_value());
  // Runs after m_peek and m_peekShownFor are set, because it sizes the overlay from them before it
  // is first shown.
  place();
  if (m_peek != nullptr) {
    // The order matters: each raise puts a widget on top of its siblings, so the peek ends up
    // above the barrier and the barrier above the panes.
    m_barrier->raise();
    m_peek->raise();
    m_peek->show();
  }
}

void WorkspaceLayoutShell::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void WorkspaceLayoutShell::place() {
  const double available = width();
  const int full = height();
  // The explorer is bounded first, leaving the inspector at least its
  // minimum; the inspector then gets what the explorer left.
  const double rightLeast = m_layout.rightCollapsed ? kStripWidth : PanelLayout::kMinPanelWidth;
  // Worked out even when the side is collapsed, as the hidden panel is still told its width; only
  // the footprint switches to the strip.
  const double left = drawnWidth(m_layout.leftWidth, available, rightLeast);
  const int leftFootprint = m_layout.leftCollapsed ? kStripWidth : pixels(left);
  const double right = drawnWidth(m_layout.rightWidth, available, leftFootprint);
  const int rightFootprint = m_layout.rightCollapsed ? kStripWidth : pixels(right);

  m_leftStrip->setGeometry(0, 0, kStripWidth, full);
  m_leftPanel->setGeometry(0, 0, leftFootprint, full);
  m_leftPanel->setPanelWidth(left);
  // In a shell narrower than both footprints the difference is negative, and the centre shrinks to
  // nothing.
  m_centreNode->setGeometry(leftFootprint, 0, std::max(0, width() - leftFootprint - rightFootprint), full);
  m_rightStrip->setGeometry(width() - kStripWidth, 0, kStripWidth, full);
  m_rightPanel->setGeometry(width() - rightFootprint, 0, rightFootprint, full);
  m_rightPanel->setPanelWidth(right);

  m_barrier->setGeometry(kStripWidth, 0, std::max(0, width() - 2 * kStripWidth), full);
  if (m_peek != nullptr && m_peekShownFor) {
    const bool leftSide = *m_peekShownFor == Side::left;
    const int peek = pixels(peekWidth(leftSide ? m_layout.leftWidth : m_layout.rightWidth, available));
    // The overlay sits against the inner edge of its strip. In a shell 1000 wide a right peek of
    // 300 starts at 1000 - 28 - 300 = 672 and ends at 972, where the strip begins.
    m_peek->setGeometry(leftSide ? kStripWidth : width() - kStripWidth - peek, 0, peek, full);
  }
}

bool WorkspaceLayoutShell::isTopmost() const {
  // A dialog, a menu or another page over the shell takes the keys.
  return isVisible() && QApplication::activeModalWidget() == nullptr && QApplication::activePopupWidget() == nullptr;
}

void WorkspaceLayoutShell::handle(LayoutShellCommandKind kind) {
  if (!isTopmost()) return;
  auto controller = m_providers.notifier(layoutProvider);
  switch (kind) {
    case LayoutShellCommandKind::focusExplorer: {
      // Read before the toggle, because the same value tells focusPane() to wait: controls in a
      // panel that was collapsed are not yet visible and would be passed over.
      const bool collapsed = controller->state().leftCollapsed;
      if (collapsed) controller->toggleLeft();
      focusPane(m_explorerNode, collapsed);
      break;
    }
    case LayoutShellCommandKind::focusWorkspace: focusPane(m_centreNode, false); break;
    case LayoutShellCommandKind::focusInspector: {
      const bool collapsed = controller->state().rightCollapsed;
      if (collapsed) controller->toggleRight();
      focusPane(m_inspectorNode, collapsed);
      break;
    }
    case LayoutShellCommandKind::openLayoutMenu:
      // The preset menu answers this one.
      break;
  }
}

void WorkspaceLayoutShell::focusPane(QWidget* node, bool afterNextFrame) {
  const auto focus = [node] {
    // The first control inside the pane that takes the focus, in
    // traversal order; the pane's own node when there is none.
    QWidget* candidate = node;
    // The focus chain is a ring, so the walk comes back to the node and ends even when no control
    // qualifies. It may pass through widgets of other panes, which the ancestor test skips.
    do {
      candidate = candidate->nextInFocusChain();
      if (candidate != node && node->isAncestorOf(candidate) && (candidate->focusPolicy() & Qt::TabFocus) &&
          candidate->isVisible() && candidate->isEnabled()) {
        candidate->setFocus(Qt::ShortcutFocusReason);
        return;
      }
    } while (candidate != node);
    // Works despite the node's NoFocus policy, which limits tabbing and clicking but not a direct
    // setFocus().
    node->setFocus(Qt::ShortcutFocusReason);
  };
  if (!afterNextFrame) {
    if (isVisible()) focus();
    return;
  }
  QPointer<WorkspaceLayoutShell> self(this);
  // A zero timer fires once control is back in the event loop, after the panel has been expanded.
  // Visibility is tested again because the shell may have been hidden in between.
  QTimer::singleShot(0, this, [self, focus] {
    if (self && self->isVisible()) focus();
  });
}

}  // namespace zelk
