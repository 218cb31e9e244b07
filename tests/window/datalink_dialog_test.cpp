// The connection settings dialog: what it writes to mssql.udl (only the changes, every
// other key kept, UTF-16LE with BOM, mode 0600), that a stored password is never shown,
// and its connection test and database list against the stand-in.
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include "WindowFixture.h"
#include "app/DataLinkDialog.h"
#include "tests/support/StandinProcess.h"

namespace {

const char* const Original =
    "Provider=SQLOLEDB.1;Persist Security Info=True;User ID=sa;Password=Tajne!1;Initial Catalog=kvelmora;"
    "Data Source=127.0.0.1,1433;Use Procedure for Prepare=1;Auto Translate=True;Application Name=Dílna";

class DataLinkDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakeTempDir("udl");
        path = folder + "/mssql.udl";
    }
    void TearDown() override {
        std::string out;
        RunCapture("rm -rf '" + folder + "'", out);
    }
    void WriteOriginal(const char* initString = Original) {
        WriteDataLinkFile(path, TDataLink::ParseInitString(A(initString)));
    }
    std::string Bytes() const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string folder, path;
};

// OK without changes gives back exactly the pairs that were read, in their order, in the
// data-link format with permissions 0600.
TEST_F(DataLinkDialogTest, UnchangedRoundTrip) {
    WriteOriginal();
    TDataLink before = ReadDataLinkFile(path);
    chmod(path.c_str(), 0644);
    {
        TDataLinkDialog dialog(path);
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    TDataLink after = ReadDataLinkFile(path);
    EXPECT_EQ(after.Properties, before.Properties);
    std::string bytes = Bytes();
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE"));
    EXPECT_EQ(bytes.substr(2, 16), std::string("[\0o\0l\0e\0d\0b\0]\0\r\0", 16));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// What the dialog shows, and that a stored password is never in any of its fields.
TEST_F(DataLinkDialogTest, ShowsSettingsButNeverThePassword) {
    WriteOriginal();
    TDataLinkDialog dialog(path);
    EXPECT_EQ(dialog.ServerEdit->text(), "127.0.0.1,1433");
    EXPECT_TRUE(dialog.PasswordRadio->isChecked());
    EXPECT_EQ(dialog.UserEdit->text(), "sa");
    EXPECT_EQ(dialog.PasswordEdit->text(), "");
    EXPECT_FALSE(dialog.PasswordEdit->placeholderText().isEmpty());
    EXPECT_EQ(dialog.PasswordEdit->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(dialog.SavePasswordCheck->isChecked());
    EXPECT_EQ(dialog.DatabaseCombo->currentText(), "kvelmora");
    for (QLineEdit* edit : dialog.findChildren<QLineEdit*>()) {
        EXPECT_FALSE(edit->text().contains("Tajne")) << edit->objectName().toStdString();
        EXPECT_FALSE(edit->placeholderText().contains("Tajne"));
    }
}

// Each change touches its own keys only; the unknown keys and their order stay.
TEST_F(DataLinkDialogTest, ChangesTouchOnlyTheirKeys) {
    struct Case {
        const char* name;
        std::function<void(TDataLinkDialog&)> change;
        const char* expected;
    };
    const char* tail = ";Use Procedure for Prepare=1;Auto Translate=True;Application Name=Dílna";
    const std::vector<Case> cases = {
        {"server and database",
         [](TDataLinkDialog& d) { d.ServerEdit->setText("sql.dilna.cz\\EXPRESS"); d.DatabaseCombo->setEditText("kvelmora3"); },
         "Provider=SQLOLEDB.1;Persist Security Info=True;User ID=sa;Password=Tajne!1;Initial Catalog=kvelmora3;"
         "Data Source=sql.dilna.cz\\EXPRESS"},
        {"new password", [](TDataLinkDialog& d) { d.PasswordEdit->setText("Nove;heslo"); },
         "Provider=SQLOLEDB.1;Persist Security Info=True;User ID=sa;Password=X;Initial Catalog=kvelmora;"
         "Data Source=127.0.0.1,1433"},
        {"password not saved", [](TDataLinkDialog& d) { d.SavePasswordCheck->setChecked(false); },
         "Provider=SQLOLEDB.1;Persist Security Info=False;User ID=sa;Initial Catalog=kvelmora;Data Source=127.0.0.1,1433"},
        {"integrated login", [](TDataLinkDialog& d) { d.IntegratedRadio->setChecked(true); },
         "Provider=SQLOLEDB.1;Persist Security Info=True;Initial Catalog=kvelmora;Data Source=127.0.0.1,1433"},
        {"no initial database", [](TDataLinkDialog& d) { d.DatabaseCombo->setEditText(""); },
         "Provider=SQLOLEDB.1;Persist Security Info=True;User ID=sa;Password=Tajne!1;Data Source=127.0.0.1,1433"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteOriginal();
        TDataLinkDialog dialog(path);
        c.change(dialog);
        try {
            dialog.accept();
        } catch (const Exception& e) {
            FAIL() << e.ClassName() << ": " << e.Message();
        }
        TDataLink expected = TDataLink::ParseInitString(A(c.expected) + A(tail));
        if (std::string(c.name) == "integrated login") expected.Set("Integrated Security", "SSPI");
        if (std::string(c.name) == "new password") expected.Set("Password", "Nove;heslo");
        EXPECT_EQ(ReadDataLinkFile(path).Properties, expected.Properties);
    }
}

// Cancel writes nothing.
TEST_F(DataLinkDialogTest, CancelWritesNothing) {
    WriteOriginal();
    std::string before = Bytes();
    TDataLinkDialog dialog(path);
    dialog.ServerEdit->setText("jinam");
    dialog.reject();
    EXPECT_EQ(Bytes(), before);
}

#ifdef KVELMORA_HAS_STANDIN
// The connection test against the stand-in: the stored password works; a wrong typed one
// fails with the server's reason and without the password in the message.  The database
// list comes from the server.
TEST_F(DataLinkDialogTest, TestConnectionAgainstStandin) {
    StandinProcess server;
    server.WriteUdl(folder);
    TDataLinkDialog dialog(path);
    AnsiString message;
    EXPECT_TRUE(dialog.TestConnection(message)) << AnsiToUtf8(message);

    dialog.PasswordEdit->setText("Spatne-heslo-42");
    EXPECT_FALSE(dialog.TestConnection(message));
    EXPECT_NE(message.find("Login failed"), AnsiString::npos) << AnsiToUtf8(message);
    EXPECT_EQ(message.find("Spatne-heslo-42"), AnsiString::npos);
    EXPECT_EQ(message.find(server.Password()), AnsiString::npos);

    // The button reports through the dialog's own message.
    std::vector<std::pair<AnsiString, bool>> reports;
    dialog.ReportHook = [&](const AnsiString& text, bool error) { reports.emplace_back(text, error); };
    dialog.TestButton->click();
    dialog.PasswordEdit->clear();
    dialog.TestButton->click();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(reports[0].second);
    EXPECT_FALSE(reports[1].second);

    ASSERT_TRUE(dialog.FillDatabases(message)) << AnsiToUtf8(message);
    EXPECT_GE(dialog.DatabaseCombo->findText("master"), 0);
    EXPECT_EQ(dialog.DatabaseCombo->currentText(), "");   // the typed name stays as it was
}
#endif

}  // namespace
