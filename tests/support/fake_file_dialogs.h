#pragma once
#include "core/platform/file_dialogs.h"

#include <deque>

namespace zelk::testing {

// Answers each picker at once with the next queued answer: a path, or none
// for a cancelled picker (also when nothing is queued). Remembers what each
// file picker was asked to offer.
class FakeFileDialogs final : public FileDialogs {
 public:
  void answer(std::optional<QString> path) { m_answers.push_back(std::move(path)); }

  QCoro::Task<std::optional<QString>> pickFile(QWidget*, std::vector<FileTypeGroup> groups) override {
    fileRequests.push_back(std::move(groups));
    co_return next();
  }
  QCoro::Task<std::optional<QString>> pickFolder(QWidget*) override {
    ++folderRequests;
    co_return next();
  }

  std::vector<std::vector<FileTypeGroup>> fileRequests;
  int folderRequests = 0;

 private:
  std::optional<QString> next() {
    if (m_answers.empty()) return std::nullopt;
    std::optional<QString> answer = std::move(m_answers.front());
    m_answers.pop_front();
    return answer;
  }
  std::deque<std::optional<QString>> m_answers;
};

}  // namespace zelk::testing
