#pragma once
// The entry screen of the AI area: the two generators, a prompt field and
// the studio's output, review and usage sections (which hold no data yet).
#include <QWidget>

#include <functional>

class QPlainTextEdit;

namespace zelk {

class AdvancedAiStudioScreen final : public QWidget {
  Q_OBJECT

 public:
  AdvancedAiStudioScreen(std::function<void()> openImageGenerator, std::function<void()> openVideoGenerator,
                         QWidget* parent = nullptr);
  ~AdvancedAiStudioScreen() override;
  QPlainTextEdit* promptField() const { return m_prompt; }

 Q_SIGNALS:
  // The typed prompt, after each edit (not while the screen goes away).
  void promptEdited(const QString& text);

 private:
  QPlainTextEdit* m_prompt;
};

}  // namespace zelk
