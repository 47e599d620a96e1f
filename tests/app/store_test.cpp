#include "app/class/db.h"
#include "engine/engine.h"
#include "platform/fake/fake_platform.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// If this path and the one Db opens drifted apart, RawFile would create an empty database here and
// the checks would look at the wrong file.
std::filesystem::path storeFile(const fake::FakePlatform& platform) {
    return platform.folderPath(engine::Folder::Documents) / "data.sqlite";
}

// The store file opened behind the store's back, as an earlier version of the app (or a test
// looking at what is on disk) sees it.
class RawFile {
public:
    // SQLite creates a missing file, so a test can prepare a store before the app has opened one.
    // An error in opening surfaces at the first statement.
    explicit RawFile(const std::filesystem::path& path) { sqlite3_open(path.string().c_str(), &db_); }
    ~RawFile() { sqlite3_close(db_); }
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    void exec(const std::string& sql) {
        char* error = nullptr;
        const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
        EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (error ? error : "");
        sqlite3_free(error);
    }
    // The first column of every row, as text ("NULL" for a null).
    std::vector<std::string> column(const std::string& sql) {
        std::vector<std::string> values;
        sqlite3_stmt* statement = nullptr;
        // A statement that cannot be prepared fails the test and yields an empty list; SQLite
        // leaves the statement null then, so there is nothing to finalize.
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
            return values;
        }
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            // The text pointer is valid only until the next step, so the text is copied; a null
            // column gives a null pointer.
            values.emplace_back(text ? text : "NULL");
        }
        sqlite3_finalize(statement);
        return values;
    }
    // The argument is pasted in after FROM, so it may carry a condition, as pinRows() does with
    // "data WHERE key = 'password'". After a failed query the list is empty and at(0) throws,
    // which also fails the test.
    int rows(const std::string& table) { return std::stoi(column("SELECT count(*) FROM " + table).at(0)); }

private:
    sqlite3* db_ = nullptr;
};

// Reads in binary so that no byte is translated. A file that cannot be opened gives an empty
// string, in which a search for a PIN would find nothing, so such a test has to rule that out
// first.
std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Protected storage that fails one way only: readable but refusing writes, or unreadable but
// writable. The fake's own failing switch fails both at once.
class HalfFailingKeychain final : public engine::Platform {
public:
    enum class Fails { Writes, Reads };
    // Borrows inner without owning it, so that platform has to outlive this object.
    HalfFailingKeychain(fake::FakePlatform& inner, Fails fails) : inner_(inner), fails_(fails) {}

    // The refusals arrive as events too, on the inner platform's clock.
    void readSecret(const std::string& key, std::function<void(const engine::SecretRead&)> done) override {
        if (fails_ != Fails::Reads) return inner_.readSecret(key, std::move(done));
        // The inner read is made for its timing alone: its result is dropped and done hears of a
        // failure with no value.
        inner_.readSecret(key, [done = std::move(done)](const engine::SecretRead&) { done({false, std::nullopt}); });
    }
    void writeSecret(const std::string& key, const std::string& value, std::function<void(bool)> done) override {
        if (fails_ != Fails::Writes) return inner_.writeSecret(key, value, std::move(done));
        // A read is made in place of the write, so the value never reaches the inner keychain, yet
        // the refusal still comes later as an event.
        inner_.readSecret(key, [done = std::move(done)](const engine::SecretRead&) { done(false); });
    }
    void deleteSecret(const std::string& key, std::function<void(bool)> done) override {
        inner_.deleteSecret(key, std::move(done));
    }
    // Log and folder are the inner platform's own, so a store opened through this class uses the
    // same data.sqlite that storeFile() names.
    void log(std::string_view line) override { inner_.log(line); }
    std::filesystem::path folderPath(engine::Folder folder) const override { return inner_.folderPath(folder); }

