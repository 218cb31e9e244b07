// The window's small commands: choosing the source file, opening the connection settings,
// and the hidden connect-and-check against the stand-in.
#include <gtest/gtest.h>
#include <fstream>
#include <QLineEdit>
#include <QTest>
#include "WindowFixture.h"
#include "app/DataLinkDialog.h"
#include "tests/support/StandinProcess.h"

namespace {

class SmallCommands : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakeTempDir("window");
        form.ProgramFolderOverride = folder + "/";
        form.FormCreate();
        boxes.Attach(form);
    }
    void TearDown() override {
        std::string out;
        RunCapture("rm -rf '" + folder + "'", out);
    }
    std::string folder;
    TForm1 form;
    BoxRecorder boxes;
};

// The program folder is the executable's folder with a trailing '/', and the file dialog
// starts there.
TEST(ProgramFolder, ExecutablesFolder) {
    TForm1 form;
    std::string folder = QCoreApplication::applicationDirPath().toStdString() + "/";
    EXPECT_EQ(form.ProgramFolder(), Utf8ToAnsi(folder));
    EXPECT_EQ(form.OpenDialog1->directory().absolutePath().toStdString() + "/", folder);
}

// Confirming a file sets Label1 and the source component to its full path; cancelling
// afterwards leaves that path in place.
TEST_F(SmallCommands, FileDialogConfirmAndCancel) {
    std::string path = folder + "/stará data.sqb";
    std::ofstream(path) << "x";
    EXPECT_EQ(form.OpenDialog1->directory().absolutePath().toStdString(), folder);

    OnNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        // Typed into the name field, as an operator would (the field has the focus, so
        // selectFile() would leave it alone).
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText(QString::fromStdString(path));
        static_cast<QDialog*>(dialog)->accept();
    });
    form.RunCommand([&] { form.vybratsqlitedbbClick(); });
    EXPECT_EQ(form.SourcePath(), Utf8ToAnsi(path));
    EXPECT_EQ(form.ASQLite3DB1.Database, Utf8ToAnsi(path));
    EXPECT_GE(form.Label1->width(), QFontMetrics(form.Label1->font()).horizontalAdvance(form.Label1->text()));

    OnNextModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
    form.RunCommand([&] { form.vybratsqlitedbbClick(); });
    EXPECT_EQ(form.SourcePath(), Utf8ToAnsi(path));
    EXPECT_EQ(form.ASQLite3DB1.Database, Utf8ToAnsi(path));
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(SmallCommands, FileDialogCancelKeepsPlaceholder) {
    OnNextModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
    form.RunCommand([&] { form.vybratsqlitedbbClick(); });
    EXPECT_EQ(form.SourcePath(), "xxxxxxxxxxxxxxxx");
    EXPECT_EQ(form.ASQLite3DB1.Database, "");
}

// Without mssql.udl in the program folder the settings command shows nothing and
// changes nothing.
TEST_F(SmallCommands, ConnectionSettingsWithoutFileDoNothing) {
    bool dialogOpened = false;
    OnNextModal([&](QWidget* modal) { dialogOpened = true; static_cast<QDialog*>(modal)->reject(); }, 300);
    form.RunCommand([&] { form.nastavitsqlbClick(); });
    QTest::qWait(400);
    EXPECT_FALSE(dialogOpened);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder + "/mssql.udl")));
}

// With mssql.udl present the settings command opens the data-link dialog on that file;
// Cancel leaves the file byte for byte as it was.
TEST_F(SmallCommands, ConnectionSettingsOpenTheDialog) {
    std::string udl = folder + "/mssql.udl";
    TDataLink link = TDataLink::ParseInitString("Provider=SQLOLEDB.1;Data Source=db.example,1433;User ID=sa;Password=tajne;Persist Security Info=True");
    WriteDataLinkFile(udl, link);
    std::string before, after;
    RunCapture("od -c '" + udl + "'", before);

    QString shownServer;
    OnNextModal([&](QWidget* modal) {
        auto* dialog = dynamic_cast<TDataLinkDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        shownServer = dialog->ServerEdit->text();
        dialog->ServerEdit->setText("changed");
        dialog->reject();
    });
    form.RunCommand([&] { form.nastavitsqlbClick(); });
    EXPECT_EQ(shownServer, "db.example,1433");
    RunCapture("od -c '" + udl + "'", after);
    EXPECT_EQ(before, after);
}

#ifdef KVELMORA_HAS_TARGET
// The hidden connect-and-check: a missing database gives its message and the connection
// is closed; an existing one becomes the working database.
TEST_F(SmallCommands, HiddenConnectMessageWhenDatabaseMissing) {
    StandinProcess server;
    server.WriteUdl(folder);
    form.databazenaserverule->SetText("neni_tu");
    form.RunCommand([&] { form.mssqlpripojitbClick(); });
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, A("Databáze na serveru neexistuje."));
    EXPECT_EQ(boxes.boxes[0].caption, "Chyba.");
    EXPECT_EQ(boxes.boxes[0].icon, mtError);
    EXPECT_FALSE(form.ADOConnection1.Connected());

    boxes.boxes.clear();
    form.databazenaserverule->SetText("master");
    form.RunCommand([&] { form.mssqlpripojitbClick(); });
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(form.ADOConnection1.Connected());
}
#endif

}  // namespace
