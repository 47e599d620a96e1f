// Shop registration with OTP: requestotp, verifyotp, createshop.
//
// An OTP is six random digits with a reference code, valid for five minutes and for three
// wrong tries. Only a salted hash of it is kept. OTPs are sent to a number at most once a
// minute and five times an hour; an agent asks for at most one a minute and ten an hour,
// from wherever they are signed in; and one client address asks for at most 600 an hour, so
// that hundreds of agents behind one carrier address are not held up by one another. A number
// takes only a few wrong OTPs an hour over all its requests, so that new requests bring no
// fresh guesses. `createshop` needs an OTP of the same agent
// and mobile number that was accepted within the last ten minutes and not used yet.

#include "auth.h"
#include "operations.h"
#include "rate_limits.h"

#include <array>
#include <atomic>
#include <regex>

namespace standin {

namespace {

constexpr std::int64_t kOtpLifetimeSeconds = 5 * 60;
constexpr std::int64_t kOtpTries = 3;
constexpr std::int64_t kVerifiedLifetimeSeconds = 10 * 60;
// Old OTP requests are cleared away once they can no longer serve.
constexpr std::int64_t kOtpKeptSeconds = 24 * 60 * 60;
constexpr RateRule kOtpsPerNumber{60, 5};
constexpr RateRule kOtpsPerAgent{60, 10};
constexpr RateRule kOtpsPerClient{0, 600};
constexpr RateRule kWrongOtpsPerNumber{0, 6};

std::vector<RateKey> wrong_otp_key(const std::string& mobile) { return {{"otp-wrong:mobile:" + mobile, kWrongOtpsPerNumber}}; }

bool is_mobile(std::string_view mobile) {
    static const std::regex pattern("^0[0-9]{9}$");
    return std::regex_match(mobile.begin(), mobile.end(), pattern);
}

std::string otp_hash(std::string_view transaction_id, std::string_view otp) {
    return sha256_hex(std::string(transaction_id) + ":" + std::string(otp));
}

bool mobile_taken(Db& db, const std::string& mobile) {
    return db.first("SELECT 1 FROM shops WHERE shopUserName = ?1", {mobile}, [](const Row&) {});
}

Reply requestotp(Context& ctx, Call& call) {
    auto shop_name = call.in.nonempty_text("shopname");
    auto mobile = call.in.nonempty_text("mobile");
    if (auto problem = call.in.problem()) return *problem;
    if (!is_mobile(*mobile)) return refuse(Refusal::BadMobile);

    const std::string transaction_id = random_hex(16);
    // The reference code is shown beside the OTP field: counted when tours ask for it (auth.h).
    static constexpr std::string_view kRefLetters = "ABCDEFGHJKLMNPQRSTUVWXYZ";
    static std::atomic<std::uint64_t> refsMade{0};
    const std::string ref = counted_otp_refs() ? counted_text(refsMade++, 4, kRefLetters) : random_text(4, kRefLetters);
    const std::string otp = random_digits(6);
    // A number that is taken gets no SMS, so only the others count against the limits.
    const std::vector<RateKey> keys{{"otp:mobile:" + *mobile, kOtpsPerNumber},
                                    {"otp:agent:" + std::to_string(call.agent_id), kOtpsPerAgent},
                                    {"otp:client:" + call.client, kOtpsPerClient}};
    std::optional<Reply> refusal = ctx.store.transaction([&](Db& db) -> std::optional<Reply> {
        if (mobile_taken(db, *mobile)) return refuse(Refusal::MobileTaken);
        if (const std::int64_t wait = seconds_to_wait(db, keys, ctx.now()))
            return refuse_for(Refusal::TooManyRequests, wait);
        count_event(db, keys, ctx.now());
        db.run("DELETE FROM otps WHERE expires < ?1", {ctx.now() - kOtpKeptSeconds});
        db.run("INSERT INTO otps(transaction_id, agent_id, mobile, shop_name, ref, otp_hash, expires) "
               "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)",
               {transaction_id, call.agent_id, *mobile, *shop_name, ref, otp_hash(transaction_id, otp),
                ctx.now() + kOtpLifetimeSeconds});
        return std::nullopt;
    });
    if (refusal) return *refusal;
    // The real service sends the OTP by SMS to the shop owner; here the log stands in for it.
    ctx.log.sms(*mobile, "รหัส OTP ของคุณคือ " + otp + " (รหัสอ้างอิง " + ref + ") ใช้ได้ภายใน 5 นาที");
    return success(nlohmann::json::array({{{"refOtp", ref}, {"transactionId", transaction_id}}}));
}

Reply verifyotp(Context& ctx, Call& call) {
    auto transaction_id = call.in.optional_text("transactionid");
    auto ref = call.in.text("ref");
    auto otp = call.in.nonempty_text("otp");
    if (auto problem = call.in.problem()) return *problem;
    // The app sends no transaction before an OTP has been requested.
    if (!transaction_id) return refuse(Refusal::NoOtpRequested);

    return ctx.store.transaction([&](Db& db) -> Reply {
        struct Otp {
            std::string ref, hash, mobile;
            std::int64_t expires = 0, wrong_tries = 0, used = 0;
        } stored;
        if (!db.first("SELECT ref, otp_hash, expires, wrong_tries, used, mobile FROM otps "
                      "WHERE transaction_id = ?1 AND agent_id = ?2",
                      {*transaction_id, call.agent_id}, [&](const Row& row) {
                          stored = {row.text(0), row.text(1), row.text(5), row.integer(2), row.integer(3), row.integer(4)};
                      }))
            return refuse(Refusal::NoOtpRequested);
        if (stored.used || stored.ref != *ref) return refuse(Refusal::NoOtpRequested);
        if (stored.wrong_tries >= kOtpTries) return refuse(Refusal::OtpVoid);
        if (ctx.now() > stored.expires) return refuse(Refusal::OtpExpired);
        const auto number_key = wrong_otp_key(stored.mobile);
        if (const std::int64_t wait = seconds_to_wait(db, number_key, ctx.now()))
            return refuse_for(Refusal::OtpNumberLocked, wait);
        if (!equal_in_constant_time(otp_hash(*transaction_id, *otp), stored.hash)) {
            db.run("UPDATE otps SET wrong_tries = wrong_tries + 1 WHERE transaction_id = ?1", {*transaction_id});
            count_event(db, number_key, ctx.now());
            return refuse(stored.wrong_tries + 1 >= kOtpTries ? Refusal::OtpVoid : Refusal::WrongOtp);
        }
        db.run("UPDATE otps SET verified_at = ?2 WHERE transaction_id = ?1", {*transaction_id, ctx.now()});
        return success();
    });
}

Reply createshop(Context& ctx, Call& call) {
    auto shop_name = call.in.nonempty_text("shopname");
    auto mobile = call.in.nonempty_text("mobile");
    if (auto problem = call.in.problem()) return *problem;
    if (!is_mobile(*mobile)) return refuse(Refusal::BadMobile);

    return ctx.store.transaction([&](Db& db) -> Reply {
        std::string transaction_id;
        if (!db.first("SELECT transaction_id FROM otps WHERE agent_id = ?1 AND mobile = ?2 AND used = 0 "
                      "AND verified_at IS NOT NULL AND verified_at >= ?3 ORDER BY verified_at DESC LIMIT 1",
                      {call.agent_id, *mobile, ctx.now() - kVerifiedLifetimeSeconds},
                      [&](const Row& row) { transaction_id = row.text(0); }))
            return refuse(Refusal::OtpNotVerified);
        if (mobile_taken(db, *mobile)) return refuse(Refusal::MobileTaken);
        db.run("INSERT INTO shops(agent_id, shopName, shopUserName, shopStatus) VALUES(?1, ?2, ?3, 1)",
               {call.agent_id, *shop_name, *mobile});
        const std::int64_t shop_id = db.last_insert_id();
        db.run("UPDATE otps SET used = 1 WHERE transaction_id = ?1", {transaction_id});
        return success(nlohmann::json{{"shopId", std::to_string(shop_id)}});
    });
}

constexpr std::array<OperationEntry, 3> kOperations{{
    {"requestotp", SignIn::Needed, requestotp},
    {"verifyotp", SignIn::Needed, verifyotp},
    {"createshop", SignIn::Needed, createshop},
}};

}  // namespace

std::span<const OperationEntry> registration_operations() { return kOperations; }

}  // namespace standin