    // The store reaches nothing else.
    engine::Size measure(const std::string&, const engine::TextStyle&) const override { return {}; }
    engine::DeviceInfo device() const override { return {}; }
    void showAlert(engine::AlertSpec, std::function<void(int)>) override {}
    void setActivityIndicator(bool) override {}
    void setStatusBarTranslucent() override {}
    void openUrl(const std::string&) override {}
    void request(engine::HttpRequest, std::function<void(const engine::HttpProgress&)>,
                 std::function<void(const engine::HttpResponse&)>) override {}
    void download(const std::string&, const std::string&, std::function<void(const engine::DownloadEvent&)>) override {}
    void initPush(engine::PushConfig, engine::NotificationHandler, engine::PushIdHandler) override {}
    void exitApp() override {}
    void startPositionUpdates(std::function<void(const engine::PositionReport&)>) override {}
    void stopPositionUpdates() override {}
    void pickPhoto(engine::Folder, const std::string&, std::function<void(engine::PhotoPick)>) override {}

private:
    fake::FakePlatform& inner_;
    Fails fails_;
};

// Members are destroyed in reverse order: db first, then the engine whose timers it may be waiting
// on, then the platform under both. db is constructed but not opened, so each test chooses when
// the file comes into being.
class Store : public ::testing::Test {
protected:
    // A file as an earlier version of the app left it: the PIN in the table.
    void leaveOldPinRow(const std::string& pin) {
        RawFile raw(storeFile(platform));
        // IF NOT EXISTS and OR REPLACE let this run on a missing file, on one the store has
        // already set up, and again with another PIN.
        raw.exec("CREATE TABLE IF NOT EXISTS data (key PRIMARY KEY, value)");
        raw.exec("INSERT OR REPLACE INTO data VALUES ('password', '" + pin + "'), ('username', '0812345678')");
    }
    // The temporary RawFile closes at the end of the statement, so it holds no lock when the store
    // writes next.
    int pinRows() { return RawFile(storeFile(platform)).rows("data WHERE key = 'password'"); }

    // The PIN as `store` reads it, once protected storage has answered.
    std::optional<std::string> pin(orvani::Db& store) {
        // GET_PIN only queues the question. settle() delivers the answer before this function
        // returns, while the captured local is still alive. A result of nullopt means either no
        // PIN or no answer.
        std::optional<std::string> read;
        store.GET_PIN([&read](const std::optional<std::string>& value) { read = value; });
        platform.settle();
        return read;
    }
    std::optional<std::string> pin() { return pin(db); }

    fake::FakePlatform platform;
    engine::Engine engine{platform, {320, 569}};
    orvani::Db db{platform};
};

