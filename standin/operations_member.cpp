// Sign-in and account: memberlogin, getmemberinfo, forgotpassword, changepassword.

#include "auth.h"
#include "operations.h"
#include "rate_limits.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <vector>

namespace standin {

namespace {

// Wrong PINs in a row after which sign-in is locked for a while.
constexpr std::int64_t kMaxPinTries = 5;
// How long each lock in a row lasts; the last one repeats. Only a right PIN after a lock
// starts the row again; a new PIN (forgotpassword) does not.
constexpr std::array<std::int64_t, 4> kLockSeconds{60, 5 * 60, 15 * 60, 60 * 60};
// New PINs by SMS: per mobile number and per client.
constexpr RateRule kPinResets{60, 5};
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
    // Locked: seconds left. Admitted: the lock this try has started should it be wrong (0: none).
    std::int64_t lock_seconds = 0;
};

// Counts a try against the agent's PIN before the (slow) check runs, so that guesses sent in
// parallel cannot get past the limit: the try that uses up the last one starts the lock at
// once, and a right PIN lifts it again.
PinTry admit_pin_try(Db& db, std::string_view where, const Value& key, std::int64_t now) {
    PinTry pin_try;
    std::int64_t failed = 0, locked_until = 0, level = 0;
    const std::string sql = "SELECT id, pin_salt, pin_hash, pin_iterations, failed_tries, locked_until, lock_level "
                            "FROM agents WHERE " + std::string(where) + " = ?1";
    if (!db.first(sql, {key}, [&](const Row& row) {
            pin_try.agent_id = row.integer(0);
            pin_try.stored = SecretHash{row.blob(1), row.blob(2), static_cast<int>(row.integer(3))};
            failed = row.integer(4);
            locked_until = row.integer(5);
            level = row.integer(6);
        }))
        return pin_try;
    if (locked_until > now) {
        pin_try.gate = PinTry::Gate::Locked;
        pin_try.lock_seconds = locked_until - now;
        return pin_try;
    }
    if (++failed >= kMaxPinTries) {
        pin_try.lock_seconds = kLockSeconds[std::min<std::size_t>(level, kLockSeconds.size() - 1)];
        locked_until = now + pin_try.lock_seconds;
        ++level;
        failed = 0;
    }
    db.run("UPDATE agents SET failed_tries = ?2, locked_until = ?3, lock_level = ?4 WHERE id = ?1",
           {pin_try.agent_id, failed, locked_until, level});
    pin_try.gate = PinTry::Gate::Admitted;
    return pin_try;
}

void clear_pin_tries(Db& db, std::int64_t agent_id) {
    db.run("UPDATE agents SET failed_tries = 0, locked_until = 0, lock_level = 0 WHERE id = ?1", {agent_id});
}

// Refusal after a wrong PIN: the lock when this try started one.
Reply refuse_wrong_pin(Context& ctx, const PinTry& pin_try, Refusal wrong) {
    if (pin_try.lock_seconds == 0) return refuse(wrong);
    ctx.log.line("sign-in of agent " + std::to_string(pin_try.agent_id) + " locked for " +
                 std::to_string(pin_try.lock_seconds) + " s after wrong PINs");
    return refuse_for(Refusal::SignInLocked, pin_try.lock_seconds);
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

    PinTry pin_try =
        ctx.store.transaction([&](Db& db) { return admit_pin_try(db, "mobile", Value(*username), ctx.now()); });
    if (pin_try.gate == PinTry::Gate::Unknown) {
        (void)secret_matches(*password, decoy_hash());
        return refuse(Refusal::WrongSignIn);
    }
    if (pin_try.gate == PinTry::Gate::Locked) return refuse_for(Refusal::SignInLocked, pin_try.lock_seconds);
    if (!secret_matches(*password, pin_try.stored)) return refuse_wrong_pin(ctx, pin_try, Refusal::WrongSignIn);

    const std::string token = random_hex(32);
    std::string name;
    ctx.store.transaction([&](Db& db) {
        clear_pin_tries(db, pin_try.agent_id);
        db.run("INSERT INTO tokens(token_hash, agent_id, created) VALUES(?1, ?2, ?3)",
               {sha256_hex(token), pin_try.agent_id, ctx.now()});
        db.run("DELETE FROM tokens WHERE agent_id = ?1 AND token_hash NOT IN "
               "(SELECT token_hash FROM tokens WHERE agent_id = ?1 ORDER BY created DESC, rowid DESC LIMIT ?2)",
               {pin_try.agent_id, std::int64_t{kTokensKept}});
        db.first("SELECT name FROM agents WHERE id = ?1", {pin_try.agent_id}, [&](const Row& row) { name = row.text(0); });
    });
    note_issued_token(token);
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

    // Counted alike for every number, known or not, so that the limit does not tell which
    // numbers belong to agents.
    const std::vector<std::string> keys{"pin-reset:mobile:" + *mobile, "pin-reset:client:" + call.client};
    std::int64_t agent_id = 0;
    const std::int64_t wait = ctx.store.transaction([&](Db& db) -> std::int64_t {
        if (const std::int64_t wait = seconds_to_wait(db, keys, kPinResets, ctx.now())) return wait;
        count_event(db, keys, ctx.now());
        db.first("SELECT id FROM agents WHERE mobile = ?1", {*mobile}, [&](const Row& row) { agent_id = row.integer(0); });
        return 0;
    });
    if (wait > 0) return refuse_for(Refusal::TooManyRequests, wait);
    // An unknown number gets the same answer as a known one, so that the answer does not tell
    // which numbers belong to agents.
    if (agent_id == 0) {
        (void)hash_secret("decoy");
        return success();
    }
    const std::string pin = random_digits(4);
    const SecretHash hash = hash_secret(pin);
    ctx.store.transaction([&](Db& db) {
        // The count of wrong PINs and any lock stay: a new PIN is no way past them.
        db.run("UPDATE agents SET pin_salt = ?2, pin_hash = ?3, pin_iterations = ?4 WHERE id = ?1",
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

    PinTry pin_try =
        ctx.store.transaction([&](Db& db) { return admit_pin_try(db, "id", Value(call.agent_id), ctx.now()); });
    if (pin_try.gate == PinTry::Gate::Locked) return refuse_for(Refusal::SignInLocked, pin_try.lock_seconds);
    if (pin_try.gate == PinTry::Gate::Unknown) return refuse(Refusal::WrongToken);
    if (!secret_matches(*old_pin, pin_try.stored)) return refuse_wrong_pin(ctx, pin_try, Refusal::WrongOldPin);

    const SecretHash hash = hash_secret(*new_pin);
    // The agent's tokens stay valid: the app goes on with the same token after a PIN change.
    ctx.store.transaction([&](Db& db) {
        db.run("UPDATE agents SET pin_salt = ?2, pin_hash = ?3, pin_iterations = ?4 WHERE id = ?1",
               {call.agent_id, hash.salt, hash.hash, std::int64_t{hash.iterations}});
        clear_pin_tries(db, call.agent_id);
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
