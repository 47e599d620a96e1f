/*
 * Opens or creates the SQLite file, makes sure its table is there and runs one prepared insert for
 * each row of the map. Both handles sit in owning pointers, so an error thrown midway still
 * releases them. Rows commit one by one, so a failure keeps the earlier ones.
 */
#include "store_seed.h"

#include <sqlite3.h>

#include <memory>
#include <stdexcept>

namespace testkit {

namespace {

struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct Finalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

[[noreturn]] void fail(sqlite3* db, const std::filesystem::path& file) {
    throw std::runtime_error("cannot seed the store " + file.string() + ": " + sqlite3_errmsg(db));
}

}  // namespace

void seedStore(const std::filesystem::path& file, const std::map<std::string, std::string>& rows) {
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Takes ownership before the result is checked, because a failed open usually still yields a
    // handle that must be closed.
    std::unique_ptr<sqlite3, CloseDb> db(raw);
    if (opened != SQLITE_OK) fail(db.get(), file);
    if (sqlite3_exec(db.get(), "CREATE TABLE IF NOT EXISTS data (key PRIMARY KEY, value)", nullptr,
                     nullptr, nullptr) != SQLITE_OK)
        fail(db.get(), file);

    sqlite3_stmt* rawStatement = nullptr;
    if (sqlite3_prepare_v2(db.get(), "INSERT OR REPLACE INTO data (key, value) VALUES (?1, ?2)", -1, &rawStatement,
                           nullptr) != SQLITE_OK)
        fail(db.get(), file);
    // Declared after db and so destroyed first: sqlite3_close refuses a connection with
    // unfinalised statements.
    std::unique_ptr<sqlite3_stmt, Finalize> insert(rawStatement);
    for (const auto& [key, value] : rows) {
        sqlite3_bind_text(insert.get(), 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert.get(), 2, value.c_str(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(insert.get()) != SQLITE_DONE) fail(db.get(), file);
        // A stepped statement must be reset before new values can be bound.
        sqlite3_reset(insert.get());
    }
}

}  // namespace testkit
