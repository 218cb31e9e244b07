// The connection settings editor: a modal Czech dialog over the data-link file
// "mssql.udl", standing in for the data-link editor that Windows has and this system
// lacks.  It shows server, login, saved password and initial database, can test the
// connection, and writes back only what the operator changed, keeping every other key.
#pragma once
#include <functional>
#include <QDialog>
#include "../platform/datalink/DataLink.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TDataLinkDialog : public QDialog {
public:
    // Reads the file at once; a file that cannot be read raises the reader's error.
    TDataLinkDialog(const AnsiString& path, QWidget* parent = nullptr);

    QLineEdit* ServerEdit;
    QRadioButton* IntegratedRadio;
    QRadioButton* PasswordRadio;
    QLineEdit* UserEdit;
    QLineEdit* PasswordEdit;       // empty; a stored password is never shown
    QCheckBox* SavePasswordCheck;  // Persist Security Info
    QComboBox* DatabaseCombo;
    QPushButton* RefreshButton;    // fills DatabaseCombo from the server
    QPushButton* TestButton;
    QDialogButtonBox* Buttons;

    // The settings as the fields now give them, as they would be saved; forConnecting
    // also puts in the password a connection would use (typed, else stored, saved or not).
    TDataLink Link(bool forConnecting) const;
    // Connects with the settings of the fields; answers whether it worked, and why not.
    bool TestConnection(AnsiString& message) const;
    // Fills the database list from the server; answers false with the reason.
    bool FillDatabases(AnsiString& message);
    // Writes the file: the keys as read, with the operator's changes applied.
    void Save();

    // Tests answer the dialog's own messages here instead of the screen.
    std::function<void(const AnsiString& text, bool error)> ReportHook;

    // OK: writes the file and closes; a file that cannot be written keeps it open.
    void accept() override;

private:
    void Report(const AnsiString& text, bool error);
    void UpdateLoginFields();
    AnsiString FPath;
    TDataLink FLink;                // the file as read
    AnsiString FStoredPassword;
    // The fields as they were filled from the file, to tell what the operator changed.
    QString FServer0, FUser0, FDatabase0;
    bool FIntegrated0, FSavePassword0;
};
