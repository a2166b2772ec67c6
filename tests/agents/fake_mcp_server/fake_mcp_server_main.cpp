// A stand-in MCP server for what the real ones never do. The scenario is the
// first argument, an optional name the second; every line received is
// appended to fake-mcp.log in its home folder (servers get no more of the
// app's environment than that folder).
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

using Json = nlohmann::ordered_json;

std::string scenario;

void sendRaw(const std::string& text) {
  std::cout << text << std::flush;
}

void send(const Json& message) { sendRaw(message.dump() + "\n"); }

void reply(const Json& id, Json result) { send(Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}}); }

void logLine(const std::string& line) {
  if (const char* home = std::getenv("HOME")) std::ofstream(std::string(home) + "/fake-mcp.log", std::ios::app) << line << "\n";
}

Json toolList() {
  return Json{{"tools",
               Json::array({Json{{"name", "read"},
                                 {"description", "Reads a file."},
                                 {"inputSchema", {{"type", "object"}, {"required", Json::array({"path", 7})}}},
                                 {"annotations", {{"readOnlyHint", true}}}},
                            Json{{"name", "write"}, {"annotations", {{"readOnlyHint", "true"}}}},
                            Json{{"description", "no name"}}, 5})}};
}

Json callResult(const Json& params) {
  const std::string name = params.value("name", "");
  if (name == "fail") return Json{{"content", Json::array({Json{{"type", "text"}, {"text", "it broke"}}})}, {"isError", true}};
  return Json{{"content", Json::array({Json{{"type", "text"}, {"text", "first"}},
                                       Json{{"type", "image"}, {"data", "AAAA"}, {"mimeType", "image/png"}},
                                       Json{{"type", "text"}, {"text", "second " + params["arguments"].dump()}}})}};
}

// A reply of exactly `length` bytes and a line feed that is nothing but
// empty objects.
std::string emptyObjectsLine(const Json& id, std::size_t length) {
  std::string line = "{\"jsonrpc\":\"2.0\",\"id\":" + id.dump() + ",\"result\":{\"content\":[";
  line.reserve(length + 1);
  while (line.size() + 3 + 5 <= length) line += "{},";
  line += "{}";
  line.append(length - 3 - line.size(), ' ');
  line += "]}}\n";
  return line;
}

// The next line of input. "notes-while-reading" writes a notification of
// 16 KiB for each read of up to 64 KiB, as a server logging its progress
// does, so that it stops reading once its output is not read.
bool nextLine(std::string& line) {
  if (scenario != "notes-while-reading") return static_cast<bool>(std::getline(std::cin, line));
  static std::string buffered;
  static const std::string note =
      Json{{"jsonrpc", "2.0"}, {"method", "notifications/message"}, {"params", {{"data", std::string(16 << 10, 'n')}}}}
          .dump() +
      "\n";
  for (;;) {
    if (const auto end = buffered.find('\n'); end != std::string::npos) {
      line = buffered.substr(0, end);
      buffered.erase(0, end + 1);
      return true;
    }
    char chunk[64 << 10];
    const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (got <= 0) return false;
    buffered.append(chunk, static_cast<std::size_t>(got));
    sendRaw(note);
  }
}

