#include "db.h"

#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <utility>

namespace orvani {

namespace {

constexpr const char* kFileName = "data.sqlite";
constexpr const char* kPinKey = "password";

constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS data (key PRIMARY KEY, value)",
    "CREATE TABLE IF NOT EXISTS library (master_id INTEGER PRIMARY KEY, content_type TEXT, cat_id INTEGER, "
    "is_pack TEXT DEFAULT 'N', title TEXT, description TEXT, image_name TEXT, create_on TEXT, "
    "speaker TEXT DEFAULT '-')",
    "CREATE TABLE IF NOT EXISTS library_file (file_id INTEGER PRIMARY KEY, master_id INTEGER, file_size TEXT, "
    "title TEXT, file_name TEXT, view_count INTEGER DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS library_video (id INTEGER PRIMARY KEY, title TEXT, description TEXT, "
    "cover_image TEXT, url TEXT, dtime TEXT)",
};

// One prepared statement whose parameters are bound in order; finalised when it goes.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) statement_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool bind(int index, const std::string& text) {
        return statement_ &&
               sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) ==
                   SQLITE_OK;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return statement_ ? sqlite3_step(statement_) : SQLITE_ERROR; }
    // The text of a column of the current row; nothing when it is NULL.
    std::optional<std::string> text(int column) const {
        if (sqlite3_column_type(statement_, column) == SQLITE_NULL) return std::nullopt;
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return std::string(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(statement_, column)));
    }
    std::string error() const { return sqlite3_errmsg(db_); }

private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

std::optional<std::string> readRow(sqlite3* db, engine::Platform& platform, const std::string& key) {
    if (!db) return std::nullopt;
    Statement statement(db, "SELECT value FROM data WHERE key = ?");
    if (!statement.bind(1, key)) {
        platform.log("DB read failed: " + key + ": " + statement.error());
        return std::nullopt;
    }
    switch (statement.step()) {
    case SQLITE_ROW: return statement.text(0);
    case SQLITE_DONE: return std::nullopt;
    default:
        platform.log("DB read failed: " + key + ": " + statement.error());
        return std::nullopt;
    }
}

// How a file opened: usable, damaged beyond use (it goes aside), or out of reach for now (held
// locked by another process, say), which is no reason to give up what it holds.
enum class Opened { Usable, Damaged, Unavailable };

bool isDamage(int code, const std::filesystem::path& path) {
    switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return true;
    // Something is where the file belongs, and SQLite cannot open it (a folder, say).
    case SQLITE_CANTOPEN: return std::filesystem::exists(path);
    default: return false;
    }
}

// Opens the file and reads it through once (quick_check), so that a truncated or overwritten
// file shows itself now rather than as failing reads later.
Opened open(const std::filesystem::path& path, sqlite3*& db, std::string& why) {
    db = nullptr;
    int code = sqlite3_open_v2(path.string().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code == SQLITE_OK) {
        Statement check(db, "PRAGMA quick_check");
        code = check.step();
        if (code == SQLITE_ROW) {
            const std::string verdict = check.text(0).value_or("");
            if (verdict == "ok") return Opened::Usable;
            why = verdict;
            code = SQLITE_CORRUPT;
        } else {
            why = check.error();
            code = sqlite3_errcode(db);
        }
    } else {
        why = db ? sqlite3_errmsg(db) : "out of memory";
    }
    sqlite3_close_v2(db);
    db = nullptr;
    return isDamage(code, path) ? Opened::Damaged : Opened::Unavailable;
}

// Local date and time as 20261223-193000.
std::string timeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Moves the file, and the journal that belongs to it, to a name of its own with the date, where
// nothing reads it again but someone looking into the failure can.
bool moveAside(engine::Platform& platform, const std::filesystem::path& path) {
    const std::string stem = path.string() + ".damaged-" + timeStamp();
    std::string aside = stem;
    for (int n = 2; std::filesystem::exists(aside); ++n) aside = stem + "-" + std::to_string(n);
    if (const std::string error = platform.renameFile(path, aside); !error.empty()) {
        platform.log("DB could not move the damaged file aside: " + error);
        return false;
    }
    for (const char* companion : {"-journal", "-wal", "-shm"}) {
        const std::filesystem::path file = path.string() + companion;
        if (std::filesystem::exists(file)) platform.renameFile(file, aside + companion);
    }
    platform.log("DB moved the damaged file aside as " + std::filesystem::path(aside).filename().string() +
                 "; a fresh store takes its place");
    return true;
}

void deleteRow(sqlite3* db, engine::Platform& platform, const std::string& key) {
    if (!db) return;
    Statement statement(db, "DELETE FROM data WHERE key = ?");
    if (!statement.bind(1, key) || statement.step() != SQLITE_DONE)
        platform.log("DB delete failed: " + key + ": " + statement.error());
}

}  // namespace

Db::Db(engine::Platform& platform) : platform_(platform) {}

Db::~Db() {
    if (db_) sqlite3_close_v2(db_);
}

void Db::connectSoon(engine::Timers& timers, double delayMs, std::function<void()> opened) {
    waiting_ = true;
    opened_ = std::move(opened);
    timers.after(delayMs, [this, alive = lifetime()] {
        if (!alive.expired() && waiting_) connect();
    });
}

