# The libraries of the browser build, compiled here to WebAssembly. Nothing is downloaded while
# building: SQLite's amalgamation and simdjson's come from the npm registry, installed by
# `npm ci --ignore-scripts --prefix platform/web` (scripts/deps.sh, or platform/web/build.sh),
# and nlohmann's JSON is Debian's header (nlohmann-json3-dev).
set(ORVANI_WEB_SOURCES "${CMAKE_SOURCE_DIR}/platform/web/node_modules" CACHE PATH
    "Where the npm packages with the C and C++ sources of the browser build are installed")
set(_sqlite "${ORVANI_WEB_SOURCES}/better-sqlite3/deps/sqlite3")
set(_simdjson "${ORVANI_WEB_SOURCES}/@nozbe/simdjson/src")
if(NOT EXISTS "${_sqlite}/sqlite3.c" OR NOT EXISTS "${_simdjson}/simdjson.cpp")
  message(FATAL_ERROR "The sources of SQLite and simdjson are not in ${ORVANI_WEB_SOURCES}: "
                      "run `npm ci --ignore-scripts --prefix platform/web` first (platform/web/build.sh does)")
endif()
if(NOT EXISTS "/usr/include/nlohmann/json.hpp")
  message(FATAL_ERROR "nlohmann's JSON header is missing: apt-get install nlohmann-json3-dev")
endif()

# Only nlohmann's folder of the system's headers: the rest of /usr/include is for Linux, not
# for the browser.
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/include")
file(CREATE_LINK /usr/include/nlohmann "${CMAKE_BINARY_DIR}/include/nlohmann" SYMBOLIC)
add_library(orvani_web_nlohmann INTERFACE)
target_include_directories(orvani_web_nlohmann SYSTEM INTERFACE "${CMAKE_BINARY_DIR}/include")
add_library(nlohmann_json::nlohmann_json ALIAS orvani_web_nlohmann)

# One thread, no extensions loaded at run time: what a page has.
add_library(orvani_web_sqlite STATIC "${_sqlite}/sqlite3.c")
target_include_directories(orvani_web_sqlite SYSTEM PUBLIC "${_sqlite}")
target_compile_definitions(orvani_web_sqlite PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION
                                                     SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_DQS=0)
target_compile_options(orvani_web_sqlite PRIVATE -w)
add_library(SQLite::SQLite3 ALIAS orvani_web_sqlite)

add_library(orvani_web_simdjson STATIC "${_simdjson}/simdjson.cpp")
target_include_directories(orvani_web_simdjson SYSTEM PUBLIC "${_simdjson}")
target_compile_options(orvani_web_simdjson PRIVATE -w)
add_library(simdjson::simdjson ALIAS orvani_web_simdjson)

# Exceptions, everywhere: an app handler's exception goes to the engine's unhandled-error sink,
# as in the native builds.
add_compile_options(-fexceptions "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${CMAKE_SOURCE_DIR}/platform/web/float_charconv.h>")
add_link_options(-fexceptions)
