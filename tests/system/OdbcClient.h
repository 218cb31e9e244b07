// A plain ODBC client for the tests: sets up and reads back the target database beside
// the product, over the same driver, so that what the product stored is checked by
// something other than the product itself.
#pragma once
#include <optional>
#include <string>
#include <vector>

class OdbcClient {
public:
    explicit OdbcClient(const std::string& connectionString);
    ~OdbcClient();
    OdbcClient(const OdbcClient&) = delete;
    OdbcClient& operator=(const OdbcClient&) = delete;

    using Value = std::optional<std::string>;   // UTF-8 text of a value; nullopt for NULL
    using Row = std::vector<Value>;

    // Runs a batch (UTF-8) and discards any result; throws std::runtime_error with the
    // server's message on failure.
    void Exec(const std::string& sql);
    // Runs a query and answers every row, every value as text.
    std::vector<Row> Query(const std::string& sql);
    // The first value of the first row.
    Value Scalar(const std::string& sql);

private:
    void* env_ = nullptr;
    void* dbc_ = nullptr;
};
