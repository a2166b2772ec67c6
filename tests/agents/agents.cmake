# The stand-in MCP server: a program of its own, built beside the tests and
# kept out of agents_tests.
set(_agents_dir ${CMAKE_CURRENT_SOURCE_DIR}/agents)
get_target_property(_agents_test_sources agents_tests SOURCES)
list(FILTER _agents_test_sources EXCLUDE REGEX "/agents/fake_mcp_server/")
set_target_properties(agents_tests PROPERTIES SOURCES "${_agents_test_sources}")

add_executable(fake_mcp_server ${_agents_dir}/fake_mcp_server/fake_mcp_server_main.cpp)
target_link_libraries(fake_mcp_server PRIVATE nlohmann_json::nlohmann_json)

add_dependencies(agents_tests fake_mcp_server)
target_compile_definitions(agents_tests PRIVATE ZELK_FAKE_MCP_SERVER="$<TARGET_FILE:fake_mcp_server>")

# The real MCP servers, installed by scripts/bootstrap from mcp_servers/'s
# lock file; the tests fail when they are missing.
set(ZELK_MCP_SERVERS_DIR "$ENV{HOME}/.cache/zelk-talvenor/mcp-servers" CACHE PATH
  "Folder holding the npm-installed MCP servers the tests run")
target_compile_definitions(agents_tests PRIVATE ZELK_MCP_SERVERS_DIR="${ZELK_MCP_SERVERS_DIR}")
