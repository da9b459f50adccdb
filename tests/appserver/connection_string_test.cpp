// Reading PostgreSQL connection strings (URIs and keyword strings) and telling them apart
// from the other server specs; no server needed.
#include "appserver/app_server_factory.h"
#include "appserver/postgresql_app_server.h"
#include "tests/support/qt_printers.h"

#include <QSqlDatabase>

#include <gtest/gtest.h>

using namespace pq;

namespace {

QString Flat(const PgConnectionParams& p)
{
    QStringList out;
    for (const auto& [k, v] : p.items)
        out << k + "=[" + v + "]";
    return out.join(' ');
}

struct ParseCase {
    const char* name;
    QString spec;
    QString expected; // keyword=[value] in order
};

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, ReadsEveryKeywordDecoded)
{
    EXPECT_EQ(Flat(ParsePostgresConnectionString(GetParam().spec)), GetParam().expected);
    EXPECT_TRUE(IsPostgresConnectionString(GetParam().spec));
}

INSTANTIATE_TEST_SUITE_P(Uris, ParseTest,
    ::testing::Values(
        ParseCase{"Full", "postgresql://pay:secret@db.example:5433/hostdb?sslmode=require&application_name=pq",
            "user=[pay] password=[secret] host=[db.example] port=[5433] dbname=[hostdb] sslmode=[require] application_name=[pq]"},
        ParseCase{"ShortScheme", "postgres://localhost/hostdb", "host=[localhost] dbname=[hostdb]"},
        ParseCase{"SchemeInCapitals", "POSTGRESQL://h/d", "host=[h] dbname=[d]"},
        ParseCase{"NothingButTheScheme", "postgresql://", ""},
        ParseCase{"PercentEncoded", "postgresql://us%40er:p%40ss%3Aw%2Fd@h/my%20db", "user=[us@er] password=[p@ss:w/d] host=[h] dbname=[my db]"},
        ParseCase{"AtSignInPasswordUnencoded", "postgresql://u:a@b@h/d", "user=[u] password=[a@b] host=[h] dbname=[d]"},
        ParseCase{"EmptyPassword", "postgresql://u:@h", "user=[u] password=[] host=[h]"},
        ParseCase{"SocketFolderAsHost", "postgresql://%2Ftmp%2Fpq-pg.x%2Fsocket/postgres", "host=[/tmp/pq-pg.x/socket] dbname=[postgres]"},
        ParseCase{"SocketFolderAsParameter", "postgresql:///postgres?host=/tmp/s&port=5432", "dbname=[postgres] host=[/tmp/s] port=[5432]"},
        ParseCase{"IPv6", "postgresql://[::1]:5433/d", "host=[::1] port=[5433] dbname=[d]"},
        ParseCase{"SeveralHosts", "postgresql://a:1,b,[::1]:3/d", "host=[a,b,::1] port=[1,,3] dbname=[d]"},
        ParseCase{"ParameterOverridesTheUri", "postgresql://u@h/d?user=v", "user=[v] host=[h] dbname=[d]"},
        ParseCase{"ChineseDatabaseName", "postgresql://h/%E6%94%AF%E4%BB%98", "host=[h] dbname=[支付]"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(KeywordStrings, ParseTest,
    ::testing::Values(
        ParseCase{"Plain", "host=/tmp/s port=5432 dbname=postgres user=postgres", "host=[/tmp/s] port=[5432] dbname=[postgres] user=[postgres]"},
        ParseCase{"BlanksAroundEquals", "  host = h\tdbname =d  ", "host=[h] dbname=[d]"},
        ParseCase{"QuotedWithBlanks", "dbname='my db' options='-c search_path=x'", "dbname=[my db] options=[-c search_path=x]"},
        ParseCase{"EscapesInQuotes", R"(password='it\'s \\ok')", R"(password=[it's \ok])"},
        ParseCase{"EscapesUnquoted", R"(password=a\ b)", "password=[a b]"},
        ParseCase{"EmptyQuoted", "password='' dbname=d", "password=[] dbname=[d]"},
        ParseCase{"LaterWins", "dbname=a dbname=b", "dbname=[b]"}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    QString spec;
    const char* reason; // a word of the message
};

class BadStringTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadStringTest, IsRefusedWithTheReason)
{
    try {
        ParsePostgresConnectionString(GetParam().spec);
        FAIL() << "accepted " << GetParam().spec.toStdString();
    } catch (const PgConnectionStringError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().reason), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(All, BadStringTest,
    ::testing::Values(
        BadCase{"UnterminatedQuote", "dbname='abc", "Unterminated"},
        BadCase{"KeywordWithoutValue", "host=h dbname", "Missing \"=\""},
        BadCase{"EmptyString", "   ", "empty"},
        BadCase{"KeywordOfPunctuation", "ho-st=h", "no connection keyword"},
        BadCase{"StrayPercent", "postgresql://h/d%2", "percent-encoding"},
        BadCase{"PercentNotHex", "postgresql://u%zz@h", "percent-encoding"},
        BadCase{"EncodedNul", "postgresql://h/d%00x", "NUL"},
        BadCase{"ParameterWithoutValue", "postgresql://h/d?sslmode", "no value"},
        BadCase{"OpenIPv6", "postgresql://[::1/d", "']'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ServerSpecTest, OnlyPostgresFormsCountAsPostgres)
{
    for (const char* spec : {"sqlite:/tmp/x.sqlite", "/tmp/file.sqlite", "", "mysql://h/d", "=x", "1host=h"})
        EXPECT_FALSE(IsPostgresConnectionString(spec)) << spec;
}

TEST(ServerSpecTest, AnUnknownSpecIsRefusedWithoutEchoingIt)
{
    try {
        CreateAppServer("mysql://root:topsecret@h/d");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).find("topsecret"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("postgresql://"), std::string::npos) << e.what();
    }
}

TEST(ServerSpecTest, DriverOptionsKeepTheValuesAndAConnectTimeout)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "pq_options_test");
        ApplyPostgresConnection(db,
            ParsePostgresConnectionString(R"(host=/tmp/s port=5433 dbname=hostdb user=u password='p w' options='-c x=it\'s' sslmode=disable)"));
        EXPECT_EQ(db.hostName(), "/tmp/s");
        EXPECT_EQ(db.port(), 5433);
        EXPECT_EQ(db.userName(), "u");
        EXPECT_EQ(db.password(), "p w");
        EXPECT_EQ(db.connectOptions(), R"(options='-c x=it\'s';sslmode='disable';connect_timeout=10)");

        // Several ports cannot go through the driver's one number.
        QSqlDatabase db2 = QSqlDatabase::addDatabase("QPSQL", "pq_options_test2");
        ApplyPostgresConnection(db2, ParsePostgresConnectionString("host=a,b port=1,2 connect_timeout=3"));
        EXPECT_EQ(db2.port(), -1);
        EXPECT_EQ(db2.connectOptions(), "port='1,2';connect_timeout='3'");

        // The driver turns ';' into a blank, which would change the value unseen.
        QSqlDatabase db3 = QSqlDatabase::addDatabase("QPSQL", "pq_options_test3");
        EXPECT_THROW(ApplyPostgresConnection(db3, ParsePostgresConnectionString("application_name='a;b'")),
            PgConnectionStringError);
    }
    QSqlDatabase::removeDatabase("pq_options_test");
    QSqlDatabase::removeDatabase("pq_options_test2");
    QSqlDatabase::removeDatabase("pq_options_test3");
}

} // namespace
