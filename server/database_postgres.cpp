// The PostgreSQL session over libpq: every statement is sent with its parameters apart from the
// SQL text, and one with parameters is prepared the first time the session runs it, so the server
// parses and plans it once rather than at every sync. Deferred statements go out with the next
// query in one pipeline, so a sync costs a round trip to read its rows and one to write and
// commit. A session whose server went away is reconnected (its prepared statements are gone with
// it) before the next statement.
#include <libpq-fe.h>

#include <map>
#include <memory>
#include <string>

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
    PostgresConnection(const std::string& address, std::chrono::milliseconds wait)
        : conn_(PQconnectdb(address.c_str())), wait_(wait) {
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            std::string error = conn_ ? PQerrorMessage(conn_) : "out of memory";
            PQfinish(conn_);
            throw DatabaseError("cannot connect to PostgreSQL: " + error);
        }
        setUp();
    }

    ~PostgresConnection() override { PQfinish(conn_); }

    std::vector<Row> query(std::string_view sql, const std::vector<std::string>& params) override {
        if (PQstatus(conn_) != CONNECTION_OK) {
            deferred_.clear();
            prepared_.clear();
            PQreset(conn_);
            if (PQstatus(conn_) == CONNECTION_OK) setUp();
        }
        std::vector<Row> rows;
        if (deferred_.empty()) {
            const std::string text(sql);
            const char* name = prepared(text, params.size());
            Result result(name ? PQexecPrepared(conn_, name, int(params.size()), values(params).data(), nullptr, nullptr, 0)
                               : PQexecParams(conn_, text.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0),
                          &PQclear);
            read(result.get(), rows);
            return rows;
        }
        deferred_.push_back({std::string(sql), params, &rows});
        pipeline();
        return rows;
    }

    void defer(std::string_view sql, std::vector<std::string> params, std::vector<Row>* rows) override {
        deferred_.push_back({std::string(sql), std::move(params), rows});
    }

    const Dialect& dialect() const override { return postgresDialect; }

private:
    struct Statement {
        std::string sql;
        std::vector<std::string> params;
        std::vector<Row>* rows;
    };

    // The name `sql` is prepared under on this session (preparing it now, the first time), or
    // none for a statement without parameters: those are sent as they are.
    const char* prepared(const std::string& sql, size_t params) {
        if (params == 0) return nullptr;
        auto [it, fresh] = prepared_.try_emplace(sql, "zl" + std::to_string(nextName_));
        if (fresh) {
            ++nextName_;
            Result result(PQprepare(conn_, it->second.c_str(), sql.c_str(), int(params), nullptr), &PQclear);
            if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
                std::string error = result ? PQresultErrorMessage(result.get()) : PQerrorMessage(conn_);
                prepared_.erase(it);
                throw DatabaseError(error);
            }
        }
        return it->second.c_str();
    }

    static std::vector<const char*> values(const std::vector<std::string>& params) {
        std::vector<const char*> values;
        for (const std::string& param : params) values.push_back(param.c_str());
        return values;
    }

    // The rows of a statement's result; throws when it failed.
    void read(const PGresult* result, std::vector<Row>& rows) const {
        auto status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw DatabaseError(result ? PQresultErrorMessage(result) : PQerrorMessage(conn_));
        for (int r = 0; r < PQntuples(result); ++r) {
            Row row;
            for (int c = 0; c < PQnfields(result); ++c)
                row.push_back(PQgetisnull(result, r, c) ? std::nullopt
                                                        : std::optional<std::string>(PQgetvalue(result, r, c)));
            rows.push_back(std::move(row));
        }
    }

    // Sends the deferred statements in one pipeline and reads every result, even after a failure
    // (the statements after it are skipped by the server), so the session is ready for the next.
    void pipeline() {
        auto statements = std::move(deferred_);
        deferred_.clear();
        std::vector<const char*> names;  // prepared before the pipeline, which cannot wait for it
        for (const Statement& statement : statements) names.push_back(prepared(statement.sql, statement.params.size()));
        if (!PQenterPipelineMode(conn_)) throw DatabaseError(PQerrorMessage(conn_));
        std::string error;
        size_t sent = 0;
        for (size_t i = 0; i < statements.size(); ++i) {
            const Statement& statement = statements[i];
            const int count = int(statement.params.size());
            if (!(names[i] ? PQsendQueryPrepared(conn_, names[i], count, values(statement.params).data(), nullptr, nullptr, 0)
                           : PQsendQueryParams(conn_, statement.sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0)))
                break;
            ++sent;
        }
        if (sent < statements.size()) error = PQerrorMessage(conn_);
        if (!PQpipelineSync(conn_) && error.empty()) error = PQerrorMessage(conn_);
        for (size_t i = 0; i < sent; ++i) {
            Result result(PQgetResult(conn_), &PQclear);
            if (!result) {
                if (error.empty()) error = PQerrorMessage(conn_);
                break;
            }
            if (PQresultStatus(result.get()) != PGRES_PIPELINE_ABORTED) {
                std::vector<Row> rows;
                try {
                    read(result.get(), rows);
                    if (statements[i].rows) *statements[i].rows = std::move(rows);
                } catch (const DatabaseError& failed) {
                    if (error.empty()) error = failed.what();
                }
            }
            while (Result(PQgetResult(conn_), &PQclear)) {}  // the end of this statement's results
        }
        // Up to the sync point, then out of pipeline mode.
        for (;;) {
            Result result(PQgetResult(conn_), &PQclear);
            if (!result || PQresultStatus(result.get()) == PGRES_PIPELINE_SYNC) break;
        }
        PQexitPipelineMode(conn_);
        if (!error.empty()) throw DatabaseError(error);
    }

    void setUp() {
        query("SET client_min_messages = warning", {});
        // A request that cannot get its rows in time fails (503) rather than holding its thread.
        const std::string ms = std::to_string(wait_.count());
        query("SELECT set_config('statement_timeout', $1, false), set_config('lock_timeout', $1, false)", {ms});
    }

    PGconn* conn_;
    std::chrono::milliseconds wait_;
    std::vector<Statement> deferred_;
    std::map<std::string, std::string, std::less<>> prepared_;  // SQL text -> statement name
    int nextName_ = 0;
};

}  // namespace

std::unique_ptr<Connection> openPostgres(const std::string& address, std::chrono::milliseconds wait) {
    return std::make_unique<PostgresConnection>(address, wait);
}

}  // namespace zl::server
