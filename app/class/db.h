// The local store: text values by text key in the SQLite file "data.sqlite" of the documents
// folder. The PIN (key `password`) never lives in the file: it goes to the platform's protected
// storage, and a row left in the file by an earlier version is moved there on first read.
// Protected storage answers later, as an event: the PIN is read with GET_PIN, and its writes and
// deletions finish (or are logged as failed) after SET_DATA and DEL_DATA have returned; they are
// carried out in order, so a GET_PIN sees every earlier write.
//
// At launch the store opens a moment after the first frame (connectSoon): creating the file at a
// first launch waits for the disk, and the splash screen reads nothing from it. A read or write
// made before then opens it at once, so every answer is the file's, in the order asked.
//
// Store errors never reach the agent: a failed write keeps the old value, a failed read counts
// as an absent key. A file that cannot be opened or fails SQLite's own check at launch is moved
// aside as "data.sqlite.damaged-YYYYMMDD-HHMMSS" and a fresh one takes its place, so the launch
// goes on as a first launch instead of failing at every later one. Every statement binds its
// values; none is built from text.
#pragma once

#include "engine/platform.h"
#include "engine/timers.h"

#include <functional>
#include <memory>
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

    // Opens (creating when missing, replacing when damaged) the file and its tables now,
    // unless it is open already.
    void connect();
    // Opens the file `delayMs` from now on the engine's clock, or at the first read or write
    // before then, whichever comes first; `opened` runs right after, once (also when the file
    // could not be opened). Nothing happens once this store is gone or closed.
    void connectSoon(engine::Timers& timers, double delayMs, std::function<void()> opened);
    void SET_DATA(const std::string& key, const std::string& value);
    // Any key but the PIN's, which reads as absent here (see GET_PIN).
    std::optional<std::string> GET_DATA(const std::string& key);
    // The PIN, to `done` as an event; nothing when there is none or it cannot be read. `done`
    // is not called once this store is gone.
    void GET_PIN(std::function<void(const std::optional<std::string>&)> done);
    void DEL_DATA(const std::string& key);
    // One log line per row; the PIN is never among them.
    void SHOW_DATA();
    void closeDB();

    bool isOpen() const { return db_ != nullptr; }

private:
    // The open file, opening it first when a connectSoon is waiting; null when there is none.
    sqlite3* file();
    void openFile();
    // Writes the PIN to protected storage; any row of it in the file goes once that is done,
    // `failure` goes to the log when it is not.
    void writePin(const std::string& pin, std::string failure);
    std::weak_ptr<bool> lifetime() const { return alive_; }

    engine::Platform& platform_;
    sqlite3* db_ = nullptr;
    // A connectSoon is waiting: the first use opens the file.
    bool waiting_ = false;
    std::function<void()> opened_;
    // PIN writes and deletions so far: a row found by a read that a later write overtook is no
    // longer the PIN and must not be moved over it.
    unsigned pinChanges_ = 0;
    // Answers of protected storage that arrive after the store is gone are dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orvani