sqlite3* Db::file() {
    if (waiting_) connect();
    return db_;
}

void Db::connect() {
    waiting_ = false;
    if (!db_) {
        platform_.log("DB Connect..");
        openFile();
    }
    if (auto opened = std::exchange(opened_, nullptr)) opened();
}

void Db::openFile() {
    const std::filesystem::path path = platform_.pathFor(kFileName, engine::Folder::Documents);
    std::error_code missing;
    bool fresh = std::filesystem::file_size(path, missing) == 0 || missing;
    std::string why;
    Opened opened = open(path, db_, why);
    if (opened == Opened::Damaged) {
        platform_.log("DB file damaged: " + why);
        if (moveAside(platform_, path)) {
            fresh = true;
            opened = open(path, db_, why);
        }
    }
    if (opened != Opened::Usable) {
        platform_.log("DB open failed: " + why);
        return;
    }
    // A deleted row (an old PIN moved out, say) is overwritten instead of lingering in free pages.
    sqlite3_exec(db_, "PRAGMA secure_delete = ON", nullptr, nullptr, nullptr);
    // The store is written on the event thread (at sign-in and sign-out): with a write-ahead log
    // and normal syncing (set last, below) a commit waits for no disk flush, which took tens of
    // milliseconds. The file stays whole after a crash or a power cut; only the last commits may
    // be lost to the latter, and they are written again at the next sign-in.
    // A file made just now holds nothing to lose: it is set up without any flush at all
    // (switching it to the log and writing the schema flushed the file, its journal and the
    // folder half a dozen times, up to a hundred milliseconds on a busy disk). Cut short by a
    // power cut, it fails the check at the next launch and is made again, or gets its tables then.
    if (fresh) sqlite3_exec(db_, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    sqlite3_exec(db_, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    // One transaction for the whole schema.
    sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
    for (const char* statement : kSchema) {
        char* error = nullptr;
        if (sqlite3_exec(db_, statement, nullptr, nullptr, &error) != SQLITE_OK) {
            platform_.log(std::string("DB schema failed: ") + (error ? error : ""));
            sqlite3_free(error);
        }
    }
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_exec(db_, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
}

// The PIN goes only to protected storage; a successful write also removes any copy that an
// earlier version of the app left in the file.
void Db::SET_DATA(const std::string& key, const std::string& value) {
    if (key == kPinKey) {
        ++pinChanges_;
        writePin(value, "DB write failed: password (protected storage)");
        return;
    }
    sqlite3* db = file();
    if (!db) {
        platform_.log("DB write failed: " + key + " (store not open)");
        return;
    }
    Statement statement(db, "INSERT OR REPLACE INTO data (key, value) VALUES (?, ?)");
    if (!statement.bind(1, key) || !statement.bind(2, value) || statement.step() != SQLITE_DONE)
        platform_.log("DB write failed: " + key + ": " + statement.error());
}

std::optional<std::string> Db::GET_DATA(const std::string& key) {
    if (key == kPinKey) return std::nullopt;
    return readRow(file(), platform_, key);
}

void Db::GET_PIN(std::function<void(const std::optional<std::string>&)> done) {
    platform_.readSecret(kPinKey, [this, alive = lifetime(), changes = pinChanges_,
                                   done = std::move(done)](const engine::SecretRead& secret) {
        if (alive.expired()) return;
        if (secret.value) return done(secret.value);
        const std::optional<std::string> old = readRow(file(), platform_, kPinKey);
        // While protected storage cannot be read, it may hold a PIN of its own: leave both alone.
        // The row is the only copy of the PIN until protected storage has taken it.
        if (old && secret.ok && changes == pinChanges_)
            writePin(*old, "DB could not move password to protected storage; the row stays");
        done(old);
    });
}

void Db::writePin(const std::string& pin, std::string failure) {
    platform_.writeSecret(kPinKey, pin, [this, alive = lifetime(), failure = std::move(failure)](bool written) {
        if (alive.expired()) return;
        if (written)
            deleteRow(file(), platform_, kPinKey);
        else
            platform_.log(failure);
    });
}

void Db::DEL_DATA(const std::string& key) {
    if (key == kPinKey) {
        ++pinChanges_;
        platform_.deleteSecret(kPinKey, [this, alive = lifetime()](bool deleted) {
            if (!alive.expired() && !deleted) platform_.log("DB delete failed: password (protected storage)");
        });
    }
    // For the PIN too: an old row left in the file would otherwise come back on the next read.
    deleteRow(file(), platform_, key);
}

void Db::SHOW_DATA() {
    sqlite3* db = file();
    if (!db) return;
    Statement statement(db, "SELECT key, value FROM data");
    int result;
    while ((result = statement.step()) == SQLITE_ROW) {
        const std::string key = statement.text(0).value_or("");
        if (key == kPinKey) continue;
        platform_.log(key + " - " + statement.text(1).value_or(""));
    }
    if (result != SQLITE_DONE) platform_.log("DB read failed: " + statement.error());
}

void Db::closeDB() {
    waiting_ = false;
    opened_ = nullptr;
    if (!db_) return;
    sqlite3_close_v2(db_);
    db_ = nullptr;
    platform_.log("DB Closed");
}

}  // namespace orvani
