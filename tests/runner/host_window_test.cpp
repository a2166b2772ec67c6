// What the app is handed: callbacks that arrive before the app listens wait
// in order, and the first frame ends the brand window.
#include "brand_window.h"
#include "host_window.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace zelk {
namespace {

// The tests drive HostWindow from both sides: the runner's side calls its methods, and the app's
// side goes through the function pointers and the context in the ZelkHost that hostInterface()
// returns. Received plays the app's listener, with its own address as the context, so each
// listener collects its own URLs. URLs queue while no receiver is set, and the first frame closes
// the brand window for the rest of the run.
struct Received {
  std::vector<std::string> urls;
  static void receive(void* context, const char* url) { static_cast<Received*>(context)->urls.push_back(url); }
};

TEST(HostWindow, KeepsCallbacksUntilTheAppListensThenSendsThemAtOnce) {
  HostWindow host(QString{});
  const ZelkHost app = host.hostInterface("/data", "/program");
  ASSERT_TRUE(ZELK_HOST_HAS(&app, setCallbackReceiver));

  host.deliverOAuthCallback("ztalvenor://oauth/callback?code=1");
  // An empty URL is not queued, which is why two are pending after three calls.
  host.deliverOAuthCallback("");
  host.deliverOAuthCallback("ztalvenor://oauth/callback?code=2");
  EXPECT_EQ(host.callbackChannel().pending().size(), 2u);

  Received received;
  // Setting the receiver sends the queue before the call returns, so no event loop is needed
  // before the check.
  app.setCallbackReceiver(app.context, &Received::receive, &received);
  EXPECT_EQ(received.urls,
            (std::vector<std::string>{"ztalvenor://oauth/callback?code=1", "ztalvenor://oauth/callback?code=2"}));
  EXPECT_TRUE(host.callbackChannel().pending().empty());

  host.deliverOAuthCallback("ztalvenor://oauth/callback?code=3");
  EXPECT_EQ(received.urls.back(), "ztalvenor://oauth/callback?code=3");
  EXPECT_TRUE(host.callbackChannel().pending().empty());

  // Without a receiver, URLs wait again rather than being dropped.
  app.setCallbackReceiver(app.context, nullptr, nullptr);
  host.deliverOAuthCallback("ztalvenor://oauth/callback?code=4");
  // Still three: the fourth URL went to the queue and not to the receiver that was removed.
  EXPECT_EQ(received.urls.size(), 3u);
  Received later;
  app.setCallbackReceiver(app.context, &Received::receive, &later);
  EXPECT_EQ(later.urls, std::vector<std::string>{"ztalvenor://oauth/callback?code=4"});
}

TEST(HostWindow, AnOlderRunnersInterfaceLacksTheReceiver) {
  HostWindow host(QString{});
  ZelkHost app = host.hostInterface("/data", "/program");
  // A size that ends where setCallbackReceiver begins describes a struct without that member.
  // firstFrame lies before that point and still counts as present.
  app.size = offsetof(ZelkHost, setCallbackReceiver);
  EXPECT_FALSE(ZELK_HOST_HAS(&app, setCallbackReceiver));
  EXPECT_TRUE(ZELK_HOST_HAS(&app, firstFrame));
}

TEST(HostWindow, TheFirstFrameEndsTheBrandWindowForGood) {
  HostWindow host(QStringLiteral("/nonexistent/logo.png"));
  const ZelkHost app = host.hostInterface("/data", "/program");
  host.showBrandWindow();
  ASSERT_NE(host.brandWindow(), nullptr);
  EXPECT_TRUE(host.brandWindow()->isVisible());
  EXPECT_EQ(host.brandWindow()->size(), QSize(520, 320));
  EXPECT_EQ(host.brandWindow()->windowTitle(), QStringLiteral("Zelk Talvenor Studio - Opening local workspace"));

  // The window is gone as soon as the call returns, so brandWindow() is null without any events
  // being processed.
  app.firstFrame(app.context);
  EXPECT_EQ(host.brandWindow(), nullptr);
  EXPECT_TRUE(host.firstFrameDrawn());
  // A second first frame, or a late request to show it, changes nothing.
  app.firstFrame(app.context);
  host.showBrandWindow();
  EXPECT_EQ(host.brandWindow(), nullptr);
  // Destroying is also allowed when the window is already gone.
  host.destroyBrandWindow();
}

}  // namespace
}  // namespace zelk
