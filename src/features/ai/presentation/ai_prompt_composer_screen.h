#pragma once
// "/ai/composer": the master prompt editor. The user picks which kinds of
// project context a prompt draws on, composes one ("Generate Prompt") and
// edits it freely; nothing is saved. Two columns from a body 760 wide, a
// scrolling column below.
#include "features/ai/domain/prompt_document.h"

#include <QWidget>

class QBoxLayout;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QSpacerItem;
class QToolButton;

namespace zelk {

class Clock;

class AiPromptComposerScreen final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWideFrom = 760;
  static constexpr int kPanelWidth = 280;
  static constexpr int kNarrowEditorHeight = 520;
  static inline const QString kEmptyPromptText =
      QStringLiteral("No scene context selected. Resolve a Scene to generate a contextual prompt.");

  explicit AiPromptComposerScreen(const Clock& clock, QWidget* parent = nullptr);
  ~AiPromptComposerScreen() override;

  // What "Generate Prompt" does.
  void generatePrompt();
  const AiContextOptions& options() const { return m_options; }
  bool isModified() const { return m_modified; }
  bool isWideLayout() const { return m_wide; }
  QPlainTextEdit* promptField() const { return m_prompt; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* makeContextPanel();
  QWidget* makeEditor();
  void setModified(bool modified);
  void updateLayout();

  const Clock& m_clock;
  AiContextOptions m_options;
  bool m_modified = false;
  bool m_wide = true;
  bool m_settingText = false;
  QScrollArea* m_scroll;
  QWidget* m_body;
  QBoxLayout* m_bodyLayout;
  QWidget* m_panel;
  QWidget* m_editor;
  QSpacerItem* m_tail;
  QLabel* m_modifiedMark;
  QPlainTextEdit* m_prompt;
  QToolButton* m_generate;
};

}  // namespace zelk
