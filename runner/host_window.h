#pragma once
// The program's side of the app's main window: the brand window until the
// app's first frame, and the sign-in callbacks on their way to the app.
#include "brand_window.h"
#include "callback_channel.h"
#include "host_interface.h"

#include <QPointer>
#include <QString>

namespace zelk {

class HostWindow {
 public:
  explicit HostWindow(QString logoPath);
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  // Needs the application object. Nothing is shown once the first frame
  // was drawn.
  void showBrandWindow();
  // Closes the brand window (the app drew its first frame, or is ending).
  void destroyBrandWindow();
  BrandWindow* brandWindow() const { return m_brand.data(); }
  bool firstFrameDrawn() const { return m_firstFrameDrawn; }

  // Sends `url` to the app now, or keeps it until the app listens.
  void deliverOAuthCallback(const std::string& url) { m_channel.deliver(url); }
  const CallbackChannel& callbackChannel() const { return m_channel; }

  // What the app is handed; valid while this object lives.
  ZelkHost hostInterface(const char* dataDir, const char* programPath);

 private:
  static void onFirstFrame(void* context);
  static void onSetCallbackReceiver(void* context, ZelkCallbackReceiver receiver, void* receiverContext);

  QString m_logoPath;
  QPointer<BrandWindow> m_brand;
  bool m_firstFrameDrawn = false;
  CallbackChannel m_channel;
};

}  // namespace zelk
