// The stand-in's state: one SQLite file in the data folder.
//
// Every statement runs with bound parameters; values from requests never become SQL text.
// httplib serves requests from a thread pool, so the one connection sits behind a mutex:
// `Store::transaction` holds it for a whole unit of work and commits at its end (or rolls
// back when the work throws). Statements are prepared once and kept, keyed by their text.
// Faults of the database throw `StoreError`, which the server turns into a refusal.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace standin {

struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using Blob = std::vector<unsigned char>;
using Value = std::variant<std::nullptr_t, std::int64_t, double, std::string, Blob>;

// One result row; columns by position, as in the statement's select list.
class Row {
public:
    explicit Row(sqlite3_stmt* statement) : statement_(statement) {}
    std::string text(int column) const;
    std::int64_t integer(int column) const;
    Blob blob(int column) const;
    bool is_null(int column) const;

private:
    sqlite3_stmt* statement_;
};

// The connection, reachable only inside `Store::transaction`.
class Db {
public:
    using RowHandler = std::function<void(const Row&)>;

    // Runs `sql` with `values` bound to its parameters (?1, ?2, ...) and calls `row` per row.
    void run(std::string_view sql, const std::vector<Value>& values = {}, const RowHandler& row = {});
    // The first row through `row`; false when there is none.
    bool first(std::string_view sql, const std::vector<Value>& values, const RowHandler& row);
    std::int64_t last_insert_id() const;
    // Rows changed by the last statement.
    int changes() const;

private:
    friend class Store;
    explicit Db(sqlite3* connection) : connection_(connection) {}
    sqlite3_stmt* prepared(std::string_view sql);
    std::size_t step(std::string_view sql, const std::vector<Value>& values, const std::function<bool(const Row&)>& row);

    sqlite3* connection_;
    std::map<std::string, sqlite3_stmt*, std::less<>> statements_;
};

class Store {
public:
    // Opens (or creates) the file and brings its tables up to date.
    static std::unique_ptr<Store> open(const std::filesystem::path& file, std::string& error);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    template <class Work>
    auto transaction(Work&& work) {
        std::lock_guard lock(mutex_);
        begin();
        try {
            if constexpr (std::is_void_v<decltype(work(db_))>) {
                work(db_);
                commit();
            } else {
                auto result = work(db_);
                commit();
                return result;
            }
        } catch (...) {
            rollback();
            throw;
        }
    }

private:
    explicit Store(sqlite3* connection) : db_(connection) {}
    void begin();
    void commit();
    void rollback();
    void finalize_all();

    std::mutex mutex_;
    Db db_;
};

}  // namespace standin
