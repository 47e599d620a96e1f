// The agent's income: commissionlist, commissiondetail, outstandinglist, outstandingbyshop,
// paymentlist.
//
// A period's received commission is the sum of its transactions' commissions; what is
// outstanding is the commission on the shops' unpaid invoices of that period; the period's
// total is both together. Every amount carries thousands separators, the summary's too: the app
// shows them as they come.

#include "money.h"
#include "operations.h"

#include <array>

namespace standin {

namespace {

Reply commissionlist(Context& ctx, Call& call) {
    nlohmann::json periods = nlohmann::json::array();
    // The totals are summed in satang as integers, because the formatted amounts hold commas and
    // cannot be added up.
    std::int64_t pay_all = 0, outstanding_all = 0;
    ctx.store.transaction([&](Db& db) {
        // Each sum has its own subquery. Joining both tables to the period would pair every
        // transaction with every invoice: with 2 transactions and 3 invoices, each transaction's
        // commission would count three times and each invoice's twice. COALESCE turns the null sum
        // of a period without rows into 0.
        db.run("SELECT p.id, p.name, "
               "(SELECT COALESCE(SUM(commission), 0) FROM commissions WHERE period_id = p.id), "
               "(SELECT COALESCE(SUM(commission), 0) FROM invoices WHERE period_id = p.id) "
               "FROM periods p WHERE p.agent_id = ?1 ORDER BY p.position",
               {call.agent_id}, [&](const Row& row) {
                   const std::int64_t pay = row.integer(2), outstanding = row.integer(3);
                   // A period with 150000 satang received and 25050 outstanding shows "1,500.00",
                   // "250.50" and a total of "1,750.50", and adds the same integers to the overall
                   // sums.
                   pay_all += pay;
                   outstanding_all += outstanding;
                   periods.push_back({{"period", row.text(0)},
                                      {"periodName", row.text(1)},
                                      {"total", grouped_baht(pay + outstanding)},
                                      {"pay", grouped_baht(pay)},
                                      {"outstanding", grouped_baht(outstanding)}});
               });
    });
    if (periods.empty()) return no_data();
    // The reply is an array with a single record: the overall sums, with the periods nested inside
    // it.
    return success(nlohmann::json::array({{{"totalAll", grouped_baht(pay_all + outstanding_all)},
                                           {"payAll", grouped_baht(pay_all)},
                                           {"outstandingAll", grouped_baht(outstanding_all)},
                                           {"commissionDetail", std::move(periods)}}}));
}

Reply commissiondetail(Context& ctx, Call& call) {
    auto period = call.in.integer("period");
    if (auto problem = call.in.problem()) return *problem;
    return ctx.store.transaction([&](Db& db) -> Reply {
        // The query below selects by period alone, so this check is what keeps one agent from
        // reading another's transactions. Another agent's period is refused just like one that
        // does not exist.
        if (!db.first("SELECT 1 FROM periods WHERE id = ?1 AND agent_id = ?2", {*period, call.agent_id}, [](const Row&) {}))
            return refuse(Refusal::UnknownPeriod);
        nlohmann::json days = nlohmann::json::array();
        // Days are sorted by day_position, not by their text. The grouping below relies on this
        // order to bring the rows of one day together.
        db.run("SELECT c.day, s.shopName, c.time, c.amount, c.commission FROM commissions c "
               "JOIN shops s ON s.shopId = c.shop_id WHERE c.period_id = ?1 ORDER BY c.day_position, c.time, c.id",
               {*period}, [&](const Row& row) {
                   const std::string day = row.text(0);
                   // A row is compared only with the last day added. Rows of days A, A, B give two
                   // records, the first with two transactions; in the order A, B, A the day A
                   // would appear twice.
                   if (days.empty() || days.back()["date"] != day)
                       days.push_back({{"date", day}, {"transaction", nlohmann::json::array()}});
                   days.back()["transaction"].push_back({{"shopName", row.text(1)},
                                                         {"time", row.text(2)},
                                                         {"amount", grouped_baht(row.integer(3))},
                                                         {"commission", grouped_baht(row.integer(4))}});
               });
        // A period of the agent's own without transactions is not an error: it gets the no-data
        // reply, not the refusal above.
        return days.empty() ? no_data() : success(std::move(days));
    });
}

Reply outstandinglist(Context& ctx, Call& call) {
    nlohmann::json shops = nlohmann::json::array();
    std::int64_t total_amount = 0, total_commission = 0;
    ctx.store.transaction([&](Db& db) {
        // Starting from the invoices leaves out shops that have none, and the grouping folds a
        // shop's invoices into one row. Two invoices of 10000 and 5000 satang give one shop with
        // the amount "150.00".
        db.run("SELECT s.shopId, s.shopName, s.shopPict, SUM(i.amount), SUM(i.commission), s.shopTel "
               "FROM invoices i JOIN shops s ON s.shopId = i.shop_id WHERE s.agent_id = ?1 "
               "GROUP BY s.shopId ORDER BY s.shopId",
               {call.agent_id}, [&](const Row& row) {
                   total_amount += row.integer(3);
                   total_commission += row.integer(4);
                   shops.push_back({{"shopId", row.text(0)},
                                    {"shopName", row.text(1)},
                                    {"shopPict", row.text(2)},
                                    {"shopPictUrl", ctx.pictures.url(row.text(2))},
                                    {"amount", grouped_baht(row.integer(3))},
                                    {"commission", grouped_baht(row.integer(4))},
                                    {"mobile", row.text(5)}});
               });
    });
    if (shops.empty()) return no_data();
    // The quantity counts shops, not invoices, and goes out as text. It is read before the list is
    // moved into the record, which is sure because a braced list is evaluated from left to right;
    // moving `shoplist` ahead of it would break the count.
    return success(nlohmann::json::array({{{"totalQuantity", std::to_string(shops.size())},
                                           {"totalAmount", grouped_baht(total_amount)},
                                           {"totalCommission", grouped_baht(total_commission)},
                                           {"shoplist", std::move(shops)}}}));
}

Reply outstandingbyshop(Context& ctx, Call& call) {
    auto shop_id = call.in.integer("shopid");
    if (auto problem = call.in.problem()) return *problem;
    return ctx.store.transaction([&](Db& db) -> Reply {
        // The invoices are selected by shop alone, so the agent is checked here and nowhere later.
        if (auto refusal = refuse_unless_own_shop(db, call.agent_id, *shop_id)) return *refusal;
        nlohmann::json invoices = nlohmann::json::array();
        db.run("SELECT code, period_label, amount FROM invoices WHERE shop_id = ?1 ORDER BY id", {*shop_id},
               [&](const Row& row) {
                   invoices.push_back(
                       {{"invoiceCode", row.text(0)}, {"period", row.text(1)}, {"amount", grouped_baht(row.integer(2))}});
               });
        return invoices.empty() ? no_data() : success(std::move(invoices));
    });
}

Reply paymentlist(Context& ctx, Call& call) {
    nlohmann::json payments = nlohmann::json::array();
    ctx.store.transaction([&](Db& db) {
        // The amounts, net included, are read from the row as stored and only formatted here;
        // nothing checks that they add up.
        db.run("SELECT period_label, code, amount, vat, nonvat, tax, net, updated FROM payments "
               "WHERE agent_id = ?1 ORDER BY position",
               {call.agent_id}, [&](const Row& row) {
                   payments.push_back({{"paymentPeriod", row.text(0)},
                                       {"paymentCode", row.text(1)},
                                       {"paymentAmount", grouped_baht(row.integer(2))},
                                       {"paymentVat", grouped_baht(row.integer(3))},
                                       {"paymentNonVat", grouped_baht(row.integer(4))},
                                       {"paymentTax", grouped_baht(row.integer(5))},
                                       {"paymentNet", grouped_baht(row.integer(6))},
                                       {"paymentUpdatedate", row.text(7)}});
               });
    });
    // The operation reads no input fields, so the only replies built here are the list and no
    // data.
    return payments.empty() ? no_data() : success(std::move(payments));
}

// The five handlers rely on `agent_id` to limit what they return, and it is 0 without a sign-in,
// so each entry must stay marked as needing one.
constexpr std::array<OperationEntry, 5> kOperations{{
    {"commissionlist", SignIn::Needed, commissionlist},
    {"commissiondetail", SignIn::Needed, commissiondetail},
    {"outstandinglist", SignIn::Needed, outstandinglist},
    {"outstandingbyshop", SignIn::Needed, outstandingbyshop},
    {"paymentlist", SignIn::Needed, paymentlist},
}};

}  // namespace

std::span<const OperationEntry> income_operations() { return kOperations; }

}  // namespace standin
