// The SQLite session: one connection with its prepared statements kept for reuse. Parameters
// named $1, $2, ... are bound by name, so the same SQL serves both databases.
#include <sqlite3.h>

#include <string>
#include <unordered_map>

#include "server/database.h"

namespace zl::server {
namespace {

const Dialect sqliteDialect{
    .begin = "BEGIN IMMEDIATE",  // takes the write lock at once: no upgrade deadlocks later
    .lockAccount = "",           // the transaction already holds the whole database
    .lockSchema = "",
    .groupCommit = true,  // one writer at a time: every waiting sync rides on one flush
};

class SqliteConnection final : public Connection {
public:
    SqliteConnection(const std::filesystem::path& file, std::chrono::milliseconds wait) {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            // SQLite usually hands back a handle even when opening fails. It holds the message, so
            // the text is copied before the close, which is still needed to free it.
            std::string error = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw DatabaseError("cannot open " + file.string() + ": " + error);
        }
        // Set before the first statement, so that the switch to write-ahead logging also waits for
        // another process's lock.
        sqlite3_busy_timeout(db_, int(wait.count()));
        // A sync is answered only after its commit reached the disk.
        query("PRAGMA journal_mode = WAL", {});
        query("PRAGMA synchronous = FULL", {});
    }

    ~SqliteConnection() override {
        // Statements go first: sqlite3_close refuses to close a connection that still has
        // unfinalized ones.
        for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
        sqlite3_close(db_);
    }

    std::vector<Row> query(std::string_view sql, const std::vector<std::string>& params) override {
        sqlite3_stmt* statement = prepared(sql);
        sqlite3_reset(statement);
        // A reset keeps the old bindings. Clearing them makes a parameter left out of this call
        // read as NULL, not as the value of an earlier call.
        sqlite3_clear_bindings(statement);
        for (size_t i = 0; i < params.size(); ++i) {
            std::string name = "$";
            name += std::to_string(i + 1);
            // With two params the names are $1 and $2. A name used twice in the SQL has one index
            // and is bound once; one the SQL lacks gives 0 and is skipped.
            int index = sqlite3_bind_parameter_index(statement, name.c_str());
            if (index > 0) sqlite3_bind_text(statement, index, params[i].data(), int(params[i].size()), SQLITE_TRANSIENT);
        }
        std::vector<Row> rows;
        for (;;) {
            int step = sqlite3_step(statement);
            if (step == SQLITE_DONE) break;
            if (step != SQLITE_ROW) {
                std::string error = sqlite3_errmsg(db_);
                sqlite3_reset(statement);
                throw DatabaseError(error);
            }
            Row row;
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                // SQLite converts numbers to text here, so an integer 12 arrives as "12"; a null
                // pointer marks NULL, while an empty text stays an empty string.
                auto text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
                row.push_back(text ? std::optional<std::string>(text) : std::nullopt);
            }
            rows.push_back(std::move(row));
        }
        sqlite3_reset(statement);
        return rows;
    }

    void defer(std::string_view sql, std::vector<std::string> params, std::vector<Row>* rows) override {
        // A failure throws from here, not from the next query(), and `rows` is filled before this
        // returns.
        auto result = query(sql, params);
        if (rows) *rows = std::move(result);
    }

    const Dialect& dialect() const override { return sqliteDialect; }

private:
    // Keyed by the exact SQL text and kept until the connection closes, so values belong in
    // parameters: each new text adds an entry. A text that fails to prepare is not kept.
    sqlite3_stmt* prepared(std::string_view sql) {
        std::string key(sql);
        if (auto found = statements_.find(key); found != statements_.end()) return found->second;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, key.c_str(), int(key.size()), &statement, nullptr) != SQLITE_OK)
            throw DatabaseError(sqlite3_errmsg(db_));
        statements_.emplace(std::move(key), statement);
        return statement;
    }

    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace

std::unique_ptr<Connection> openSqlite(const std::filesystem::path& file, std::chrono::milliseconds wait) {
    return std::make_unique<SqliteConnection>(file, wait);
}

}  // namespace zl::server
