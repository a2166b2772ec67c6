/*
 * Translates between the app's chat messages and Gemini's JSON in both directions. For each turn
 * the same message list is read twice, once for the system instruction and once for the remaining
 * contents, and goes out in one request with the tool declarations; the response is then taken
 * apart into text and tool calls. Signatures tie one turn to the next: reading a reply stores them
 * in a list parallel to its tool calls, and building the next request looks them up by the same
 * index. The builder functions at the end assemble a model from stored settings.
 */
#include "features/agents/data/gemini_tool_model.h"

#include "core/platform/timer_source.h"
#include "core/security/credential_store.h"
#include "core/state/provider_container.h"
#include "features/ai/data/ai_setting_store.h"
#include "features/ai/data/http_gemini_client.h"

namespace zelk::agent {

namespace {

Json textPart(const QString& text) {
  Json part = Json::object();
  part["text"] = toStd(text);
  return part;
}

Json content(const char* role, Json parts) {
  Json value = Json::object();
  value["role"] = role;
  value["parts"] = std::move(parts);
  return value;
}

// The signature stored for the call at `position`, or null.
const Json* signatureAt(const std::optional<Json>& metadata, std::size_t position) {
  // Metadata that is absent, of another shape or shorter than the call list just means no
  // signature, so the call is still sent without one.
  if (!metadata || !metadata->is_object()) return nullptr;
  const auto signatures = metadata->find("thoughtSignatures");
  if (signatures == metadata->end() || !signatures->is_array() || position >= signatures->size()) return nullptr;
  const Json& signature = (*signatures)[position];
  return signature.is_null() ? nullptr : &signature;
}

// Only a missing member gives nullopt; a member that is present but not a string, JSON null
// included, throws.
std::optional<QString> optionalText(const Json& object, const char* name) {
  const auto value = object.find(name);
  if (value == object.end()) return std::nullopt;
  if (!value->is_string()) throwJsonTypeError(QStringLiteral("\"%1\"").arg(QLatin1String(name)), QStringLiteral("a string"));
  return toQString(value->get<std::string>());
}

// Both parameters are taken by value so that they live in the coroutine while the read is awaited.
// A missing setting and a blank one both come back empty, so callers need only isEmpty().
QCoro::Task<QString> trimmedSetting(std::shared_ptr<CredentialStore> store, QString key) {
  const std::optional<QString> stored = co_await store->read(key);
  co_return stored ? stored->trimmed() : QString();
}

}  // namespace

GeminiToolModel::GeminiToolModel(std::shared_ptr<HttpGeminiClient> client, QString apiKey)
    : m_client(std::move(client)), m_apiKey(std::move(apiKey)) {}

QString GeminiToolModel::systemInstruction(const std::vector<ToolChatMessage>& messages) {
  QStringList texts;
  for (const ToolChatMessage& message : messages) {
    if (message.role == ToolChatRole::system) texts << message.content;
  }
  return texts.join(QLatin1Char('\n'));
}

Json GeminiToolModel::contents(const std::vector<ToolChatMessage>& messages) {
  Json contents = Json::array();
  for (const ToolChatMessage& message : messages) {
    switch (message.role) {
      // Left out here because systemInstruction() gathers these texts and next() sends them
      // separately.
      case ToolChatRole::system: break;
      case ToolChatRole::user: contents.push_back(content("user", Json::array({textPart(message.content)}))); break;
      case ToolChatRole::assistant: {
        Json parts = Json::array();
        if (!message.content.isEmpty()) parts.push_back(textPart(message.content));
        // The index counts tool calls, not parts: with a text before two calls, the first call is
        // parts[1] but still takes signature 0.
        for (std::size_t i = 0; i < message.toolCalls.size(); ++i) {
          const ToolCallSpec& call = message.toolCalls[i];
          Json functionCall = Json::object();
          functionCall["name"] = toStd(call.name);
          functionCall["args"] = call.arguments;
          if (call.id) functionCall["id"] = toStd(*call.id);
          Json part = Json::object();
          part["functionCall"] = std::move(functionCall);
          if (const Json* signature = signatureAt(message.metadata, i)) part["thoughtSignature"] = *signature;
          parts.push_back(std::move(part));
        }
        contents.push_back(content("model", std::move(parts)));
        break;
      }
      // A tool's result goes back under the role "user". Its text is wrapped as a string under
      // "result", even when it holds JSON itself.
      case ToolChatRole::tool: {
        Json result = Json::object();
        result["result"] = toStd(message.content);
        Json response = Json::object();
        response["name"] = toStd(message.toolName.value_or(QString()));
        if (message.toolCallId) response["id"] = toStd(*message.toolCallId);
        response["response"] = std::move(result);
        Json part = Json::object();
        part["functionResponse"] = std::move(response);
        contents.push_back(content("user", Json::array({std::move(part)})));
        break;
      }
    }
  }
  return contents;
}

Json GeminiToolModel::functionDeclarations(const std::vector<AgentTool>& tools) {
  Json declarations = Json::array();
  for (const AgentTool& tool : tools) {
    Json properties = Json::object();
    Json required = Json::array();
    for (const QString& parameter : tool.requiredParameters) {
      properties[toStd(parameter)] = Json{{"type", "STRING"}};
      required.push_back(toStd(parameter));
    }
    Json parameters = Json::object();
    parameters["type"] = "OBJECT";
    parameters["properties"] = std::move(properties);
    // A tool without parameters gets empty properties and no "required" member at all.
    if (!required.empty()) parameters["required"] = std::move(required);
    Json declaration = Json::object();
    declaration["name"] = toStd(tool.name);
    declaration["description"] = toStd(tool.description);
    declaration["parameters"] = std::move(parameters);
    declarations.push_back(std::move(declaration));
  }
  return declarations;
}

ToolChatReply GeminiToolModel::readReply(const Json& response) {
  // These point into the response, which must outlive their use below. Only the first candidate is
  // read; a missing or empty candidate list, content or part list leaves this empty and gives an
  // empty reply, while a first candidate that is not an object throws.
  std::vector<const Json*> parts;
  const auto candidates = response.find("candidates");
  if (candidates != response.end() && candidates->is_array() && !candidates->empty()) {
    const Json& first = candidates->front();
    if (!first.is_object()) throwJsonTypeError(QStringLiteral("the first candidate"), QStringLiteral("an object"));
    const auto body = first.find("content");
    if (body != first.end() && body->is_object()) {
      const auto list = body->find("parts");
      if (list != body->end() && list->is_array()) {
        for (const Json& part : *list) {
          if (part.is_object()) parts.push_back(&part);
        }
      }
    }
  }

  ToolChatReply reply;
  QString text;
  Json signatures = Json::array();
  for (const Json* part : parts) {
    // Pieces are joined without a separator, and a part may carry both text and a call.
    if (const std::optional<QString> piece = optionalText(*part, "text")) text += *piece;
    const auto functionCall = part->find("functionCall");
    if (functionCall == part->end() || !functionCall->is_object()) continue;
    const QString name = optionalText(*functionCall, "name").value_or(QString());
    // A nameless call is dropped before either list grows, which keeps calls and signatures
    // aligned.
    if (name.isEmpty()) continue;
    // Arguments start as an empty object and stay so when "args" is missing or not an object.
    ToolCallSpec call{name, Json::object(), optionalText(*functionCall, "id")};
    const auto args = functionCall->find("args");
    if (args != functionCall->end() && args->is_object()) call.arguments = *args;
    reply.toolCalls.push_back(std::move(call));
    const auto signature = part->find("thoughtSignature");
    // An unsigned call still takes a slot. If only the second of two calls is signed with "s", the
    // list is [null, "s"], and signatureAt() gives nothing for position 0 and "s" for position 1.
    signatures.push_back(signature == part->end() ? Json(nullptr) : *signature);
  }
  // Trimmed only after joining, so blanks between pieces survive: "Hello" and " world\n" become
  // "Hello world".
  text = text.trimmed();
  if (!text.isEmpty()) reply.text = text;
  if (!reply.toolCalls.empty()) reply.metadata = Json{{"thoughtSignatures", std::move(signatures)}};
  return reply;
}

QCoro::Task<ToolChatReply> GeminiToolModel::next(std::vector<ToolChatMessage> messages, OfferedTools tools) {
  std::optional<Json> declarations;
  if (tools && !tools->empty()) {
    // The last list's declarations are kept across turns and rebuilt only when a different list is
    // offered; a turn without tools leaves them in place.
    if (tools != m_declaredTools) {
      m_declarations = functionDeclarations(*tools);
      m_declaredTools = tools;
    }
    // A copy, because the request consumes its declarations and the kept ones must serve the next
    // turn.
    declarations = m_declarations;
  }
  const Json response =
      co_await m_client->generateContent(m_apiKey, contents(messages), std::move(declarations), systemInstruction(messages));
  co_return readReply(response);
}

// The timers are held by reference across the awaits and handed to the client, so they must
// outlive this task.
QCoro::Task<std::shared_ptr<ToolCallingModel>> buildGeminiToolModel(std::shared_ptr<CredentialStore> store,
                                                                    TimerSource& timers, ProviderTimeLimits limits) {
  const QString apiKey = co_await trimmedSetting(store, AiSettingKeys::geminiApiKey);
  // Checked first, so without a key no other setting is read and no client is created.
  if (apiKey.isEmpty()) co_return std::shared_ptr<ToolCallingModel>();
  QString endpoint = co_await trimmedSetting(store, AiSettingKeys::geminiEndpoint);
  if (endpoint.isEmpty()) endpoint = AiProviderDefaults::geminiEndpoint;
  const QString model = co_await trimmedSetting(store, AiSettingKeys::geminiModel);
  const GeminiAuthStyle style = parseGeminiAuthStyle(co_await store->read(AiSettingKeys::geminiAuth));
  auto client = std::make_shared<HttpGeminiClient>(style, endpoint,
                                                   model.isEmpty() ? std::nullopt : std::optional<QString>(model),
                                                   std::make_shared<QtAccountHttpClient>(), timers, limits);
  co_return std::make_shared<GeminiToolModel>(std::move(client), apiKey);
}

// Not a coroutine itself: the container is read during the call, and the returned task works on
// the store taken from it.
QCoro::Task<std::shared_ptr<ToolCallingModel>> buildGeminiToolModel(ProviderContainer& container) {
  return buildGeminiToolModel(container.read(aiSettingStoreProvider), TimerSource::system(), ProviderTimeLimits{});
}

}  // namespace zelk::agent
