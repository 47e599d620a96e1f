// The local store: text values by text key in the SQLite file "data.sqlite" of the documents
// folder. The PIN (key `password`) never lives in the file: it goes to the platform's protected
// storage, and a row left in the file by an earlier version is moved there on first read.
//
// Store errors never reach the agent: a failed write keeps the old value, a failed read counts
// as an absent key. A file that cannot be opened or fails SQLite's own check at launch is moved
// aside as "data.sqlite.damaged-YYYYMMDD-HHMMSS" and a fresh one takes its place, so the launch
// goes on as a first launch instead of failing at every later one. Every statement binds its
// values; none is built from text.
#pragma once

#include "engine/platform.h"

#include <optional>
#include <string>

struct sqlite3;

namespace orvani {

class Db {
public:
    explicit Db(engine::Platform& platform);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // Opens (creating when missing, replacing when damaged) the file and its tables. Called
    // once, at launch.
    void connect();
    void SET_DATA(const std::string& key, const std::string& value);
    std::optional<std::string> GET_DATA(const std::string& key);
    void DEL_DATA(const std::string& key);
    // One log line per row; the PIN is never among them.
    void SHOW_DATA();
    void closeDB();

    bool isOpen() const { return db_ != nullptr; }

private:
    engine::Platform& platform_;
    sqlite3* db_ = nullptr;
};

}  // namespace orvani
