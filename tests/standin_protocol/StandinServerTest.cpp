// The mssql-standin executable with its real engine, through tsql and ODBC.
#include "OdbcClient.h"
#include "tests/support/StandinProcess.h"

#include <gtest/gtest.h>
