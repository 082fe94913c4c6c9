// The plug-in's small windows, offscreen: the port chooser's preselection and
// its "COM" filter, the password prompt, the progress window's hooks and the
// file chooser's start path and result.
#include <gtest/gtest.h>

#include "support/text_fit.h"

#include "browser/qt_aux_windows.h"
#include "browser/serial_ports.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace rt417;
namespace fs = std::filesystem;

namespace {

// Three ports whose friendly names end with the port name in brackets. The chooser test relies on
// their order: COM3 is row 1 and COM12 is row 2.
std::vector<SerialPortEntry> Ports() {
    return {{"COM1", "Communications Port ttyS0 (COM1)", "Communications Port"},
            {"COM3", "USB serial adapter ttyUSB0 (COM3)", "USB serial adapter"},
            {"COM12", "Serial device klv0 (COM12)", "Serial device"}};
}

struct TempDir {
    TempDir() {
        // The folder name carries the process id, so two test processes running at once never
        // share it. Any leftover from an earlier run with the same id is removed first, so each
        // test starts with an empty folder.
        path = fs::temp_directory_path() / ("rt417aux-" + std::to_string(::getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    // Removing the folder here also clears it when a failed ASSERT leaves the test early.
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

} // namespace

TEST(SerialPorts, OnlyComNamesInAnyCaseAreListed) {
    // Three of the six names begin with "com" in some mix of case. "CO" is too short, "XCOM2" has
    // it only inside, and "LPT1" not at all. The last entry's friendly name is 300 characters
    // long, so it must be shortened.
    const std::vector<SerialPortEntry> found = {
        {"LPT1", "Printer Port", ""}, {"com7", "lower case", ""},
        {"COM3", "upper", ""},        {"CO", "short", ""},
        {"XCOM2", "inside", ""},      {"Com10", std::string(300, 'f'), ""}};
    const auto ports = ComPortsOnly(found);
    ASSERT_EQ(ports.size(), 3u);
    // The three kept entries stay in their input order and keep the case of their names.
    EXPECT_EQ(ports[0].PortName, "com7");
    EXPECT_EQ(ports[1].PortName, "COM3");
    EXPECT_EQ(ports[2].PortName, "Com10");
    EXPECT_EQ(ports[2].FriendlyName.size(), kMaxPortText - 1) << "cut to its capacity";
}

TEST(SerialPorts, NumberedAsTheConfiguratorNumbersThem) {
    TempDir dev;
    // Empty files named like serial device nodes. The scan goes by their names only, so no
    // contents are needed.
    for (const char* n : {"ttyUSB10", "ttyUSB2", "ttyACM0", "ttyS0", "ttyS1x", "tty0", "ttyUSB"})
        std::ofstream(dev.path / n) << "";
    // The second argument is a user map. Its entry "2=/tmp/klv-pty" claims COM2 for that path, as
    // friendly[1] shows. The trailing ",bad" adds no port, since only four come out.
    const auto ports = PortEntriesOf(ScanSerialDevices(dev.path, "2=/tmp/klv-pty,bad"));
    std::vector<std::string> names, friendly;
    for (const auto& p : ports) {
        names.push_back(p.PortName);
        friendly.push_back(p.FriendlyName);
    }
    // USB adapters first (ttyACM before ttyUSB, ttyUSB2 before ttyUSB10), then
    // on-board ports; the user's entry takes its number.
    EXPECT_EQ(names, (std::vector<std::string>{"COM1", "COM2", "COM3", "COM4"}));
    EXPECT_EQ(friendly[0], "USB serial adapter ttyACM0 (COM1)");
    EXPECT_EQ(friendly[1], "Serial device klv-pty (COM2)");
    EXPECT_EQ(friendly[2], "USB serial adapter ttyUSB10 (COM3)");
    EXPECT_EQ(friendly[3], "Communications Port ttyS0 (COM4)");
}

TEST(SerialPortChooser, PreselectsByPortNameAndAnswersThePortName) {
    struct Case {
        const char* preselected;
        int current;
    };
    // Preselection matches port names regardless of case, so "com3" finds row 1. An empty name
    // leaves the first row current, and an unknown name leaves no row current (-1).
    const Case cases[] = {{"com3", 1}, {"", 0}, {"COM12", 2}, {"COM9", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preselected);
        TSerialPortChooser chooser(nullptr, Ports(), c.preselected);
        chooser.open();
        EXPECT_EQ(chooser.windowTitle(), QStringLiteral("Select Serial Port"));
        EXPECT_EQ(chooser.cbPort->count(), 3);
        EXPECT_EQ(chooser.cbPort->currentIndex(), c.current);
        // With a current row, OK ends the dialog with result 1 and PortName gives that row's name.
        // Without one, the dialog stays open, so the test leaves through Cancel, which ends with
        // 2.
        chooser.btnOk->click();
        if (c.current < 0) {
            EXPECT_TRUE(chooser.isVisible()) << "OK without a current port does nothing";
            chooser.btnCancel->click();
            EXPECT_EQ(chooser.result(), 2);
        } else {
            EXPECT_EQ(chooser.result(), 1);
            EXPECT_EQ(chooser.PortName(), Ports()[static_cast<std::size_t>(c.current)].PortName);
        }
    }
    // A chooser with no ports at all: OK cannot end it, so only closing the window ends it.
    TSerialPortChooser empty(nullptr, {}, "");
    empty.open();
    empty.btnOk->click();
    EXPECT_TRUE(empty.isVisible());
    empty.close();
    EXPECT_EQ(empty.result(), 2) << "the close box ends with 2";
}

TEST(InputPrompt, PasswordHiddenAndSelectedTypedTextReturned) {
    std::string password = "old secret";
    QString shownText;
    bool hidden = false, selected = false;
    // PasswordPrompt runs its window modally and returns only when it closes. The checks are
    // therefore queued on a zero timer, which fires inside the prompt's own event loop and finds
    // the prompt as the active modal widget. A failed ASSERT_NE returns from the lambda only.
    QTimer::singleShot(0, [&] {
        auto* prompt = qobject_cast<TInputPrompt*>(QApplication::activeModalWidget());
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->windowTitle(), QStringLiteral("Enter Password"));
        EXPECT_EQ(prompt->lbPrompt->text(), QStringLiteral("Password:"));
        shownText = prompt->edText->text();
        hidden = prompt->edText->echoMode() == QLineEdit::Password;
        selected = prompt->edText->selectedText() == shownText;
        // The field is cleared before OK. This checks that an empty answer still counts as
        // confirmed and overwrites the password.
        prompt->edText->setText(QString());
        prompt->btnOk->click();
    });
    EXPECT_TRUE(PasswordPrompt(password));
    EXPECT_EQ(shownText, QStringLiteral("old secret"));
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(selected);
    EXPECT_EQ(password, "") << "an empty password is accepted";

    std::string ip = "127.0.0.5";
    // The last argument false gives normal, unhidden echo. The text typed before Cancel must not
    // reach ip, and InputPrompt answers 2.
    QTimer::singleShot(0, [] {
        auto* prompt = qobject_cast<TInputPrompt*>(QApplication::activeModalWidget());
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->edText->echoMode(), QLineEdit::Normal);
        prompt->edText->setText(QStringLiteral("127.0.0.9"));
        prompt->btnCancel->click();
    });
    EXPECT_EQ(InputPrompt(QStringLiteral("Change IP"), QStringLiteral("IP-address:"), ip, false),
              2);
    EXPECT_EQ(ip, "127.0.0.5") << "Cancel keeps the given text";
}

TEST(ProgressWindow, StartsItsStepWhenShownAndReportsItsEnd) {
    int opened = 0, closed = 0;
    {
        // The two callbacks count when the window opens and when it closes. The close is checked
        // only after the inner scope has destroyed the window, and not while exec is still
        // running.
        TProgressWindow w(
            nullptr, TProgressWindow::pwDual, QStringLiteral("Network Upload"),
            QStringLiteral("File upload progress:"), QStringLiteral("Overall progress:"),
            [&] { ++opened; }, [&] { ++closed; });
        // Both timers use the window as their context object. The bars are filled at 0 ms inside
        // exec's loop and Cancel is clicked at 10 ms, so both values are still in place when exec
        // returns 2.
        QTimer::singleShot(0, &w, [&] {
            w.SetFileProgress(40);
            w.SetOverallProgress(70);
        });
        QTimer::singleShot(10, &w, [&] { w.btnCancel->click(); });
        EXPECT_EQ(w.exec(), 2);
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(w.pbFile->value(), 40);
        ASSERT_NE(w.pbOverall, nullptr);
        EXPECT_EQ(w.pbOverall->value(), 70);
        EXPECT_EQ(closed, 0);
    }
    EXPECT_EQ(closed, 1);
    // The single window gets an empty second label and no callbacks, and it builds no overall bar.
    TProgressWindow single(nullptr, TProgressWindow::pwSingle, QStringLiteral("Serial Upload"),
                           QStringLiteral("File upload progress:"), {});
    EXPECT_EQ(single.pbOverall, nullptr);
    single.SetOverallProgress(50); // the single window has no second bar: nothing happens
}

// The prompt, the port chooser and both progress windows show every text
// whole (run at several scale factors).
TEST(AuxWindows, EveryTextFitsItsRoom) {
    // Findings from all four windows collect in one TextFit and are reported together, with the
    // QT_SCALE_FACTOR this run used.
    klv::test::TextFit fit;
    auto look = [&](QWidget& w) {
        // One processEvents after show lets the layout settle before the check. Hiding afterwards
        // keeps the next window from overlapping.
        w.show();
        QApplication::processEvents();
        fit.Check(&w);
        w.hide();
    };
    TInputPrompt prompt(nullptr, QStringLiteral("Enter Password"),
                        QStringLiteral("Password of the device server:"), {}, true);
    look(prompt);
    TSerialPortChooser chooser(nullptr, Ports(), "COM3");
    look(chooser);
    TProgressWindow dual(nullptr, TProgressWindow::pwDual, QStringLiteral("Network Upload"),
                         QStringLiteral("File upload progress:"),
                         QStringLiteral("Overall progress:"));
    look(dual);
    TProgressWindow single(nullptr, TProgressWindow::pwSingle, QStringLiteral("Serial Upload"),
                           QStringLiteral("File upload progress:"), {});
    look(single);
    EXPECT_TRUE(fit.Findings().isEmpty())
        << "scale " << qgetenv("QT_SCALE_FACTOR").toStdString() << ":\n"
        << fit.Findings().join(QLatin1Char('\n')).toStdString();
}

// Runs `act` on the modal file dialog once it is shown.
void WhenFileDialog(std::function<void(QFileDialog&)> act) {
    // The lambda keeps its own copy of act, so act stays valid after the caller's frame ends.
    // While no file dialog is the active modal widget, the function queues itself again every 10
    // ms.
    QTimer::singleShot(10, [act] {
        if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
            act(*d);
        else
            WhenFileDialog(act); // not shown yet
    });
}

// Selects `file` in the dialog once its folder listing has it (the listing
// loads in the background), then confirms.
void ChooseWhenListed(QFileDialog& d, const QString& file) {
    // The folder listing loads in the background, so selectFile may not take at first. Comparing
    // selectedFiles with exactly this file decides between accepting now and trying again.
    d.selectFile(file);
    if (d.selectedFiles() == QStringList{file}) {
        static_cast<QDialog&>(d).accept();
        return;
    }
    // The retry timer has the dialog as its context. It is dropped if the dialog goes away first,
    // which keeps the captured reference d from outliving it.
    QTimer::singleShot(10, &d, [&d, file] { ChooseWhenListed(d, file); });
}

TEST(FileChooser, StartsAtTheRememberedFileAndReturnsTheChosenOne) {
    TempDir dir;
    // Both files are written so the dialog can list them: old.bin is the remembered start path,
    // and new.bin is the file the script picks.
    const fs::path remembered = dir.path / "old.bin", chosen = dir.path / "new.bin";
    std::ofstream(remembered) << "x";
    std::ofstream(chosen) << "y";
    std::string path = remembered.string();
    QStringList startSelection;
    QString title;
    // The title and the first selection are read as soon as the dialog shows, before
    // ChooseWhenListed changes the selection.
    WhenFileDialog([&](QFileDialog& d) {
        title = d.windowTitle();
        startSelection = d.selectedFiles();
        ChooseWhenListed(d, QString::fromStdString(chosen.string()));
    });
    // On acceptance ChooseFile returns true and writes the chosen path back into path.
    EXPECT_TRUE(ChooseFile(nullptr, kFirmwareChooser, path));
    EXPECT_EQ(title, QStringLiteral("Browse for Vexo Firmware"));
    EXPECT_EQ(startSelection, QStringList{QString::fromStdString(remembered.string())});
    EXPECT_EQ(path, chosen.string());

    // Closing the dialog counts as cancelling: ChooseFile returns false and leaves path as the
    // first call set it.
    WhenFileDialog([](QFileDialog& d) { d.close(); });
    EXPECT_FALSE(ChooseFile(nullptr, kApplicationChooser, path));
    EXPECT_EQ(path, chosen.string()) << "cancel changes nothing";
}