TEST_F(Store, FirstLaunchCreatesTheFileWithItsFourTablesAndHoldsNothing) {
    ASSERT_FALSE(std::filesystem::exists(storeFile(platform)));
    db.connect();
    EXPECT_TRUE(db.isOpen());
    EXPECT_TRUE(std::filesystem::exists(storeFile(platform)));
    EXPECT_TRUE(platform.logged("DB Connect.."));

    RawFile raw(storeFile(platform));
    const auto tables = raw.column("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    EXPECT_EQ(tables, (std::vector<std::string>{"data", "library", "library_file", "library_video"}));

    // name|declared type|default|primary key, per column in order.
    const auto columns = [&](const std::string& table) {
        // In SQL a null makes the whole concatenation null, hence the coalesce for columns without
        // a default. A default is listed as SQL text, quotes included: is_pack reads
        // "is_pack|TEXT|'N'|0", and key, with neither type nor default, reads "key|||1".
        return raw.column("SELECT name || '|' || type || '|' || coalesce(dflt_value, '') || '|' || pk "
                          "FROM pragma_table_info('" + table + "') ORDER BY cid");
    };
    EXPECT_EQ(columns("data"), (std::vector<std::string>{"key|||1", "value|||0"}));
    EXPECT_EQ(columns("library"),
              (std::vector<std::string>{"master_id|INTEGER||1", "content_type|TEXT||0", "cat_id|INTEGER||0",
                                        "is_pack|TEXT|'N'|0", "title|TEXT||0", "description|TEXT||0",
                                        "image_name|TEXT||0", "create_on|TEXT||0", "speaker|TEXT|'-'|0"}));
    EXPECT_EQ(columns("library_file"),
              (std::vector<std::string>{"file_id|INTEGER||1", "master_id|INTEGER||0", "file_size|TEXT||0",
                                        "title|TEXT||0", "file_name|TEXT||0", "view_count|INTEGER|0|0"}));
    EXPECT_EQ(columns("library_video"),
              (std::vector<std::string>{"id|INTEGER||1", "title|TEXT||0", "description|TEXT||0",
                                        "cover_image|TEXT||0", "url|TEXT||0", "dtime|TEXT||0"}));
    for (const char* table : {"data", "library", "library_file", "library_video"}) EXPECT_EQ(raw.rows(table), 0) << table;

    for (const char* key : {"language", "username", "password", "user_type", "anything"})
        EXPECT_EQ(db.GET_DATA(key), std::nullopt) << key;
}

TEST_F(Store, ValuesSurviveARestartAndTheSecondWriteOfAKeyReplacesTheFirst) {
    db.connect();
    db.SET_DATA("username", "0811111111");
    db.SET_DATA("username", "0822222222");
    db.closeDB();
    EXPECT_TRUE(platform.logged("DB Closed"));
    EXPECT_EQ(RawFile(storeFile(platform)).column("SELECT value FROM data WHERE key = 'username'"),
              std::vector<std::string>{"0822222222"});

    orvani::Db nextLaunch(platform);
    nextLaunch.connect();
    EXPECT_EQ(nextLaunch.GET_DATA("username"), "0822222222");
}

TEST_F(Store, KeysAndValuesWithQuotesAndSemicolonsAreStoredAsTheyAre) {
    struct Case { const char* key; const char* value; };
    // Pasted into a statement unescaped, the second key would end its literal and drop the table;
    // here each pair has to come back unchanged.
    const Case cases[] = {
        {"username", "it's; fine"},
        {"x'; DROP TABLE data; --", "v'); DELETE FROM data; --"},
        {"language", "\"th\";'en'"},
        {"user_type", ""},
        {"ไทย", "ภาษาไทย; 'ข้อความ'"},
    };
    db.connect();
    for (const Case& c : cases) db.SET_DATA(c.key, c.value);
    for (const Case& c : cases) EXPECT_EQ(db.GET_DATA(c.key), c.value) << c.key;
    EXPECT_EQ(RawFile(storeFile(platform)).rows("data"), static_cast<int>(std::size(cases)));

    db.DEL_DATA("x'; DROP TABLE data; --");
    EXPECT_EQ(db.GET_DATA("x'; DROP TABLE data; --"), std::nullopt);
    EXPECT_EQ(db.GET_DATA("username"), "it's; fine") << "deleting one key leaves the others";
}

TEST_F(Store, TheOldPinRowIsReadOnceThenLivesOnlyInProtectedStorage) {
    leaveOldPinRow("1234");
    db.connect();
    EXPECT_EQ(db.GET_DATA("password"), std::nullopt) << "not even the old row reads as a plain value";
    EXPECT_EQ(pin(), "1234");
    EXPECT_EQ(platform.keychain().at("password"), "1234");
    EXPECT_EQ(pinRows(), 0);
    EXPECT_EQ(db.GET_DATA("username"), "0812345678") << "only the PIN moves";

    platform.keychain()["password"] = "5678";
    EXPECT_EQ(pin(), "5678") << "from now on the protected value counts";
}

TEST_F(Store, TheOldPinRowStaysWhileProtectedStorageFails) {
    using Fails = HalfFailingKeychain::Fails;
    struct Case { const char* name; Fails fails; };
    for (auto [name, fails] : {Case{"writes refused: the row is the PIN's only copy", Fails::Writes},
                               Case{"reads fail: protected storage may hold a PIN of its own", Fails::Reads}}) {
        // Both cases share one platform and one file, so each starts by emptying the keychain and
        // putting the row back.
        platform.keychain().clear();
        leaveOldPinRow("1234");
        HalfFailingKeychain failing(platform, fails);
        orvani::Db store(failing);
        store.connect();
        EXPECT_EQ(pin(store), "1234") << name;
        EXPECT_EQ(pinRows(), 1) << name;
        // With failing reads the keychain would still accept a write, but that could overwrite a
        // PIN nobody can see, so nothing may be written.
        EXPECT_TRUE(platform.keychain().empty()) << name;
    }

    db.connect();
    EXPECT_EQ(pin(), "1234") << "once protected storage works the row moves";
    EXPECT_EQ(pinRows(), 0);
    EXPECT_EQ(platform.keychain().at("password"), "1234");
}

TEST_F(Store, ThePinArrivesAsAnEventAfterEveryEarlierWriteAndNotAtAllOnceTheStoreIsGone) {
    db.connect();
    db.SET_DATA("password", "1234");
    std::vector<std::string> order;
    // Reads and writes are interleaved: the first read has to answer 1234 although 5678 is asked
    // for before any event runs, so requests must take effect in the order they were made.
    db.GET_PIN([&order](const std::optional<std::string>& value) { order.push_back(value.value_or("none")); });
    db.SET_DATA("password", "5678");
    db.GET_PIN([&order](const std::optional<std::string>& value) { order.push_back(value.value_or("none")); });
    EXPECT_TRUE(order.empty()) << "nothing is answered inside the call";
    platform.settle();
    EXPECT_EQ(order, (std::vector<std::string>{"1234", "5678"}));
    EXPECT_EQ(db.GET_DATA("password"), std::nullopt) << "the PIN is not read as a plain value";

    bool answered = false;
    {
        // The flag lives outside the block, so it can be checked after the store was destroyed
        // with its read and its write still unsettled.
        orvani::Db gone(platform);
        gone.connect();
        gone.GET_PIN([&answered](const std::optional<std::string>&) { answered = true; });
        gone.SET_DATA("password", "9999");
    }
    platform.settle();
    EXPECT_FALSE(answered);
    EXPECT_EQ(platform.keychain().at("password"), "9999") << "a write asked for is still carried out";
}

TEST_F(Store, OpenedSoonItOpensByItselfAfterTheDelayAndTellsOnce) {
    int opened = 0;
    db.connectSoon(engine.timers(), 100, [&opened] { ++opened; });
    // Stepping 99 ms and then 1 ms ties the opening to the exact end of the 100 ms delay.
    platform.advance(99);
    EXPECT_FALSE(db.isOpen());
    EXPECT_FALSE(std::filesystem::exists(storeFile(platform))) << "nothing touches the disk before the delay";
    platform.advance(1);
    EXPECT_TRUE(db.isOpen());
    EXPECT_TRUE(std::filesystem::exists(storeFile(platform)));
    EXPECT_EQ(opened, 1);
    // Connecting an open store changes nothing: no second callback and no second log line, even
    // when more time passes.
    db.connect();
    platform.advance(1000);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(std::count(platform.logLines().begin(), platform.logLines().end(), "DB Connect.."), 1);
}

TEST_F(Store, OpenedSoonItAnswersWhatIsAskedBeforeTheDelayAtOnceAndInOrder) {
    {
        RawFile raw(storeFile(platform));
        raw.exec("CREATE TABLE data (key PRIMARY KEY, value)");
        raw.exec("INSERT INTO data VALUES ('username', '0811111111'), ('user_type', 'username')");
    }
    std::optional<std::string> seenWhenOpened;
    // The file holds 0811111111; SET_DATA opens the store early, the callback reads 0811111111,
    // and only then is 0822222222 written. Were the callback run after the write, it would see the
    // new value instead.
    db.connectSoon(engine.timers(), 100, [this, &seenWhenOpened] { seenWhenOpened = db.GET_DATA("username"); });
    db.SET_DATA("username", "0822222222");
    EXPECT_TRUE(db.isOpen()) << "a write does not wait for the delay";
    EXPECT_EQ(seenWhenOpened, "0811111111") << "what the state takes at opening is read before the write";
    EXPECT_EQ(db.GET_DATA("username"), "0822222222");
    db.DEL_DATA("user_type");
    EXPECT_EQ(db.GET_DATA("user_type"), std::nullopt);
    db.SET_DATA("password", "1234");
    EXPECT_EQ(pin(), "1234");
    // This passes the 100 ms mark, where the timer from connectSoon would act if the early opening
    // had not settled the matter.
    platform.advance(200);
    EXPECT_EQ(db.GET_DATA("username"), "0822222222") << "the delay's end opens nothing again";
    EXPECT_EQ(RawFile(storeFile(platform)).column("SELECT value FROM data WHERE key = 'username'"),
              std::vector<std::string>{"0822222222"});
}

TEST_F(Store, OpenedSoonItOpensNothingOnceClosedOrGoneBeforeTheDelay) {
    bool opened = false;
    db.connectSoon(engine.timers(), 100, [&opened] { opened = true; });
    db.closeDB();
    {
        // Destroying a store whose opening is pending has to cancel it just as closeDB() does; a
        // timer acting at 50 ms would reach a dead object.
        orvani::Db gone(platform);
        gone.connectSoon(engine.timers(), 50, [&opened] { opened = true; });
    }
    platform.advance(200);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(db.isOpen());
    EXPECT_FALSE(std::filesystem::exists(storeFile(platform)));
}

TEST_F(Store, SignOutEmptiesTheSignInTypeAndThePinButKeepsTheMobileNumber) {
    db.connect();
    db.SET_DATA("username", "0812345678");
    db.SET_DATA("password", "1234");
    db.SET_DATA("user_type", "username");

    // Sign-out is played as two writes, not deletions, so both keys read back as last written
    // instead of absent, and username is not touched.
    db.SET_DATA("user_type", "");
    db.SET_DATA("password", "");

    EXPECT_EQ(db.GET_DATA("user_type"), "");
    EXPECT_EQ(pin(), "");
    EXPECT_EQ(db.GET_DATA("username"), "0812345678");
}

TEST_F(Store, WritingThePinRemovesAnOldRowAndDeletingItLeavesNothingBehind) {
    leaveOldPinRow("1234");
    db.connect();
    db.SET_DATA("password", "5678");
    // No settle() has run yet, so the keychain has not confirmed the write; removing the row now
    // could leave no stored PIN at all if the write failed.
    EXPECT_EQ(pinRows(), 1) << "the row goes once protected storage has the new PIN";
    platform.settle();
    EXPECT_EQ(pinRows(), 0);
    EXPECT_EQ(pin(), "5678");

    // The row is put back while the keychain holds 5678, so the deletion has two places to clear;
    // a row left over would be read as 4321.
    leaveOldPinRow("4321");
    db.DEL_DATA("password");
    EXPECT_EQ(pin(), std::nullopt) << "a deleted PIN must not come back from an old row";
}

TEST_F(Store, ThePinNeverReachesTheFileNorTheLog) {
    // None of the PINs used here occurs inside 0812345678, which is both stored and logged; 1234
    // would be found in it and spoil the searches below.
    leaveOldPinRow("7391");
    db.connect();
    // The old PIN row is still in the table at this point, so SHOW_DATA has to leave it out of
    // what it logs.
    db.SHOW_DATA();
    EXPECT_TRUE(platform.logged("username - 0812345678"));
    EXPECT_EQ(pin(), "7391");
    // Asked for before the keychain starts failing, so this write counts even though it has not
    // settled.
    db.SET_DATA("password", "4821");
    platform.setKeychainFailing(true);
    db.SET_DATA("password", "5550");  // dropped: the file is no fallback
    EXPECT_EQ(pin(), std::nullopt);
    platform.setKeychainFailing(false);
    EXPECT_EQ(pin(), "4821") << "a failed write keeps the previous value";
    db.SHOW_DATA();
    db.closeDB();

    // Raw bytes are searched because SQLite can leave deleted content in the free space of a page,
    // where no query would show it. The store is closed first so that the file is complete.
    const std::string bytes = fileBytes(storeFile(platform));
    ASSERT_FALSE(bytes.empty());
    for (const char* pin : {"7391", "4821", "5550"}) {
        EXPECT_EQ(bytes.find(pin), std::string::npos) << pin << " is in the file";
        EXPECT_FALSE(platform.logged(pin)) << pin << " is in the log";
    }
}

// The files next to the store whose names begin with "data.sqlite.damaged-".
std::vector<std::filesystem::path> movedAside(const fake::FakePlatform& platform) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(platform.folderPath(engine::Folder::Documents)))
        if (entry.path().filename().string().starts_with("data.sqlite.damaged-")) files.push_back(entry.path());
    // Directory order is unspecified. Sorting puts a database before its own "-journal", since a
    // name sorts before a longer one that begins with it, so the first entry is the database.
    std::sort(files.begin(), files.end());
    return files;
}

