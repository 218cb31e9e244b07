// One stand-in per test suite, with a database "adotest" made for the suite, and
// connections to it through a data-link file, as the program makes them.
#pragma once
#include <gtest/gtest.h>
#include <memory>
#include "platform/ado/ADODB.h"
#include "tests/support/StandinProcess.h"

class StandinSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = std::make_unique<StandinProcess>();
        folder = MakeTempDir("ado-standin");
        server->WriteUdl(folder);
        FormatSettings = CzechFormatSettings();
        TADOConnection c;
        c.SetConnectionString("FILE NAME=" + folder + "/mssql.udl");
        c.Open();
        c.Execute("CREATE DATABASE [adotest]");
        c.Close();
        server->WriteUdl(folder, "adotest");
    }
    static void TearDownTestSuite() {
        server.reset();
        std::system(("rm -rf '" + folder + "'").c_str());
    }
    void SetUp() override { FormatSettings = CzechFormatSettings(); }

    // A connection opened through <folder>/mssql.udl.
    static std::unique_ptr<TADOConnection> Connect() {
        auto c = std::make_unique<TADOConnection>();
        c->SetConnectionString("FILE NAME=" + folder + "/mssql.udl");
        c->Open();
        return c;
    }

    static inline std::unique_ptr<StandinProcess> server;
    static inline std::string folder;
};
