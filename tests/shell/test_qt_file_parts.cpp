// The window parts around the files: that clicks and typing reach the core
// and the files, and what the core did reaches the widgets. The rules
// themselves are tested in tests/files.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <memory>

#include "shell/program.h"
#include "support/loopback_options.h"
#include "support/scripted_dialogs.h"
#include "support/test_time.h"

using namespace klv;

namespace {

// Each test gets a whole TProgram whose data folder is a fresh temporary folder, with scripted
// file dialogs and a list that collects every message shown. Tests then drive the real widgets by
// object name, and read back the files written into that folder.
class FileParts : public ::testing::Test {
  protected:
    // The ports are filled before TProgram is constructed, because the program receives them
    // there. ShowMessage ignores its flag and only appends the text. ScanLinks is a no-op.
    void SetUp() override {
        TShellPorts ports;
        ports.ShowMessage = [this](const QString& text, bool) { messages << text; };
        ports.ScanLinks = [](TMain&) {};
        // The program and the fixture share one ScriptedDialogs object. A test sets
        // dialogs->savePath before it triggers a menu entry, and it can look at dialogs->requests
        // afterwards.
        ports.FileDialogs = dialogs;
        // The data folder is dir, so Read sees what the program writes.
        program = std::make_unique<TProgram>(
            test::LoopbackOptions(dir.path().toStdString(), {"-debug"}), ports);
        test::ScaleForTests(program->Clock());
        program->Main().show();
    }
    void TearDown() override { program->Main().close(); }

    // Searches every descendant of the main window for objectName. A missing name records a
    // non-fatal failure that names the widget, and returns nullptr.
    template <class T> T* Find(const char* name) {
        T* found = program->Main().findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // An unopenable file gives an empty array, so a missing file compares equal to an empty one.
    QByteArray Read(const QString& name) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    TConfigurator& C() { return program->Main().Config(); }

    // Declared first, so dir is destroyed last, after program, and the folder still exists while
    // the program is torn down.
    QTemporaryDir dir;
    std::shared_ptr<test::ScriptedDialogs> dialogs = std::make_shared<test::ScriptedDialogs>();
    std::unique_ptr<TProgram> program;
    QStringList messages;
};

} // namespace

TEST_F(FileParts, DescriptionTypedIsSavedInWindows1252AndClearedByTheButton) {
    auto* memo = Find<QPlainTextEdit>("memo");
    // The editor text has two non-ASCII letters and one line break.
    memo->setPlainText(QStringLiteral("Gr\u00fc\u00dfe\nZeile 2"));
    // The model holds the text as UTF-8: each of the two letters takes two bytes, and the break
    // stays a single LF.
    EXPECT_EQ(C().Model.Description, "Gr\xc3\xbc\xc3\x9f"
                                     "e\nZeile 2");
    Find<QPushButton>("btnMemoSave")->click();
    // The saved file has one byte per letter, and CRLF after every line, the last line included.
    EXPECT_EQ(Read(QStringLiteral("memotxt.txt")), QByteArray("Gr\xfc\xdf"
                                                              "e\r\nZeile 2\r\n"));
    Find<QPushButton>("btnMemoClear")->click();
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    Find<QPushButton>("btnMemoSave")->click();
    // After the clear, saving writes an empty file.
    EXPECT_EQ(Read(QStringLiteral("memotxt.txt")), QByteArray());

    // A description loaded by the core shows in the editor.
    program->Main().Handle([this] { C().EditModel().Description = "geladen"; });
    // No event loop turn runs between Handle and this check, so the editor is already updated when
    // Handle returns.
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("geladen"));
}

TEST_F(FileParts, LabelGridAndMenuEntriesReachTheCore) {
    auto* grid = Find<QTableWidget>("sgWireLabel");
    // Editing cell (8,1) reaches View.lblWire[8] at once. Column 0 of the same row shows
    // View.lblCon[8].
    grid->item(8, 1)->setText(QStringLiteral("Pumpe 3"));
    EXPECT_EQ(C().View.lblWire[8], "Pumpe 3");
    EXPECT_EQ(grid->item(8, 0)->text(), QString::fromStdString(C().View.lblCon[8]));

    // A new configuration replaces "Pumpe 3" with the default label for row 8.
    Find<QAction>("mnCfgNew")->trigger();
    EXPECT_EQ(grid->item(8, 1)->text(), QString::fromStdString(C().DefaultWireLabels[8]));

    dialogs->savePath = dir.filePath(QStringLiteral("a.cfg")).toStdString();
    Find<QAction>("mnCfgSaveAs")->trigger();
    EXPECT_EQ(Read(QStringLiteral("a.cfg")).size(), 985);
    // The save dialog was asked to open in the configuration folder of the working state.
    EXPECT_EQ(dialogs->requests.back().Dir, program->State().Working.Folders.ConfigDir);
    EXPECT_TRUE(messages.filter(QStringLiteral("a.cfg")).isEmpty());

    // A save that fails is told with the file.
    dialogs->savePath = dir.filePath(QStringLiteral("memotxt.txt/b.cfg")).toStdString();
    // The folder part of the path is memotxt.txt, which makes the save fail. The failure must name
    // b.cfg in exactly one message, and all messages are printed if it does not.
    Find<QAction>("mnCfgSaveAs")->trigger();
    EXPECT_EQ(messages.filter(QStringLiteral("b.cfg")).size(), 1)
        << messages.join('\n').toStdString();
}

TEST_F(FileParts, RegisterEntryThroughTheServiceTab) {
    auto* file = Find<QLineEdit>("edLabelFile");
    const QString path = dir.filePath(QStringLiteral("labels.csv"));
    file->setText(path);
    // setText does not emit textEdited, so the test emits it itself, as a user's typing would.
    emit file->textEdited(path);
    Find<QPushButton>("btnWriteCSV")->click();
    const QByteArray written = Read(QStringLiteral("labels.csv"));
    // The register starts with a header line and CRLF. The new entry carries ";KLV-Modul;" as its
    // Name field.
    EXPECT_TRUE(written.startsWith("Date;Name;ID;MAC\r\n")) << written.constData();
    EXPECT_TRUE(written.contains(";KLV-Modul;")) << written.constData();
    EXPECT_EQ(Find<QListWidget>("lbCsvList")->count(), 2);

    // A format that asks for a number is refused and said.
    auto* format = Find<QLineEdit>("edFormatString");
    // The format field cannot be typed into, so a format is fed in through textEdited directly.
    EXPECT_TRUE(format->isReadOnly());
    // "%s;%d" asks for a number. The error text requires four %s texts.
    emit format->textEdited(QStringLiteral("%s;%d"));
    Find<QPushButton>("btnWriteCSV")->click();
    // The refused write leaves the file byte for byte as it was, and it is reported once as
    // Formatfehler.
    EXPECT_EQ(Read(QStringLiteral("labels.csv")), written);
    EXPECT_EQ(messages.filter(QStringLiteral("Formatfehler")).size(), 1);

    // Clearing cuts the file back to its header. The list drops from two entries to one.
    Find<QPushButton>("btnCsvFileClear")->click();
    EXPECT_EQ(Read(QStringLiteral("labels.csv")), QByteArray("Date;Name;ID;MAC\r\n"));
    EXPECT_EQ(Find<QListWidget>("lbCsvList")->count(), 1);
}
