// The PostgreSQL session over libpq: every statement is sent with its parameters apart from the
// SQL text. A session whose server went away is reconnected before the next statement.
#include <libpq-fe.h>

#include <memory>

#include "server/database.h"

namespace zl::server {
namespace {

const Dialect postgresDialect{
    .begin = "BEGIN",
    .lockAccount = " FOR UPDATE",  // two servers syncing one account take turns on its row
    .lockSchema = "SELECT pg_advisory_xact_lock(7202611)",
};

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

class PostgresConnection final : public Connection {
public:
    explicit PostgresConnection(const std::string& address) : conn_(PQconnectdb(address.c_str())) {
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            std::string error = conn_ ? PQerrorMessage(conn_) : "out of memory";
            PQfinish(conn_);
            throw DatabaseError("cannot connect to PostgreSQL: " + error);
        }
        query("SET client_min_messages = warning", {});
    }

    ~PostgresConnection() override { PQfinish(conn_); }

    std::vector<Row> query(std::string_view sql, const std::vector<std::string>& params) override {
        if (PQstatus(conn_) != CONNECTION_OK) PQreset(conn_);
        std::vector<const char*> values;
        for (const std::string& param : params) values.push_back(param.c_str());
        Result result(PQexecParams(conn_, std::string(sql).c_str(), int(values.size()), nullptr, values.data(),
                                   nullptr, nullptr, 0),
                      &PQclear);
        auto status = PQresultStatus(result.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw DatabaseError(PQerrorMessage(conn_));
        std::vector<Row> rows;
        for (int r = 0; r < PQntuples(result.get()); ++r) {
            Row row;
            for (int c = 0; c < PQnfields(result.get()); ++c)
                row.push_back(PQgetisnull(result.get(), r, c) ? std::nullopt
                                                               : std::optional<std::string>(PQgetvalue(result.get(), r, c)));
            rows.push_back(std::move(row));
        }
        return rows;
    }

    const Dialect& dialect() const override { return postgresDialect; }

private:
    PGconn* conn_;
};

}  // namespace

std::unique_ptr<Connection> openPostgres(const std::string& address) {
    return std::make_unique<PostgresConnection>(address);
}

}  // namespace zl::server
