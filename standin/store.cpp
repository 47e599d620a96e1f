/*
 * Runs SQL for the store over one SQLite connection. A statement's text is looked up among the
 * kept prepared statements, values are bound by position, and rows go one at a time to a callback;
 * `run` goes on to the end, `first` stops after one row. `Store::open` sets permissions and
 * connection settings before a Store exists, and the destructor finalizes the statements before
 * closing. Faults throw StoreError, but `open` turns them into its `error` text and a null result.
 */
#include "store.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace standin {

namespace {

// Call this before another SQLite call on the connection replaces the error text.
[[noreturn]] void fail(sqlite3* connection, std::string_view what) {
    throw StoreError(std::string(what) + ": " + sqlite3_errmsg(connection));
}

void execute(sqlite3* connection, const char* sql) {
    if (sqlite3_exec(connection, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(connection, sql);
}

// SQLITE_TRANSIENT has SQLite copy text and blobs at once, so `value` need not outlive the call.
void bind(sqlite3* connection, sqlite3_stmt* statement, int index, const Value& value) {
    int rc = std::visit(
        [&](const auto& v) -> int {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) return sqlite3_bind_null(statement, index);
            else if constexpr (std::is_same_v<T, std::int64_t>) return sqlite3_bind_int64(statement, index, v);
            else if constexpr (std::is_same_v<T, double>) return sqlite3_bind_double(statement, index, v);
            else if constexpr (std::is_same_v<T, std::string>)
                return sqlite3_bind_text64(statement, index, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            else return sqlite3_bind_blob64(statement, index, v.data(), v.size(), SQLITE_TRANSIENT);
        },
        value);
    if (rc != SQLITE_OK) fail(connection, "bind");
}

}  // namespace

std::string Row::text(int column) const {
    // Text is fetched before its byte count: the fetch may convert the value, and the count then
    // fits the converted form. NULL becomes an empty string, which `is_null` can tell apart.
    const unsigned char* text = sqlite3_column_text(statement_, column);
    if (!text) return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
}

std::int64_t Row::integer(int column) const { return sqlite3_column_int64(statement_, column); }

Blob Row::blob(int column) const {
    const auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(statement_, column));
    if (!data) return {};
    return Blob(data, data + sqlite3_column_bytes(statement_, column));
}

bool Row::is_null(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

sqlite3_stmt* Db::prepared(std::string_view sql) {
    if (auto found = statements_.find(sql); found != statements_.end()) return found->second;
    sqlite3_stmt* statement = nullptr;
    // The length is passed because a string_view need not end in a zero byte. A failure throws
    // before the emplace, so text that does not compile is not kept.
    if (sqlite3_prepare_v3(connection_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement,
                           nullptr) != SQLITE_OK)
        fail(connection_, "prepare");
    statements_.emplace(std::string(sql), statement);
    return statement;
}

// Steps `sql` with `values` bound, handing each row to `row` while it returns true; the
// number of rows handed over.
std::size_t Db::step(std::string_view sql, const std::vector<Value>& values, const std::function<bool(const Row&)>& row) {
    sqlite3_stmt* statement = prepared(sql);
    // Reset and unbind even when a row handler throws, so the kept statement stays usable.
    struct Reset {
        sqlite3_stmt* statement;
        ~Reset() {
            // This also ends a statement that `first` left on its first row. A handler must not
            // run the same SQL text itself, as both would step this one statement.
            sqlite3_reset(statement);
            sqlite3_clear_bindings(statement);
        }
    } reset{statement};
    for (std::size_t i = 0; i < values.size(); ++i) bind(connection_, statement, static_cast<int>(i + 1), values[i]);
    std::size_t rows = 0;
    for (;;) {
        int rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE) return rows;
        if (rc != SQLITE_ROW) fail(connection_, "step");
        // Counted before the handler is asked, so a handler that stops at once still yields 1,
        // which `first` reads as found.
        ++rows;
        if (!row(Row(statement))) return rows;
    }
}

void Db::run(std::string_view sql, const std::vector<Value>& values, const RowHandler& row) {
    step(sql, values, [&](const Row& r) {
        if (row) row(r);
        return true;
    });
}

bool Db::first(std::string_view sql, const std::vector<Value>& values, const RowHandler& row) {
    return step(sql, values, [&](const Row& r) {
               row(r);
               return false;
           }) > 0;
}

std::int64_t Db::last_insert_id() const { return sqlite3_last_insert_rowid(connection_); }

int Db::changes() const { return sqlite3_changes(connection_); }

std::unique_ptr<Store> Store::open(const std::filesystem::path& file, std::string& error) {
    // SQLite makes its -wal, -shm and -journal files with the database's own permissions, so
    // the database is made (or set) owner-only first; files of an older start follow suit.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
    for (const char* companion : {"-wal", "-shm", "-journal"}) ::chmod((file.string() + companion).c_str(), 0600);
    sqlite3* connection = nullptr;
    // One connection, used under the store's own mutex: SQLite's own locking is not needed.
    int rc = sqlite3_open_v2(file.c_str(), &connection,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite can hand back a connection even when opening fails; it carries the message, which
        // is copied here before the close below.
        error = "cannot open " + file.string() + ": " + (connection ? sqlite3_errmsg(connection) : "out of memory");
        sqlite3_close(connection);
        return nullptr;
    }
    try {
        execute(connection, "PRAGMA journal_mode=WAL");
        execute(connection, "PRAGMA synchronous=NORMAL");
        execute(connection, "PRAGMA foreign_keys=ON");
        sqlite3_busy_timeout(connection, 2000);
    } catch (const StoreError& e) {
        error = e.what();
        sqlite3_close(connection);
        return nullptr;
    }
    return std::unique_ptr<Store>(new Store(connection));
}

Store::~Store() {
    // sqlite3_close refuses while prepared statements remain, so they go first.
    finalize_all();
    sqlite3_close(db_.connection_);
}

void Store::finalize_all() {
    for (auto& [sql, statement] : db_.statements_) sqlite3_finalize(statement);
    db_.statements_.clear();
}

void Store::begin() { db_.run("BEGIN"); }

void Store::commit() { db_.run("COMMIT"); }

void Store::rollback() {
    // After some errors SQLite has already rolled back by itself; autocommit is then on and
    // ROLLBACK would fail. The plain exec ignores its result, so `transaction` rethrows the work's
    // own exception.
    if (!sqlite3_get_autocommit(db_.connection_)) sqlite3_exec(db_.connection_, "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace standin