// A store file as the app leaves it, holding a few values, closed.
void writeGoodStore(fake::FakePlatform& platform) {
    // This number later tells old content from new: a store made after damage must not know it,
    // and a locked one must still have it afterwards.
    orvani::Db store(platform);
    store.connect();
    store.SET_DATA("username", "0812345678");
    store.SET_DATA("language", "en");
    store.closeDB();
}

TEST(StoreRepair, ADamagedFileIsMovedAsideAndTheLaunchGoesOnAsAFirstLaunch) {
    struct Case { const char* name; void (*spoil)(const std::filesystem::path&); };
    const Case cases[] = {
        {"truncated", [](const std::filesystem::path& p) { std::filesystem::resize_file(p, 5000); }},
        {"random bytes", [](const std::filesystem::path& p) {
             std::string noise(8192, '\0');
             // A fixed seed gives the same noise on each run; the shift takes higher bits because
             // the low ones of such a generator repeat quickly.
             unsigned state = 12345;
             for (char& c : noise) c = static_cast<char>((state = state * 1103515245 + 12345) >> 16);
             std::ofstream(p, std::ios::binary | std::ios::trunc) << noise;
         }},
        {"a page overwritten", [](const std::filesystem::path& p) {
             std::fstream file(p, std::ios::binary | std::ios::in | std::ios::out);
             // With SQLite's default pages of 4096 bytes this leaves page 1, with the header and
             // the schema, intact, so the damage shows only when a later page is read.
             file.seekp(4096);
             file << std::string(4096, '\x5a');
         }},
        {"a folder where the file belongs", [](const std::filesystem::path& p) {
             std::filesystem::remove(p);
             std::filesystem::create_directory(p);
         }},
    };
    for (const Case& c : cases) {
        fake::FakePlatform platform;
        writeGoodStore(platform);
        const std::filesystem::path file = storeFile(platform);
        c.spoil(file);
        // SQLite looks for a rollback journal under this name, so one left behind would be taken
        // for the fresh store's own.
        std::ofstream(file.string() + "-journal") << "a journal of the damaged file";
        // Read after the spoiling, for comparison with the moved file; a folder has no bytes to
        // read, so that case skips the comparison.
        const std::string damaged = std::filesystem::is_regular_file(file) ? fileBytes(file) : "";

        orvani::Db store(platform);
        store.connect();
        ASSERT_TRUE(store.isOpen()) << c.name << ":\n" << platform.logText();
        EXPECT_EQ(store.GET_DATA("username"), std::nullopt) << c.name << ": a first launch";
        // This number differs from the one in the damaged file, so the next launch shows which
        // file it read.
        store.SET_DATA("username", "0898765432");
        store.closeDB();

        // SQLite itself rolls back and removes a journal it can read; one it cannot goes along.
        const auto aside = movedAside(platform);
        ASSERT_GE(aside.size(), 1u) << c.name;
        ASSERT_LE(aside.size(), 2u) << c.name;
        EXPECT_TRUE(std::regex_match(aside[0].filename().string(),
                                     std::regex(R"(data\.sqlite\.damaged-20[0-9]{6}-[0-9]{6})")))
            << aside[0];
        // The journal has to get the same new stem as its database, or the two would no longer
        // belong together.
        if (aside.size() == 2) {
            EXPECT_EQ(aside[1].string(), aside[0].string() + "-journal") << c.name;
        }
        if (!damaged.empty()) {
            EXPECT_EQ(fileBytes(aside[0]), damaged) << c.name << ": kept as it was";
        }
        EXPECT_TRUE(platform.logged("DB moved the damaged file aside as " + aside[0].filename().string() +
                                    "; a fresh store takes its place"))
            << c.name << ":\n" << platform.logText();
        EXPECT_FALSE(platform.logged("0812345678")) << c.name;

        // The first opening has already logged the damage, so only lines added from here on are
        // checked.
        const size_t linesBefore = platform.logLines().size();
        orvani::Db next(platform);
        next.connect();
        EXPECT_EQ(next.GET_DATA("username"), "0898765432") << c.name << ": the next launch uses the fresh store";
        for (size_t i = linesBefore; i < platform.logLines().size(); ++i)
            EXPECT_EQ(platform.logLines()[i].find("damaged"), std::string::npos) << c.name << ": " << platform.logLines()[i];
        EXPECT_EQ(movedAside(platform), aside) << c.name;
    }
}

