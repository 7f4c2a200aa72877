// The two databases behind one small interface: a session that runs one SQL statement at a time
// with its parameters bound, never spliced into the text. The SQL is shared; where the two
// dialects differ, the difference is a field of `Dialect`.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zl::server {

// One result row, column by column as text; nullopt stands for NULL.
using Row = std::vector<std::optional<std::string>>;

// A database failure: the request it happened in is answered 503 and changes nothing.
struct DatabaseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Dialect {
    std::string_view begin;        // starts a transaction that no other writer interleaves with
    std::string_view lockAccount;  // appended to the account's SELECT to hold its row until commit
    std::string_view lockSchema;   // run first when migrating, so two servers starting at once take turns
    bool groupCommit = false;      // one session commits every waiting sync together (see storage.h)
};

class Connection {
public:
    virtual ~Connection() = default;
    // Runs one statement; $1, $2, ... in the text are bound to `params` as texts.
    // Throws DatabaseError when the statement fails.
    virtual std::vector<Row> query(std::string_view sql, const std::vector<std::string>& params = {}) = 0;
    // Runs a statement whose outcome can wait for the next query(): PostgreSQL sends the two in
    // one round trip (a failure of either throws from that query, and `rows`, when given, holds
    // the statement's rows once it returned); SQLite runs it at once.
    virtual void defer(std::string_view sql, std::vector<std::string> params = {}, std::vector<Row>* rows = nullptr) = 0;
    virtual const Dialect& dialect() const = 0;
};

// A SQLite database in `file` (created when missing), in write-ahead-log mode with every commit
// flushed to disk. A statement waits at most `wait` for another process's lock, then fails.
// Throws DatabaseError when it cannot be opened.
std::unique_ptr<Connection> openSqlite(const std::filesystem::path& file,
                                       std::chrono::milliseconds wait = std::chrono::seconds(2));
// A PostgreSQL session for a postgresql:// address (missing parts come from the PG* environment).
// A statement, or its wait for a lock, that takes longer than `wait` fails.
std::unique_ptr<Connection> openPostgres(const std::string& address,
                                         std::chrono::milliseconds wait = std::chrono::seconds(2));

}  // namespace zl::server
