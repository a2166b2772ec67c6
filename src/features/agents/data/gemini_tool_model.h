#pragma once
// The chat loop's model: Gemini's generateContent with function calling.
// Each call's thought signature travels in the assistant message's metadata
// and goes back beside its call on the next turn.
#include "features/agents/domain/tool_chat.h"

#include <memory>

namespace zelk {
class CredentialStore;
class HttpGeminiClient;
class ProviderContainer;
class TimerSource;
struct ProviderTimeLimits;
}  // namespace zelk

namespace zelk::agent {

class GeminiToolModel final : public ToolCallingModel {
 public:
  GeminiToolModel(std::shared_ptr<HttpGeminiClient> client, QString apiKey);

  // Exactly one request. The declarations of one offered list are built once.
  QCoro::Task<ToolChatReply> next(std::vector<ToolChatMessage> messages, OfferedTools tools) override;

  // The system messages' texts joined by line feeds.
  static QString systemInstruction(const std::vector<ToolChatMessage>& messages);
  // One content object per message that is not a system message.
  static Json contents(const std::vector<ToolChatMessage>& messages);
  // One declaration per tool; every parameter a required string.
  static Json functionDeclarations(const std::vector<AgentTool>& tools);
  // The reply's text parts and function calls.
  static ToolChatReply readReply(const Json& response);

 private:
  std::shared_ptr<HttpGeminiClient> m_client;
  QString m_apiKey;
  OfferedTools m_declaredTools;
  Json m_declarations;
};

// A model over the stored Gemini settings (key, endpoint and model trimmed,
// the auth style compared untrimmed), with an HTTP client of its own; none
// when no key, or only blanks, is stored.
QCoro::Task<std::shared_ptr<ToolCallingModel>> buildGeminiToolModel(std::shared_ptr<CredentialStore> store,
                                                                    TimerSource& timers,
                                                                    ProviderTimeLimits limits);
// The same over the app's credential store and real timers.
QCoro::Task<std::shared_ptr<ToolCallingModel>> buildGeminiToolModel(ProviderContainer& container);

}  // namespace zelk::agent
