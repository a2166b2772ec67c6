/*
 * Owns the brand window and the callback channel, and lends both to the app through plain function
 * pointers whose context is this object.
 */
#include "host_window.h"

#include "brand_window.h"

namespace zelk {

HostWindow::HostWindow(QString logoPath) : m_logoPath(std::move(logoPath)) {}

HostWindow::~HostWindow() { destroyBrandWindow(); }

void HostWindow::showBrandWindow() {
  // m_brand turns null by itself if the window is deleted elsewhere, so a repeated call shows a
  // second window only once the first is gone.
  if (m_firstFrameDrawn || m_brand) return;
  m_brand = BrandWindow::show(m_logoPath);
}

void HostWindow::destroyBrandWindow() {
  // Deleted at once: the application object may be gone before a deferred
  // deletion would run.
  delete m_brand.data();
  m_brand.clear();
}

ZelkHost HostWindow::hostInterface(const char* dataDir, const char* programPath) {
  ZelkHost host{};
  host.version = ZELK_HOST_INTERFACE_VERSION;
  host.size = sizeof(ZelkHost);
  host.dataDir = dataDir;
  host.programPath = programPath;
  host.context = this;
  host.firstFrame = &HostWindow::onFirstFrame;
  host.setCallbackReceiver = &HostWindow::onSetCallbackReceiver;
  return host;
}

void HostWindow::onFirstFrame(void* context) {
  auto* self = static_cast<HostWindow*>(context);
  // Set before the window goes, so a later showBrandWindow does nothing.
  self->m_firstFrameDrawn = true;
  self->destroyBrandWindow();
}

void HostWindow::onSetCallbackReceiver(void* context, ZelkCallbackReceiver receiver, void* receiverContext) {
  auto* self = static_cast<HostWindow*>(context);
  if (receiver == nullptr) {
    self->m_channel.setReceiver({});
    return;
  }
  // Waiting URLs are delivered inside this call, so receiverContext must be ready beforehand and
  // stay valid until the receiver is replaced.
  self->m_channel.setReceiver(
      [receiver, receiverContext](const std::string& url) { receiver(receiverContext, url.c_str()); });
}

}  // namespace zelk
