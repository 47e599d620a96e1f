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

// Wrong PINs are counted per source: a device identity (the `deviceid` of the sign-in) at a
// client address. Wrong PINs in a row from one source after which that source is locked for a
// while; other sources, the agent's own phone among them, are not.
constexpr std::int64_t kMaxPinTries = 5;
// How long each lock in a row lasts; the last one repeats. Only a right PIN from the source
// starts its row again; a new PIN (forgotpassword) does not.
constexpr std::array<std::int64_t, 4> kLockSeconds{60, 5 * 60, 15 * 60, 60 * 60};
// Every source that is not one of the agent's own devices (a device identity that has signed
// in with the right PIN before), and every wrong old PIN of a PIN change, shares this
// allowance of the number: 3 wrong PINs in any 24 hours, so at most 90 guesses in 30 days,
// 0.9 % of the 10,000 PINs, however many devices and addresses an attacker uses.
constexpr RateRule kWrongPinsPerNumber{0, 3, kDay};
// New PINs by SMS: per mobile number, and per client address high enough for hundreds of
// agents behind one carrier address.
constexpr RateRule kPinResetsPerNumber{60, 5};
constexpr RateRule kPinResetsPerClient{0, 300};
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
    // The wrong PIN counted against the number's allowance ahead of the check (0: none).
    std::int64_t counted = 0;
};

RateKey wrong_pin_key(std::int64_t agent_id) { return {"pin-wrong:agent:" + std::to_string(agent_id), kWrongPinsPerNumber}; }

// Where a try comes from: a sign-in from a device (its identity may be empty) at an address,
// or a PIN change, which is counted per agent.
struct PinSource {
    bool pin_change = false;
    std::string device;
    std::string client;
    std::string key() const { return pin_change ? "pin-change" : "device:" + device + " client:" + client; }
    bool names_a_device() const { return !pin_change && !device.empty(); }
};

// Counts a try against the agent's PIN before the (slow) check runs, so that guesses sent in
// parallel cannot get past the limits: the try that uses up the last one starts the lock at
// once, and a right PIN lifts it again.
PinTry admit_pin_try(Db& db, std::string_view where, const Value& key, const PinSource& source, std::int64_t now) {
    PinTry pin_try;
    const std::string sql = "SELECT id, pin_salt, pin_hash, pin_iterations FROM agents WHERE " + std::string(where) + " = ?1";
    if (!db.first(sql, {key}, [&](const Row& row) {
            pin_try.agent_id = row.integer(0);
            pin_try.stored = SecretHash{row.blob(1), row.blob(2), static_cast<int>(row.integer(3))};
        }))
        return pin_try;
    std::int64_t failed = 0, locked_until = 0, level = 0;
    db.first("SELECT failed, locked_until, level FROM pin_sources WHERE agent_id = ?1 AND source = ?2",
             {pin_try.agent_id, source.key()}, [&](const Row& row) {
                 failed = row.integer(0);
                 locked_until = row.integer(1);
                 level = row.integer(2);
             });
    const bool own_device = source.names_a_device() &&
                            db.first("SELECT 1 FROM known_devices WHERE agent_id = ?1 AND device = ?2",
                                     {pin_try.agent_id, source.device}, [](const Row&) {});
    const std::vector<RateKey> allowance{wrong_pin_key(pin_try.agent_id)};
    const std::int64_t wait =
        std::max(locked_until - now, own_device ? std::int64_t{0} : seconds_to_wait(db, allowance, now));
    if (wait > 0) {
        pin_try.gate = PinTry::Gate::Locked;
        pin_try.lock_seconds = wait;
        return pin_try;
    }
    if (++failed >= kMaxPinTries) {
        pin_try.lock_seconds = kLockSeconds[std::min<std::size_t>(level, kLockSeconds.size() - 1)];
        locked_until = now + pin_try.lock_seconds;
        ++level;
        failed = 0;
    }
    db.run("INSERT INTO pin_sources(agent_id, source, failed, locked_until, level, at) VALUES(?1, ?2, ?3, ?4, ?5, ?6) "
           "ON CONFLICT(agent_id, source) DO UPDATE SET failed = ?3, locked_until = ?4, level = ?5, at = ?6",
           {pin_try.agent_id, source.key(), failed, locked_until, level, now});
    if (!own_device) pin_try.counted = count_event(db, allowance, now);
    pin_try.gate = PinTry::Gate::Admitted;
    return pin_try;
}

// After a right PIN: the source's row starts again, the try was no wrong PIN, and the device
// is one of the agent's own from now on.
void clear_pin_tries(Db& db, const PinTry& pin_try, const PinSource& source, std::int64_t now) {
    db.run("DELETE FROM pin_sources WHERE agent_id = ?1 AND source = ?2", {pin_try.agent_id, source.key()});
    if (pin_try.counted) forget_event(db, pin_try.counted);
    if (source.names_a_device())
        db.run("INSERT OR REPLACE INTO known_devices(agent_id, device, at) VALUES(?1, ?2, ?3)",
               {pin_try.agent_id, source.device, now});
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
    auto device = call.in.optional_text("deviceid");
    call.in.optional_text("pushid");
    if (auto problem = call.in.problem()) return *problem;

    const PinSource source{false, device.value_or(""), call.client};
    PinTry pin_try = ctx.store.transaction(
        [&](Db& db) { return admit_pin_try(db, "mobile", Value(*username), source, ctx.now()); });
    if (pin_try.gate == PinTry::Gate::Unknown) {
        (void)secret_matches(*password, decoy_hash());
        return refuse(Refusal::WrongSignIn);
    }
    if (pin_try.gate == PinTry::Gate::Locked) return refuse_for(Refusal::SignInLocked, pin_try.lock_seconds);
    if (!secret_matches(*password, pin_try.stored)) return refuse_wrong_pin(ctx, pin_try, Refusal::WrongSignIn);

    const std::string token = random_hex(32);
    std::string name;
    ctx.store.transaction([&](Db& db) {
        clear_pin_tries(db, pin_try, source, ctx.now());
        note_signed_in_from(db, pin_try.agent_id, call.client, ctx.now());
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
    const std::vector<RateKey> keys{{"pin-reset:mobile:" + *mobile, kPinResetsPerNumber},
                                    {"pin-reset:client:" + call.client, kPinResetsPerClient}};
    std::int64_t agent_id = 0;
    const std::int64_t wait = ctx.store.transaction([&](Db& db) -> std::int64_t {
        if (const std::int64_t wait = seconds_to_wait(db, keys, ctx.now())) return wait;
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

    const PinSource source{true, "", call.client};
    PinTry pin_try =
        ctx.store.transaction([&](Db& db) { return admit_pin_try(db, "id", Value(call.agent_id), source, ctx.now()); });
    if (pin_try.gate == PinTry::Gate::Locked) return refuse_for(Refusal::SignInLocked, pin_try.lock_seconds);
    if (pin_try.gate == PinTry::Gate::Unknown) return refuse(Refusal::WrongToken);
    if (!secret_matches(*old_pin, pin_try.stored)) return refuse_wrong_pin(ctx, pin_try, Refusal::WrongOldPin);

    const SecretHash hash = hash_secret(*new_pin);
    // The agent's tokens stay valid: the app goes on with the same token after a PIN change.
    ctx.store.transaction([&](Db& db) {
        db.run("UPDATE agents SET pin_salt = ?2, pin_hash = ?3, pin_iterations = ?4 WHERE id = ?1",
               {call.agent_id, hash.salt, hash.hash, std::int64_t{hash.iterations}});
        clear_pin_tries(db, pin_try, source, ctx.now());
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
