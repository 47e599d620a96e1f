// Sign-in and account: memberlogin, getmemberinfo, forgotpassword, changepassword.

#include "auth.h"
#include "operations.h"

#include <array>
#include <sstream>
#include <vector>

namespace standin {

namespace {

// Wrong PINs in a row after which sign-in is refused until a new PIN is requested.
constexpr std::int64_t kMaxPinTries = 5;
// Sign-in tokens kept per agent; an older one stops working when a newer sign-in pushes it out.
constexpr int kTokensKept = 5;
// App versions below this one are told to update first.
constexpr std::string_view kMinimumAppVersion = "1.0.10";

std::vector<long> version_parts(std::string_view version) {
    std::vector<long> parts;
    std::istringstream in{std::string(version)};
    std::string part;
    while (std::getline(in, part, '.')) {
        if (part.empty() || part.size() > 6 || part.find_first_not_of("0123456789") != std::string::npos) return {};
        parts.push_back(std::stol(part));
    }
    return parts;
}

bool needs_update(const std::optional<std::string>& app_version) {
    if (!app_version) return false;
    auto given = version_parts(*app_version);
    auto minimum = version_parts(kMinimumAppVersion);
    return !given.empty() && given < minimum;
}

struct PinTry {
    enum class Gate { Admitted, Locked, Unknown } gate = Gate::Unknown;
    std::int64_t agent_id = 0;
    SecretHash stored;
};

// Counts a try against the agent's PIN before the (slow) check runs, so that guesses sent in
// parallel cannot get past the limit; a right PIN clears the count again.
PinTry admit_pin_try(Db& db, std::string_view where, const Value& key) {
    PinTry pin_try;
    std::int64_t failed = 0;
    const std::string sql =
        "SELECT id, pin_salt, pin_hash, pin_iterations, failed_tries FROM agents WHERE " + std::string(where) + " = ?1";
    if (!db.first(sql, {key}, [&](const Row& row) {
            pin_try.agent_id = row.integer(0);
            pin_try.stored = SecretHash{row.blob(1), row.blob(2), static_cast<int>(row.integer(3))};
            failed = row.integer(4);
        }))
        return pin_try;
    if (failed >= kMaxPinTries) {
        pin_try.gate = PinTry::Gate::Locked;
        return pin_try;
    }
    db.run("UPDATE agents SET failed_tries = failed_tries + 1 WHERE id = ?1", {pin_try.agent_id});
    pin_try.gate = PinTry::Gate::Admitted;
    return pin_try;
}

// Refusal after a wrong PIN: locked once this try used up the last one.
Reply refuse_wrong_pin(Context& ctx, std::int64_t agent_id, Refusal wrong) {
    bool locked = ctx.store.transaction([&](Db& db) {
        std::int64_t failed = 0;
        db.first("SELECT failed_tries FROM agents WHERE id = ?1", {agent_id}, [&](const Row& row) { failed = row.integer(0); });
        return failed >= kMaxPinTries;
    });
    if (locked) ctx.log.line("sign-in of agent " + std::to_string(agent_id) + " locked after wrong PINs");
    return refuse(locked ? Refusal::SignInLocked : wrong);
}

// A hash to check against when the mobile number is unknown, so that such an answer takes as
// long as a wrong PIN and does not tell which numbers exist.
const SecretHash& decoy_hash() {
    static const SecretHash decoy = hash_secret("decoy");
    return decoy;
}

bool is_pin(std::string_view pin) {
    return pin.size() == 4 && pin.find_first_not_of("0123456789") == std::string_view::npos;
}

Reply memberlogin(Context& ctx, Call& call) {
    auto username = call.in.nonempty_text("username");
    auto password = call.in.nonempty_text("password");
    auto app_version = call.in.optional_text("app_version");
    call.in.optional_text("osmobile");
    call.in.optional_text("deviceid");
    call.in.optional_text("pushid");
    if (auto problem = call.in.problem()) return *problem;

    PinTry pin_try = ctx.store.transaction([&](Db& db) { return admit_pin_try(db, "mobile", Value(*username)); });
    if (pin_try.gate == PinTry::Gate::Unknown) {
        (void)secret_matches(*password, decoy_hash());
        return refuse(Refusal::WrongSignIn);
    }
    if (pin_try.gate == PinTry::Gate::Locked) return refuse(Refusal::SignInLocked);
    if (!secret_matches(*password, pin_try.stored)) return refuse_wrong_pin(ctx, pin_try.agent_id, Refusal::WrongSignIn);

    const std::string token = random_hex(32);
    std::string name;
    ctx.store.transaction([&](Db& db) {
        db.run("UPDATE agents SET failed_tries = 0 WHERE id = ?1", {pin_try.agent_id});
        db.run("INSERT INTO tokens(token_hash, agent_id, created) VALUES(?1, ?2, ?3)",
               {sha256_hex(token), pin_try.agent_id, ctx.now()});
        db.run("DELETE FROM tokens WHERE agent_id = ?1 AND token_hash NOT IN "
               "(SELECT token_hash FROM tokens WHERE agent_id = ?1 ORDER BY created DESC, rowid DESC LIMIT ?2)",
               {pin_try.agent_id, std::int64_t{kTokensKept}});
        db.first("SELECT name FROM agents WHERE id = ?1", {pin_try.agent_id}, [&](const Row& row) { name = row.text(0); });
    });
    return success(nlohmann::json::array({{
        {"memToken", token},
        {"memId", std::to_string(pin_try.agent_id)},
        {"need_update", needs_update(app_version) ? 1 : 0},
        {"android_path", "market://details?id=com.orvani.agent"},
        {"ios_path", "itms-apps://itunes.apple.com/app/id0000000000"},
        {"memName", name},
    }}));
}

Reply getmemberinfo(Context& ctx, Call& call) {
    nlohmann::json record;
    bool found = ctx.store.transaction([&](Db& db) {
        return db.first("SELECT member_type, refer_message FROM agents WHERE id = ?1", {call.agent_id},
                        [&](const Row& row) { record = {{"memType", row.text(0)}, {"memReferMesg", row.text(1)}}; });
    });
    return found ? success(record) : refuse(Refusal::WrongToken);
}

Reply forgotpassword(Context& ctx, Call& call) {
    auto mobile = call.in.nonempty_text("mobile");
    auto type = call.in.integer("type");
    if (auto problem = call.in.problem()) return *problem;
    if (*type != 1) return refuse(Refusal::BadRequestType, "type");

    std::int64_t agent_id = 0;
    ctx.store.transaction([&](Db& db) {
        db.first("SELECT id FROM agents WHERE mobile = ?1", {*mobile}, [&](const Row& row) { agent_id = row.integer(0); });
    });
    // An unknown number gets the same answer as a known one, so that the answer does not tell
    // which numbers belong to agents.
    if (agent_id == 0) {
        (void)hash_secret("decoy");
        return success();
    }
    const std::string pin = random_digits(4);
    const SecretHash hash = hash_secret(pin);
    ctx.store.transaction([&](Db& db) {
        db.run("UPDATE agents SET pin_salt = ?2, pin_hash = ?3, pin_iterations = ?4, failed_tries = 0 WHERE id = ?1",
               {agent_id, hash.salt, hash.hash, std::int64_t{hash.iterations}});
        // Whoever forgot the PIN may not be the only one who knew it: earlier sign-ins end here.
        db.run("DELETE FROM tokens WHERE agent_id = ?1", {agent_id});
    });
    // The real service sends the new PIN by SMS; here the log stands in for the SMS.
    ctx.log.sms(*mobile, "รหัสผ่านใหม่ของคุณคือ " + pin);
    return success();
}

Reply changepassword(Context& ctx, Call& call) {
    auto old_pin = call.in.nonempty_text("oldpassword");
    auto new_pin = call.in.nonempty_text("newpassword");
    if (auto problem = call.in.problem()) return *problem;
    if (!is_pin(*new_pin)) return refuse(Refusal::BadNewPin);

    PinTry pin_try = ctx.store.transaction([&](Db& db) { return admit_pin_try(db, "id", Value(call.agent_id)); });
    if (pin_try.gate == PinTry::Gate::Locked) return refuse(Refusal::SignInLocked);
    if (pin_try.gate == PinTry::Gate::Unknown) return refuse(Refusal::WrongToken);
    if (!secret_matches(*old_pin, pin_try.stored)) return refuse_wrong_pin(ctx, call.agent_id, Refusal::WrongOldPin);

    const SecretHash hash = hash_secret(*new_pin);
    // The agent's tokens stay valid: the app goes on with the same token after a PIN change.
    ctx.store.transaction([&](Db& db) {
        db.run("UPDATE agents SET pin_salt = ?2, pin_hash = ?3, pin_iterations = ?4, failed_tries = 0 WHERE id = ?1",
               {call.agent_id, hash.salt, hash.hash, std::int64_t{hash.iterations}});
    });
    return success();
}

constexpr std::array<OperationEntry, 4> kOperations{{
    {"memberlogin", SignIn::NotNeeded, memberlogin},
    {"getmemberinfo", SignIn::Needed, getmemberinfo},
    {"forgotpassword", SignIn::NotNeeded, forgotpassword},
    {"changepassword", SignIn::Needed, changepassword},
}};

}  // namespace

std::span<const OperationEntry> member_operations() { return kOperations; }

}  // namespace standin
