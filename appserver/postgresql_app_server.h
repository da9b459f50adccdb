// The application server over a PostgreSQL database shared by many operators: the same
// schema, statements and answers as the embedded SQLite server, through Qt's QPSQL driver.
// The connection string is one libpq understands, either a URI
// ("postgresql://user:password@host:port/dbname?key=value") or a keyword string
// ("host=... dbname=... user=..."). A lost connection is noticed before the next statement
// and opened afresh, so the operator's first action after the database comes back works.
#pragma once

#include "appserver/sql_app_server.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <stdexcept>
#include <utility>

namespace pq {

class PgConnectionStringError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The keywords of a connection string, decoded, in the order given.
struct PgConnectionParams {
    QList<std::pair<QString, QString>> items;

    bool Has(const QString& key) const;
    QString Value(const QString& key) const;
    // Replaces the value of key, or appends it.
    void Set(const QString& key, const QString& value);
};

// Whether spec looks like a PostgreSQL connection string (a postgresql:// or postgres://
// URI, or a keyword string starting with "keyword=").
bool IsPostgresConnectionString(const QString& spec);
// Throws PgConnectionStringError with the reason when spec cannot be read.
PgConnectionParams ParsePostgresConnectionString(const QString& spec);
// Points a QPSQL connection at the parameters; throws PgConnectionStringError for a value
// the driver cannot carry (a ';' in a keyword other than host, port, dbname, user, password).
void ApplyPostgresConnection(QSqlDatabase& db, const PgConnectionParams& params);

class PostgresAppServer : public SqlAppServer {
public:
    // Connects, checks the database (UTF8 encoding) and, as setup says, creates the tables
    // when missing and, for a new database, the demo data. Throws std::runtime_error with the
    // reason. The caller holds the first reference.
    static PostgresAppServer* Open(const QString& connectionString, ServerSetup setup = ServerSetup::TablesAndDemoData);

    // Seconds a connection attempt may block the user-interface thread when the string
    // names no connect_timeout.
    static constexpr int kDefaultConnectTimeout = 10;

protected:
    PostgresAppServer();
    QString ClockStatement() const override;
    QString TableCountStatement(const QString& lowerName) const override;
    QStringList BeginSchemaStatements() const override;
    bool CanLoseConnection() const override { return true; }
    bool AfterOpen(QString& error) override;
    void AfterRejected() override;
};

} // namespace pq
