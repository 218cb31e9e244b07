// The connection settings editor; see DataLinkDialog.h.
#include "DataLinkDialog.h"

#include <strings.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include "../platform/ado/ADODB.h"
#include "vcl.h"

/* True when a data-link value means yes ("True", "SSPI", "yes", "1"). */
static bool IsTrue(const AnsiString& value) {
    for (const char* yes : {"true", "sspi", "yes", "1"})
        if (strcasecmp(value.c_str(), yes) == 0) return true;
    return false;
}

static QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

/* Builds the dialog and fills it from the file. */
TDataLinkDialog::TDataLinkDialog(const AnsiString& path, QWidget* parent) : QDialog(parent), FPath(path) {
    FLink = ReadDataLinkFile(path);
    FStoredPassword = FLink.Get("Password");

    setWindowTitle(Q("Nastavení připojení na MS SQL server"));
    setModal(true);

    ServerEdit = new QLineEdit(ToQString(FLink.Get("Data Source")));
    ServerEdit->setPlaceholderText(Q("např. server, server\\instance nebo server,1433"));

    IntegratedRadio = new QRadioButton(Q("Použít integrované zabezpečení systému"));
    PasswordRadio = new QRadioButton(Q("Použít uživatelské jméno a heslo"));
    UserEdit = new QLineEdit(ToQString(FLink.Get("User ID")));
    PasswordEdit = new QLineEdit;
    PasswordEdit->setEchoMode(QLineEdit::Password);
    if (!FStoredPassword.empty()) PasswordEdit->setPlaceholderText(Q("(uloženo – beze změny)"));
    SavePasswordCheck = new QCheckBox(Q("Povolit uložení hesla"));

    const bool integrated = IsTrue(FLink.Get("Integrated Security"));
    (integrated ? IntegratedRadio : PasswordRadio)->setChecked(true);
    SavePasswordCheck->setChecked(IsTrue(FLink.Get("Persist Security Info")) || !FStoredPassword.empty());

    DatabaseCombo = new QComboBox;
    DatabaseCombo->setEditable(true);
    DatabaseCombo->setEditText(ToQString(FLink.Get("Initial Catalog")));
    RefreshButton = new QPushButton(Q("Načíst seznam"));
    TestButton = new QPushButton(Q("Test připojení"));

    Buttons = new QDialogButtonBox;
    Buttons->addButton(Q("OK"), QDialogButtonBox::AcceptRole);
    Buttons->addButton(Q("Storno"), QDialogButtonBox::RejectRole);

    auto* server = new QGroupBox(Q("1. Server"));
    auto* serverLayout = new QFormLayout(server);
    serverLayout->addRow(Q("Název serveru:"), ServerEdit);

    auto* login = new QGroupBox(Q("2. Přihlášení k serveru"));
    auto* loginLayout = new QFormLayout(login);
    loginLayout->addRow(IntegratedRadio);
    loginLayout->addRow(PasswordRadio);
    loginLayout->addRow(Q("Uživatelské jméno:"), UserEdit);
    loginLayout->addRow(Q("Heslo:"), PasswordEdit);
    loginLayout->addRow(SavePasswordCheck);

    auto* database = new QGroupBox(Q("3. Výchozí databáze na serveru"));
    auto* databaseLayout = new QHBoxLayout(database);
    databaseLayout->addWidget(DatabaseCombo, 1);
    databaseLayout->addWidget(RefreshButton);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(TestButton);
    bottom->addStretch(1);
    bottom->addWidget(Buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(server);
    layout->addWidget(login);
    layout->addWidget(database);
    layout->addLayout(bottom);
    setMinimumWidth(420);

    FServer0 = ServerEdit->text();
    FUser0 = UserEdit->text();
    FDatabase0 = DatabaseCombo->currentText();
    FIntegrated0 = integrated;
    FSavePassword0 = SavePasswordCheck->isChecked();
    UpdateLoginFields();

    connect(IntegratedRadio, &QRadioButton::toggled, this, [this] { UpdateLoginFields(); });
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(TestButton, &QPushButton::clicked, this, [this] {
        AnsiString message;
        bool ok = TestConnection(message);
        Report(message, !ok);
    });
    connect(RefreshButton, &QPushButton::clicked, this, [this] {
        AnsiString message;
        if (!FillDatabases(message)) Report(message, true);
    });
}

/* The user name and password only matter for a login by name. */
void TDataLinkDialog::UpdateLoginFields() {
    const bool byName = PasswordRadio->isChecked();
    UserEdit->setEnabled(byName);
    PasswordEdit->setEnabled(byName);
    SavePasswordCheck->setEnabled(byName);
}

/* The file's keys with the operator's changes applied.  Only what was changed is
   touched, so an untouched dialog gives back the file as it was. */
TDataLink TDataLinkDialog::Link(bool forConnecting) const {
    TDataLink link = FLink;
    auto setOrRemove = [&link](const char* key, const QString& value) {
        if (value.isEmpty()) link.Remove(key);
        else link.Set(key, FromQString(value));
    };
    if (ServerEdit->text() != FServer0) setOrRemove("Data Source", ServerEdit->text());
    if (DatabaseCombo->currentText() != FDatabase0) setOrRemove("Initial Catalog", DatabaseCombo->currentText());

    const bool integrated = IntegratedRadio->isChecked();
    if (integrated) {
        if (!FIntegrated0) {
            link.Set("Integrated Security", "SSPI");
            link.Remove("User ID");
            link.Remove("Password");
        }
        if (forConnecting) link.Remove("Password");
        return link;
    }
    if (FIntegrated0) link.Remove("Integrated Security");
    if (UserEdit->text() != FUser0 || FIntegrated0) setOrRemove("User ID", UserEdit->text());

    const bool save = SavePasswordCheck->isChecked();
    const AnsiString typed = FromQString(PasswordEdit->text());
    if (save != FSavePassword0) link.Set("Persist Security Info", save ? "True" : "False");
    if (!save) link.Remove("Password");
    else if (!typed.empty()) link.Set("Password", typed);
    else if (FIntegrated0) link.Remove("Password");

    // A connection uses the typed password, else the stored one, saved or not.
    if (forConnecting) {
        if (!typed.empty()) link.Set("Password", typed);
        else if (!FStoredPassword.empty() && !FIntegrated0) link.Set("Password", FStoredPassword);
    }
    return link;
}

/* Removes the password from a message, should a layer below ever echo it. */
static AnsiString WithoutPassword(AnsiString message, const AnsiString& password) {
    return password.empty() ? message : StringReplaceAll(message, password, "****");
}

/* Connects with the settings of the fields and says whether it worked, and why not:
   the server's message, never the password. */
bool TDataLinkDialog::TestConnection(AnsiString& message) const {
    TDataLink link = Link(true);
    TADOConnection connection;
    try {
        connection.SetConnectionString(link.InitString(true));
        connection.Open();
        connection.Close();
        message = Utf8ToAnsi("Připojení k serveru proběhlo úspěšně.");
        return true;
    } catch (const Exception& error) {
        message = Utf8ToAnsi("Připojení k serveru se nezdařilo:\n") + WithoutPassword(error.Message(), link.Get("Password"));
        return false;
    }
}

/* Asks the server for its databases and offers them in the list, keeping the text that
   is typed there. */
bool TDataLinkDialog::FillDatabases(AnsiString& message) {
    TDataLink link = Link(true);
    link.Remove("Initial Catalog");   // the list must not depend on a database that may be gone
    TADOConnection connection;
    try {
        connection.SetConnectionString(link.InitString(true));
        connection.Open();
        TADOQuery query(&connection);
        query.SQL.Add("SELECT name FROM sys.databases ORDER BY name");
        query.Open();
        const QString current = DatabaseCombo->currentText();
        DatabaseCombo->clear();
        for (query.First(); !query.Eof(); query.Next()) DatabaseCombo->addItem(ToQString(query.Fields(0).AsString()));
        DatabaseCombo->setEditText(current);
        return true;
    } catch (const Exception& error) {
        message = Utf8ToAnsi("Seznam databází nelze načíst:\n") + WithoutPassword(error.Message(), link.Get("Password"));
        return false;
    }
}

void TDataLinkDialog::Save() {
    WriteDataLinkFile(FPath, Link(false));
}

/* OK writes the file; a file that cannot be written keeps the dialog open with why. */
void TDataLinkDialog::accept() {
    try {
        Save();
    } catch (const Exception& error) {
        Report(Utf8ToAnsi("Nastavení nelze uložit:\n") + error.Message(), true);
        return;
    }
    QDialog::accept();
}

void TDataLinkDialog::Report(const AnsiString& text, bool error) {
    if (ReportHook) { ReportHook(text, error); return; }
    QMessageBox box(error ? QMessageBox::Critical : QMessageBox::Information, Q("Test připojení"), ToQString(text),
                    QMessageBox::NoButton, this);
    box.addButton(Q("OK"), QMessageBox::AcceptRole);
    box.exec();
}
