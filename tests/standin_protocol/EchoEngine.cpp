#include "EchoEngine.h"

#include <atomic>
#include <cstdio>

using namespace standin;

namespace {

Column Col(const std::string& name, SqlType type, int length = 0, int precision = 0, int scale = 0) {
    Column c;
    c.name = name;
    c.type.type = type;
    c.type.length = length;
    c.type.precision = precision;
    c.type.scale = scale;
    return c;
}

Value Val(const Column& c) {
    Value v;
    v.null = false;
    v.type = c.type;
    return v;
}

Value Null(const Column& c) {
    Value v;
    v.type = c.type;
    return v;
}

Done Count(int64_t n) {
    Done d;
    d.hasCount = true;
    d.count = n;
    return d;
}

std::string Hex(const std::string& s) {
    std::string out;
    char b[3];
    for (unsigned char c : s) { snprintf(b, sizeof b, "%02x", c); out += b; }
    return out;
}

std::atomic<uint64_t> nextTransaction{100};

class EchoSession : public Session {
public:
    EchoSession(EchoJournal& journal, std::string database) : journal_(journal), database_(std::move(database)) {}

    std::vector<Event> ExecuteBatch(const std::string& sql) override {
        if (sql == "TYPES") return Types();
        if (sql.rfind("ROWS ", 0) == 0) return ManyRows(std::stoll(sql.substr(5)));
        if (sql.rfind("ECHO ", 0) == 0) {
            ResultSet rs;
            rs.columns.push_back(Col("text", SqlType::NVarChar, 200));
            Value v = Val(rs.columns[0]);
            v.s = sql.substr(5);
            rs.rows.push_back({v});
            return {rs, Count(1)};
        }
        if (sql == "TRAN") {
            ResultSet rs;
            rs.columns.push_back(Col("id", SqlType::BigInt));
            Value v = Val(rs.columns[0]);
            v.i = int64_t(transaction_);
            rs.rows.push_back({v});
            return {rs, Count(1)};
        }
        if (sql == "FAIL") {
            Message m;
            m.number = 2627;
            m.state = 1;
            m.severity = 14;
            m.text = "Violation of PRIMARY KEY constraint 'PK_t'. Cannot insert duplicate key in object 'dbo.t'. The duplicate key value is (1).";
            Done d;
            d.error = true;
            return {m, d};
        }
        return {Count(1)};
    }

    // Answers one row: the statement, the declarations, then each parameter as a column of
    // its own type with the value as it arrived, and its bytes in hex.
    std::vector<Event> ExecuteWithParameters(const std::string& sql, const std::vector<Parameter>& params) override {
        ResultSet rs;
        std::vector<Value> row;
        rs.columns.push_back(Col("stmt", SqlType::NVarChar, -1));
        row.push_back(Val(rs.columns.back()));
        row.back().s = sql;
        std::string decl;
        for (const auto& p : params) decl += p.name + " " + p.declaredType + ";";
        rs.columns.push_back(Col("decl", SqlType::NVarChar, -1));
        row.push_back(Val(rs.columns.back()));
        row.back().s = decl;
        for (const auto& p : params) {
            Column c;
            c.name = p.name.substr(1);
            c.type = p.value.type;
            rs.columns.push_back(c);
            row.push_back(p.value);
            rs.columns.push_back(Col(c.name + "_hex", SqlType::VarChar, -1));
            row.push_back(Val(rs.columns.back()));
            row.back().null = p.value.null;
            row.back().s = Hex(p.value.s);
        }
        rs.rows.push_back(row);
        return {rs, Count(1)};
    }

    std::vector<Event> BeginTransaction() override {
        transaction_ = nextTransaction++;
        journal_.Add("begin " + std::to_string(transaction_));
        EnvChange e{EnvChange::BeginTransaction, "", "", transaction_};
        return {e, Done{}};
    }
    std::vector<Event> CommitTransaction() override { return End("commit", EnvChange::CommitTransaction); }
    std::vector<Event> RollbackTransaction() override { return End("rollback", EnvChange::RollbackTransaction); }
    uint64_t TransactionId() const override { return transaction_; }
    std::string CurrentDatabase() const override { return database_; }
    void Close() override {
        journal_.Add("close " + std::to_string(transaction_));
        transaction_ = 0;
    }

private:
    std::vector<Event> End(const char* what, EnvChange::Kind kind) {
        journal_.Add(std::string(what) + " " + std::to_string(transaction_));
        EnvChange e{kind, "", "", transaction_};
        transaction_ = 0;
        return {e, Done{}};
    }

