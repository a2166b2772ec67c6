#include "app/bootstrap/startup_services.h"

namespace zelk {

namespace {

QCoro::Task<AuthSession> offlineSession() { co_return AuthSession::offline(); }

QCoro::Task<bool> notRegistered() { co_return false; }

}  // namespace

StartupServices StartupServices::defaults() { return StartupServices{offlineSession, notRegistered}; }

QCoro::Task<AuthSession> loadStartupSession(StartupServices services) {
  try {
    if (services.loadAuthSession) co_return co_await services.loadAuthSession();
  } catch (...) {
    // A broken or unreadable session never stops the app from starting.
  }
  co_return AuthSession::offline();
}

}  // namespace zelk
