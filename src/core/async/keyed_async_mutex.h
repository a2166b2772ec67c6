#pragma once
// An AsyncMutex per key: the sections of one key run one after another, in
// the order in which `run` was called (the turn is taken at the call), and
// those of different keys beside each other. A key's entry goes once the
// last section queued on it has ended, so only keys at work are held.
#include "core/async/async_mutex.h"

#include <QString>

#include <cstddef>
#include <map>
#include <memory>
#include <qcoro/qcorotask.h>
#include <type_traits>

namespace zelk {

class KeyedAsyncMutex {
 public:
  // As AsyncMutex::run, in `key`'s turn.
  template <typename Action>
  auto run(QString key, Action action) -> std::invoke_result_t<Action&> {
    Chain& chain = (*m_chains)[key];
    if (!chain.mutex) chain.mutex = std::make_shared<AsyncMutex>();
    ++chain.pending;
    return leaveAfter(m_chains, std::move(key), chain.mutex->run(std::move(action)));
  }

  // Keys with a section running or waiting.
  std::size_t busyKeys() const { return m_chains->size(); }

 private:
  struct Chain {
    std::shared_ptr<AsyncMutex> mutex;
    int pending = 0;
  };
  using Chains = std::map<QString, Chain>;

  static void leave(Chains& chains, const QString& key) {
    const auto found = chains.find(key);
    if (found != chains.end() && --found->second.pending == 0) chains.erase(found);
  }

  template <typename Result>
  static QCoro::Task<Result> leaveAfter(std::shared_ptr<Chains> chains, QString key, QCoro::Task<Result> turn) {
    struct Leave {
      Chains& chains;
      const QString& key;
      ~Leave() { leave(chains, key); }
    } leaving{*chains, key};
    if constexpr (std::is_void_v<Result>) {
      co_await std::move(turn);
    } else {
      co_return co_await std::move(turn);
    }
  }

  // Shared with the sections still to leave, which may end after this goes.
  std::shared_ptr<Chains> m_chains = std::make_shared<Chains>();
};

}  // namespace zelk