    // One row of values of every type, then a row of NULLs.
    static std::vector<Event> Types() {
        ResultSet rs;
        rs.columns = {Col("i", SqlType::Int), Col("f", SqlType::Float), Col("dt", SqlType::DateTime),
                      Col("nv", SqlType::NVarChar, 50), Col("nmax", SqlType::NVarChar, -1), Col("b", SqlType::Bit),
                      Col("m", SqlType::Money), Col("d", SqlType::Decimal, 0, 10, 3), Col("v", SqlType::VarChar, 30),
                      Col("bi", SqlType::BigInt), Col("si", SqlType::SmallInt), Col("ti", SqlType::TinyInt),
                      Col("r", SqlType::Real), Col("sdt", SqlType::SmallDateTime), Col("da", SqlType::Date),
                      Col("dt2", SqlType::DateTime2, 0, 27, 7), Col("c", SqlType::Char, 5), Col("txt", SqlType::Text),
                      Col("ntxt", SqlType::NText), Col("sm", SqlType::SmallMoney)};
        std::vector<Value> row;
        for (auto& c : rs.columns) row.push_back(Val(c));
        row[0].i = -123456;
        row[1].f = 2.5;
        row[2].dt = {40250, (14 * 3600 + 30 * 60 + 5) * 10000000LL};   // 2010-03-15 14:30:05
        row[3].s = "Příliš žluťoučký kůň";
        row[4].s = std::string(10000, 'x') + "ě";
        row[5].i = 1;
        row[6].i = 123456789;   // 12345.6789
        row[7].dec = -1234567;  // -1234.567
        row[8].s = "úpěl ďábelské ódy";
        row[9].i = 9000000000LL;
        row[10].i = -300;
        row[11].i = 255;
        row[12].f = 0.5;
        row[13].dt = {40250, (14 * 3600 + 30 * 60) * 10000000LL};
        row[14].dt = {-365, 0};   // 1899-01-01
        row[15].dt = {40250, 1234567LL};   // 00:00:00.1234567
        row[16].s = "ab   ";
        row[17].s = "text čeština";
        row[18].s = "ntext čeština";
        row[19].i = -50000;     // -5.0000
        std::vector<Value> nulls;
        for (auto& c : rs.columns) nulls.push_back(Null(c));
        rs.rows = {row, nulls};
        return {rs, Count(2)};
    }

    static std::vector<Event> ManyRows(long long n) {
        ResultSet rs;
        rs.columns = {Col("n", SqlType::Int), Col("pad", SqlType::NVarChar, 100)};
        for (long long k = 0; k < n; ++k) {
            std::vector<Value> row = {Val(rs.columns[0]), Val(rs.columns[1])};
            row[0].i = k;
            row[1].s = std::string(100, 'p');
            rs.rows.push_back(std::move(row));
        }
        return {rs, Count(n)};
    }

    EchoJournal& journal_;
    std::string database_;
    uint64_t transaction_ = 0;
};

class EchoEngine : public Engine {
public:
    explicit EchoEngine(EchoJournal& journal) : journal_(journal) {}
    std::unique_ptr<Session> Connect(const LoginInfo& login, std::vector<Event>& events) override {
        if (login.database == "nosuchdb") {
            Message m;
            m.number = 4060;
            m.state = 1;
            m.severity = 11;
            m.text = "Cannot open database \"nosuchdb\" requested by the login. The login failed.";
            events.push_back(m);
            return nullptr;
        }
        return std::make_unique<EchoSession>(journal_, login.database.empty() ? "master" : login.database);
    }
    const EngineOptions& Options() const override { return options_; }

private:
    EchoJournal& journal_;
    EngineOptions options_;
};

}  // namespace

std::unique_ptr<Engine> MakeEchoEngine(EchoJournal& journal) { return std::make_unique<EchoEngine>(journal); }

EchoServer::EchoServer(const std::string& collation) {
    engine_ = MakeEchoEngine(journal);
    standin::tds::ServerConfig config;
    config.user = "sa";
    config.password = password_;
    config.collation = *standin::tds::FindCollation(collation);
    config.codePage = standin::tds::CodePage::Get(config.collation.codePage);
    config.serverName = "ECHO";
    server_ = std::make_unique<standin::tds::Server>(*engine_, config);
    port_ = server_->Listen(0);
    thread_ = std::thread([this] { server_->Run(); });
}

EchoServer::~EchoServer() {
    standin::tds::Server::Stop();
    thread_.join();
}

std::string EchoServer::ConnectionString(const std::string& database) const {
    std::string s = "DRIVER={FreeTDS};SERVER=127.0.0.1;PORT=" + std::to_string(port_) + ";UID=sa;PWD={" + password_ +
                    "};TDS_Version=7.4;ClientCharset=UTF-8";
    if (!database.empty()) s += ";DATABASE=" + database;
    return s;
}