void handle(const Json& message, Json& withheld) {
  if (!message.contains("id")) return;
  const Json id = message["id"];
  const std::string method = message.value("method", "");
  if (method == "initialize") {
    reply(id, Json{{"protocolVersion", "2025-06-18"}, {"capabilities", Json::object()},
                   {"serverInfo", {{"name", "fake-mcp"}, {"version", "0.1.0"}}}});
    return;
  }
  if (method == "tools/list" && scenario == "many-tools") {
    // 10,000 tools with schemas of seven described parameters: about 9.6 MB.
    Json tools = Json::array();
    for (int i = 0; i < 10'000; ++i) {
      Json properties = Json::object();
      for (const char* parameter : {"path", "query", "limit", "offset", "sort", "fields", "cursor"}) {
        properties[parameter] = {{"type", "string"},
                                 {"description", std::string("The ") + parameter + " the tool works on, as the user named it."}};
      }
      tools.push_back({{"name", "tool_" + std::to_string(i)},
                       {"description", "Reads the workspace entries a query names and returns the matching rows "
                                       "with their identifiers, titles and the time each was last changed."},
                       {"inputSchema", {{"type", "object"}, {"properties", properties}, {"required", {"path", "query"}}}},
                       {"annotations", {{"title", "Tool " + std::to_string(i)}, {"readOnlyHint", true}}}});
    }
    reply(id, Json{{"tools", tools}});
    return;
  }
  if (method == "tools/list") {
    // A ping whose id equals the pending list request's, noise lines, and a
    // request with a text id before the reply.
    send(Json{{"jsonrpc", "2.0"}, {"id", id}, {"method", "ping"}});
    sendRaw("\n   \nnot json\n[1,2]\n");
    send(Json{{"jsonrpc", "2.0"}, {"id", "ping-a"}, {"method", "ping"}});
    send(Json{{"jsonrpc", "2.0"}, {"method", "notifications/tools/list_changed"}});
    reply(id, toolList());
    return;
  }
  if (method != "tools/call") return;
  if (scenario == "reply-first" || scenario == "notes-while-reading") {
    // Far more than a pipe holds, written before the next line is read:
    // the length of the arguments it was sent, and 1 MiB of padding.
    reply(id, Json{{"content", Json::array({Json{{"type", "text"},
                                                 {"text", std::to_string(message["params"]["arguments"].dump().size()) +
                                                              " " + std::string(1 << 20, 'r')}}})}});
  } else if (scenario == "error-empty") {
    send(Json{{"jsonrpc", "2.0"}, {"id", id}, {"error", Json::object()}, {"result", Json::object()}});
  } else if (scenario == "error-ill-typed") {
    send(Json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", "x"}, {"message", "odd"}}}});
  } else if (scenario == "withhold") {
    if (withheld.is_null()) {
      withheld = id;
    } else {
      reply(withheld, Json{{"content", Json::array({Json{{"type", "text"}, {"text", "late"}}})}});
      reply(id, callResult(message["params"]));
    }
  } else if (scenario == "exit-pending") {
    std::exit(0);
  } else if (scenario == "stall" || scenario == "trickle") {
    // The start of a reply of 2 MiB and no end. "stall" then writes nothing
    // more and reads on; "trickle" goes on writing 4 KiB of it every 20 ms
    // and never reads again. Once the write returns, all but a pipeful of
    // it has been read.
    static bool holding = false;
    if (holding) return;
    holding = true;
    sendRaw("{\"jsonrpc\":\"2.0\",\"id\":" + id.dump() + ",\"result\":{\"content\":[{\"type\":\"text\",\"text\":\"" +
            std::string(2 << 20, 's'));
    logLine("holding");
    while (scenario == "trickle") {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      sendRaw(std::string(4 << 10, 't'));
    }
  } else if (scenario.rfind("pause:", 0) == 0 || scenario.rfind("trickle-bytes:", 0) == 0) {
    // Long lines that come slowly, the first of them the reply: "pause:<ms>"
    // writes 1.25 MiB of each, pauses, and ends it at 2 MiB, one line after
    // another; "trickle-bytes:<ms>" writes 1.25 MiB and then one byte each
    // time. Neither reads again.
    const bool pausing = scenario[0] == 'p';
    const auto wait = std::chrono::milliseconds(std::stoi(scenario.substr(scenario.find(':') + 1)));
    const std::string start = "{\"jsonrpc\":\"2.0\",\"id\":" + id.dump() +
                              ",\"result\":{\"content\":[{\"type\":\"text\",\"text\":\"";
    for (bool first = true;; first = false) {
      sendRaw(start + std::string((5 << 18) - start.size(), 's'));
      if (first) logLine("holding");
      if (!pausing) {
        for (;;) {
          std::this_thread::sleep_for(wait);
          sendRaw("t");
        }
      }
      std::this_thread::sleep_for(wait);
      sendRaw(std::string(3 << 18, 'p') + "\"}]}}\n");
    }
  } else if (scenario.rfind("steady:", 0) == 0) {
    // "steady:<bytes a second>:<text bytes>[:<ms between pieces>]": a reply
    // written at that pace, in pieces of 64 KiB or of what the pace makes
    // in the time given, each on time even when the one before came late.
    // Once 2 MiB of it are written, the app reads it as a long line.
    std::size_t from = scenario.find(':') + 1;
    const double rate = std::stod(scenario.substr(from));
    from = scenario.find(':', from) + 1;
    const std::size_t textBytes = std::stoull(scenario.substr(from));
    const std::size_t gap = scenario.find(':', from);
    const double seconds = gap == std::string::npos ? 0 : std::stod(scenario.substr(gap + 1)) / 1000;
    const std::size_t piece = seconds > 0 ? static_cast<std::size_t>(rate * seconds) : std::size_t(64) << 10;
    const std::string line = "{\"jsonrpc\":\"2.0\",\"id\":" + id.dump() +
                             ",\"result\":{\"content\":[{\"type\":\"text\",\"text\":\"" + std::string(textBytes, 'v') +
                             "\"}]}}\n";
    const auto start = std::chrono::steady_clock::now();
    bool holding = false;
    for (std::size_t written = 0; written < line.size();) {
      std::this_thread::sleep_until(start + std::chrono::duration<double>(static_cast<double>(written) / rate));
      const std::size_t size = std::min(piece, line.size() - written);
      sendRaw(line.substr(written, size));
      written += size;
      if (!holding && written >= std::size_t(2) << 20) {
        holding = true;
        logLine("holding");
      }
    }
  } else if (scenario == "invalid-utf8-reply" || scenario == "invalid-utf8-long-reply") {
    // A reply whose text holds a byte that is never UTF-8; the long one
    // is past 1 MiB.
    const std::size_t padding = scenario == "invalid-utf8-reply" ? 10 : std::size_t(2) << 20;
    sendRaw("{\"jsonrpc\":\"2.0\",\"id\":" + id.dump() + ",\"result\":{\"content\":[{\"type\":\"text\",\"text\":\"" +
            std::string(padding, 'u') + "\xff\"}]}}\n");
  } else if (scenario == "two-mib") {
    reply(id, Json{{"content", Json::array({Json{{"type", "text"}, {"text", std::string(2 << 20, 'm')}}})}});
  } else if (scenario == "big") {
    reply(id, Json{{"content", Json::array({Json{{"type", "text"}, {"text", std::string(20 * 1024 * 1024, 'x')}}})}});
  } else if (scenario == "flood") {
    // Past the client's line cap without a line feed; the client kills it.
    sendRaw(std::string((64 << 20) + 1, 'x'));
  } else if (scenario == "deep-id") {
    // An id nested far past any reader's depth, as one 200 KB line.
    sendRaw("{\"jsonrpc\":\"2.0\",\"id\":" + std::string(100000, '[') + std::string(100000, ']') +
            ",\"result\":{}}\n");
  } else if (scenario == "many-values") {
    // A reply of exactly 63 MiB that is nothing but empty objects.
    sendRaw(emptyObjectsLine(id, std::size_t(63) << 20));
  } else if (scenario == "many-values-twice") {
    // Two such lines of 4 MiB, the second after the first refused.
    sendRaw(emptyObjectsLine(id, std::size_t(4) << 20));
    sendRaw(emptyObjectsLine(id, std::size_t(4) << 20));
  } else if (scenario == "rows") {
    // 200,000 small rows, about 9.2 MB: what a query tool returns.
    Json rows = Json::array();
    for (int i = 0; i < 200'000; ++i) rows.push_back({{"id", i}, {"name", "row " + std::to_string(i)}, {"done", false}});
    reply(id, Json{{"content", Json::array({Json{{"type", "text"}, {"text", "200000 rows"}}})},
                   {"structuredContent", {{"rows", rows}}}});
  } else if (scenario == "chatter") {
    // 64 notifications of rows, 1.5 MB each, written without pause before
    // the reply: 96 MB, far more than the app may hold of it.
    Json rows = Json::array();
    for (int i = 0; i < 34'000; ++i) rows.push_back({{"id", i}, {"name", "row " + std::to_string(i)}, {"done", false}});
    const std::string note =
        Json{{"jsonrpc", "2.0"}, {"method", "notifications/message"}, {"params", {{"level", "info"}, {"data", rows}}}}.dump() +
        "\n";
    for (int i = 0; i < 64; ++i) sendRaw(note);
    reply(id, callResult(message["params"]));
  } else if (scenario == "deaf") {
    // 200 requests with ids of 256 KB, written without reading what the app
    // answers: 50 MB of answers would wait for it.
    for (int i = 0; i < 200; ++i) {
      send(Json{{"jsonrpc", "2.0"}, {"id", std::to_string(i) + std::string(256 * 1024, 'p')}, {"method", "ping"}});
    }
    reply(id, callResult(message["params"]));
  } else if (scenario == "invalid-utf8") {
    sendRaw("\xff\xfe broken\n");
    reply(id, callResult(message["params"]));
  } else {
    reply(id, callResult(message["params"]));
  }
}

}  // namespace

int main(int argc, char** argv) {
  scenario = argc > 1 ? argv[1] : "basic";
  if (scenario == "stderr") {
    const std::string noise(1024 * 1024, 'e');
    std::cerr << noise << std::flush;
  }
  if (scenario == "lines") {
    sendRaw("one\r\ntwo\rthree");
    return 0;
  }
  if (scenario == "stream") {
    // Lines of 60 MiB that are no message, one after another without
    // pause, until it is killed.
    const std::string line = std::string(60 << 20, 'x') + "\n";
    for (;;) sendRaw(line);
  }
  if (scenario == "long-line") {
    // One line of 2 MiB, then it waits for the end of its input.
    sendRaw(std::string(2 << 20, 'l') + "\n");
  }
  Json withheld;
  std::string line;
  while (nextLine(line)) {
    logLine(line);
    const Json message = Json::parse(line, nullptr, false);
    if (message.is_object()) handle(message, withheld);
  }
  // A name given after the scenario marks the end of this server's input.
  if (argc > 2) logLine(std::string("end ") + argv[2]);
  if (scenario == "ignore-eof") {
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  return 0;
}
