#include "app/class/db.h"
#include "platform/fake/fake_platform.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

std::filesystem::path storeFile(const fake::FakePlatform& platform) {
    return platform.folderPath(engine::Folder::Documents) / "data.sqlite";
}

// The store file opened behind the store's back, as an earlier version of the app (or a test
// looking at what is on disk) sees it.
class RawFile {
public:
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
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
            return values;
        }
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            values.emplace_back(text ? text : "NULL");
        }
        sqlite3_finalize(statement);
        return values;
    }
    int rows(const std::string& table) { return std::stoi(column("SELECT count(*) FROM " + table).at(0)); }

private:
    sqlite3* db_ = nullptr;
};

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Protected storage that fails one way only: readable but refusing writes, or unreadable but
// writable. The fake's own failing switch fails both at once.
class HalfFailingKeychain final : public engine::Platform {
public:
    enum class Fails { Writes, Reads };
    HalfFailingKeychain(fake::FakePlatform& inner, Fails fails) : inner_(inner), fails_(fails) {}

    engine::SecretRead readSecret(const std::string& key) override {
        return fails_ == Fails::Reads ? engine::SecretRead{false, std::nullopt} : inner_.readSecret(key);
    }
    bool writeSecret(const std::string& key, const std::string& value) override {
        return fails_ != Fails::Writes && inner_.writeSecret(key, value);
    }
    bool deleteSecret(const std::string& key) override { return inner_.deleteSecret(key); }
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
    void pickPhoto(engine::Folder, const std::string&, std::function<void(bool)>) override {}

private:
    fake::FakePlatform& inner_;
    Fails fails_;
};

class Store : public ::testing::Test {
protected:
    // A file as an earlier version of the app left it: the PIN in the table.
    void leaveOldPinRow(const std::string& pin) {
        RawFile raw(storeFile(platform));
        raw.exec("CREATE TABLE IF NOT EXISTS data (key PRIMARY KEY, value)");
        raw.exec("INSERT OR REPLACE INTO data VALUES ('password', '" + pin + "'), ('username', '0812345678')");
    }
    int pinRows() { return RawFile(storeFile(platform)).rows("data WHERE key = 'password'"); }

    fake::FakePlatform platform;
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
    EXPECT_EQ(db.GET_DATA("password"), "1234");
    EXPECT_EQ(platform.keychain().at("password"), "1234");
    EXPECT_EQ(pinRows(), 0);
    EXPECT_EQ(db.GET_DATA("username"), "0812345678") << "only the PIN moves";

    platform.keychain()["password"] = "5678";
    EXPECT_EQ(db.GET_DATA("password"), "5678") << "from now on the protected value counts";
}

TEST_F(Store, TheOldPinRowStaysWhileProtectedStorageFails) {
    using Fails = HalfFailingKeychain::Fails;
    struct Case { const char* name; Fails fails; };
    for (auto [name, fails] : {Case{"writes refused: the row is the PIN's only copy", Fails::Writes},
                               Case{"reads fail: protected storage may hold a PIN of its own", Fails::Reads}}) {
        platform.keychain().clear();
        leaveOldPinRow("1234");
        HalfFailingKeychain failing(platform, fails);
        orvani::Db store(failing);
        store.connect();
        EXPECT_EQ(store.GET_DATA("password"), "1234") << name;
        EXPECT_EQ(pinRows(), 1) << name;
        EXPECT_TRUE(platform.keychain().empty()) << name;
    }

    db.connect();
    EXPECT_EQ(db.GET_DATA("password"), "1234") << "once protected storage works the row moves";
    EXPECT_EQ(pinRows(), 0);
    EXPECT_EQ(platform.keychain().at("password"), "1234");
}

TEST_F(Store, SignOutEmptiesTheSignInTypeAndThePinButKeepsTheMobileNumber) {
    db.connect();
    db.SET_DATA("username", "0812345678");
    db.SET_DATA("password", "1234");
    db.SET_DATA("user_type", "username");

    db.SET_DATA("user_type", "");
    db.SET_DATA("password", "");

    EXPECT_EQ(db.GET_DATA("user_type"), "");
    EXPECT_EQ(db.GET_DATA("password"), "");
    EXPECT_EQ(db.GET_DATA("username"), "0812345678");
}

TEST_F(Store, WritingThePinRemovesAnOldRowAndDeletingItLeavesNothingBehind) {
    leaveOldPinRow("1234");
    db.connect();
    db.SET_DATA("password", "5678");
    EXPECT_EQ(pinRows(), 0);
    EXPECT_EQ(db.GET_DATA("password"), "5678");

    leaveOldPinRow("4321");
    db.DEL_DATA("password");
    EXPECT_EQ(db.GET_DATA("password"), std::nullopt) << "a deleted PIN must not come back from an old row";
}

TEST_F(Store, ThePinNeverReachesTheFileNorTheLog) {
    leaveOldPinRow("7391");
    db.connect();
    db.SHOW_DATA();
    EXPECT_TRUE(platform.logged("username - 0812345678"));
    EXPECT_EQ(db.GET_DATA("password"), "7391");
    db.SET_DATA("password", "4821");
    platform.setKeychainFailing(true);
    db.SET_DATA("password", "5550");  // dropped: the file is no fallback
    EXPECT_EQ(db.GET_DATA("password"), std::nullopt);
    platform.setKeychainFailing(false);
    EXPECT_EQ(db.GET_DATA("password"), "4821") << "a failed write keeps the previous value";
    db.SHOW_DATA();
    db.closeDB();

    const std::string bytes = fileBytes(storeFile(platform));
    ASSERT_FALSE(bytes.empty());
    for (const char* pin : {"7391", "4821", "5550"}) {
        EXPECT_EQ(bytes.find(pin), std::string::npos) << pin << " is in the file";
        EXPECT_FALSE(platform.logged(pin)) << pin << " is in the log";
    }
}

TEST_F(Store, AnUnusableFileGivesAbsentKeysAndDropsWrites) {
    struct Case { const char* name; void (*spoil)(const std::filesystem::path&); };
    const Case cases[] = {
        {"a folder where the file belongs", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }},
        {"a file that is no database", [](const std::filesystem::path& p) { std::ofstream(p) << std::string(4096, 'x'); }},
    };
    for (const Case& c : cases) {
        fake::FakePlatform spoilt;
        c.spoil(storeFile(spoilt));
        orvani::Db store(spoilt);
        store.connect();
        store.SET_DATA("username", "0812345678");
        EXPECT_EQ(store.GET_DATA("username"), std::nullopt) << c.name;
        EXPECT_EQ(store.GET_DATA("language"), std::nullopt) << c.name;
        store.SHOW_DATA();
        store.closeDB();
        EXPECT_FALSE(spoilt.logged("0812345678")) << c.name << ": a failed write logs no value";
    }
}

}  // namespace