TEST(StoreRepair, AZeroByteFileIsAnEmptyStoreAndStaysWhereItIs) {
    fake::FakePlatform platform;
    // Opening the stream is enough to create the file with no content, which SQLite accepts as an
    // empty database.
    std::ofstream(storeFile(platform)).flush();
    orvani::Db store(platform);
    store.connect();
    ASSERT_TRUE(store.isOpen());
    store.SET_DATA("language", "en");
    EXPECT_EQ(store.GET_DATA("language"), "en");
    EXPECT_TRUE(movedAside(platform).empty());
    EXPECT_EQ(RawFile(storeFile(platform)).rows("data"), 1);
}

TEST(StoreRepair, AFileLockedByAnotherProcessIsLeftAsItIs) {
    fake::FakePlatform platform;
    writeGoodStore(platform);
    {
        RawFile other(storeFile(platform));
        // A second connection conflicts with this lock even inside one process. In exclusive
        // locking mode COMMIT does not release the file; closing the connection does, which is why
        // it sits in its own block and the last read comes after it.
        other.exec("PRAGMA locking_mode = EXCLUSIVE");
        other.exec("BEGIN EXCLUSIVE");
        orvani::Db store(platform);
        store.connect();
        EXPECT_EQ(store.GET_DATA("username"), std::nullopt) << "a read that fails counts as an absent key";
        store.SET_DATA("username", "0898765432");
        EXPECT_TRUE(movedAside(platform).empty()) << "a lock is no damage";
        other.exec("COMMIT");
    }
    orvani::Db next(platform);
    next.connect();
    EXPECT_EQ(next.GET_DATA("username"), "0812345678") << "the dropped write left the value as it was";
}

TEST(StoreRepair, WhenNoStoreCanBeMadeKeysReadAbsentAndWritesAreDropped) {
    fake::FakePlatform platform;
    // SQLite creates a missing file but not a missing folder, so neither the opening nor a fresh
    // replacement can succeed.
    std::filesystem::remove_all(platform.folderPath(engine::Folder::Documents));
    orvani::Db store(platform);
    store.connect();
    EXPECT_FALSE(store.isOpen());
    store.SET_DATA("username", "0812345678");
    EXPECT_EQ(store.GET_DATA("username"), std::nullopt);
    EXPECT_EQ(store.GET_DATA("language"), std::nullopt);
    store.SHOW_DATA();
    store.closeDB();
    EXPECT_FALSE(platform.logged("0812345678")) << "a failed write logs no value";
}

}  // namespace
