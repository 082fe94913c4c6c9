// The device browser end to end: a dialog object's DoModal opens the window
// over the stand-in device-access components and a fleet of simulated
// devices; a driver plays the user (buttons, list clicks, prompts, file
// chooser, message boxes) and records what the window shows.
#include <gtest/gtest.h>

#include "support/text_fit.h"

#include "browser/activation.h"
#include "browser/browse_dlg.h"
#include "browser/qt_aux_windows.h"
#include "browser/qt_browse_window.h"
#include "browser/vex_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>

using namespace rt417;
namespace fs = std::filesystem;

namespace {

// Ids count per kind: VexOS device 1 and device server 1 share id 1.
constexpr const char* kFleet = R"(
vexos  mac=00-50-C2-00-00-01 ip=127.0.0.11 version=2.3 comment=One appstate=2
vexos  mac=00-50-C2-00-00-02 ip=127.0.0.12 version=2.3 comment=Two appstate=5
vexos  mac=00-50-C2-00-00-03 ip=127.0.0.13 version=2.1 comment=Three load=1223
vexos  mac=00-50-C2-00-00-04 ip=127.0.0.14 version=2.4 comment=Late from=2
server mac=00-50-C2-00-01-01 ip=127.0.0.21 version=1.07 text1=RT417 text2=P1 password=secret
server mac=00-50-C2-00-01-02 ip=127.0.0.22 version=1.08 text1=RT417 text2=P2 direct=0
server mac=00-50-C2-00-01-03 ip=127.0.0.23 version=1.05 text1=RT417 text2=P3
serial port=COM6
)";

// A message box as the driver saw it, recorded before the box is accepted.
struct TBox {
    QMessageBox::Icon Icon;
    QString Caption, Text;
};

// Plays the user: runs each step once its condition holds while the browser
// is the active window, answers prompts, file choosers and message boxes,
// and records status texts and the status-bar progress.
class Driver : public QObject {
  public:
    // Ready is polled on each tick while the browser is the active modal window, and Act runs once
    // when Ready holds. Only the front step is polled, so steps run strictly in order, and a step
    // whose condition never holds holds up all the later ones.
    struct Step {
        std::function<bool(TBrowseWindow&)> Ready;
        std::function<void(TBrowseWindow&)> Act;
    };
    std::deque<Step> Steps;
    std::deque<std::optional<QString>> Prompts; // nullopt: Cancel
    QString File;
    QString Port; // "(COM6)": the end of the port chooser's entry
    // Read by eventFilter when a progress window is shown.
    bool CancelProgressWhenLoading = false;
    std::vector<TBox> Boxes;
    QStringList Statuses;
    std::vector<int> Progress; // status-bar bar values while it is shown
    std::vector<QString> PromptCaptions;
    // Each progress window is counted once, however many ticks see it, through a property set on
    // the window.
    int ProgressWindows = 0;
    QStringList ProgressLabels; // the first label of the progress window, each change

    // Appends a step, which runs only after every earlier step has run.
    void Then(std::function<bool(TBrowseWindow&)> ready, std::function<void(TBrowseWindow&)> act) {
        Steps.push_back({std::move(ready), std::move(act)});
    }

    // The application-wide filter lets eventFilter see each progress window's Show event. The 2 ms
    // timer fires inside the loop that DoModal runs, so every step, prompt answer and box
    // acceptance happens within this call, which returns the dialog's result once the window
    // closes.
    int Run(IVexDialog* dlg) {
        qApp->installEventFilter(this);
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [this] { Tick(); });
        tick.start(2);
        std::int32_t result = 0;
        EXPECT_EQ(dlg->DoModal(&result), S_OK);
        return result;
    }

  protected:
    // The user's Cancel as soon as a load reports progress: the stand-ins'
    // loads end within a few milliseconds, faster than the driver's tick.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* progress = qobject_cast<TProgressWindow*>(watched);
        if (progress && event->type() == QEvent::Show && CancelProgressWhenLoading) {
            // The Cancel click is posted instead of made inside valueChanged, so it runs after the
            // progress update has returned; a value of 0 is ignored, so only a load under way is
            // cancelled.
            connect(progress->pbFile, &QProgressBar::valueChanged, progress, [progress](int v) {
                if (v > 0)
                    QTimer::singleShot(0, progress->btnCancel, &QPushButton::click);
            });
        }
        // Events are passed on and never consumed.
        return QObject::eventFilter(watched, event);
    }

  private:
    void Tick() {
        // Only the topmost modal window is handled on each tick, and the kinds are tried in order
        // with the browser last, so a prompt or box over the browser is answered before any step
        // runs.
        QWidget* w = QApplication::activeModalWidget();
        // Nothing is modal yet, or the driver is between windows: it tries again on the next tick.
        if (!w)
            return;
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            Boxes.push_back({box->icon(), box->windowTitle(), box->text()});
            box->accept();
        } else if (auto* prompt = qobject_cast<TInputPrompt*>(w)) {
            PromptCaptions.push_back(prompt->windowTitle());
            // An empty queue answers Cancel, the same as a nullopt entry.
            std::optional<QString> answer;
            if (!Prompts.empty()) {
                answer = Prompts.front();
                Prompts.pop_front();
            }
            if (answer) {
                prompt->edText->setText(*answer);
                prompt->btnOk->click();
            } else {
                prompt->btnCancel->click();
            }
        } else if (auto* chooser = qobject_cast<QFileDialog*>(w)) {
            chooser->selectFile(File);
            // accept is invoked through the meta-object, and the file chosen is the one selected
            // on the previous line.
            QMetaObject::invokeMethod(chooser, "accept");
        } else if (auto* ports = qobject_cast<TSerialPortChooser*>(w)) {
            // The test's port, whatever ports this computer has besides.
            const int i = ports->cbPort->findText(Port, Qt::MatchEndsWith);
            // If the test's port is not listed, the current entry stays and OK is clicked anyway.
            if (i >= 0)
                ports->cbPort->setCurrentIndex(i);
            ports->btnOk->click();
        } else if (auto* progress = qobject_cast<TProgressWindow*>(w)) {
            if (progress->property("seen").isNull()) {
                progress->setProperty("seen", true);
                ++ProgressWindows;
            }
            // A label is recorded only when it differs from the last one recorded, so the list
            // holds each change once.
            if (ProgressLabels.isEmpty() || ProgressLabels.back() != progress->lbFile->text())
                ProgressLabels << progress->lbFile->text();
        } else if (auto* browser = qobject_cast<TBrowseWindow*>(w)) {
            // The connections are made once per window; connecting on every tick would record each
            // status and each progress value many times over.
            if (browser->property("watched").isNull()) {
                browser->setProperty("watched", true);
                connect(browser, &TBrowseWindow::StatusShown, this,
                        [this](const QString& s) { Statuses << s; });
                connect(browser->pbProgress, &QProgressBar::valueChanged, this,
                        [this, browser](int v) {
                            // A 0 is recorded even while the bar is hidden, so the reset at the
                            // end of a run shows up as the last value.
                            if (browser->pbProgress->isVisibleTo(browser) || v == 0)
                                Progress.push_back(v);
                        });
            }
            if (!Steps.empty() && Steps.front().Ready(*browser)) {
                // The step is popped before its action is posted, so a later tick cannot start it
                // again.
                Step s = std::move(Steps.front());
                Steps.pop_front();
                // Posted: an action that opens a window must not run inside
                // this timer's own slot.
                QTimer::singleShot(0, browser, [s, browser] { s.Act(*browser); });
            }
        }
    }
};

bool Idle(TBrowseWindow& w) {
    return w.Engine().Phase() == TBrowserPhase::Idle;
}
bool RefreshDone(TBrowseWindow& w) {
    // Idle alone also holds before the first refresh starts; the status text marks a refresh that
    // has finished.
    return Idle(w) && w.lbStatus->text() == QStringLiteral("Refresh complete.");
}

int Rows(TBrowseWindow& w) {
    return w.mdDevices->rowCount();
}

// Column 1 holds the MAC and column 2 the IP, as the helpers below read them.
QString Cell(TBrowseWindow& w, int row, int column) {
    return w.mdDevices->index(row, column).data().toString();
}

// The row shown with this MAC, -1 for none.
int RowByMac(TBrowseWindow& w, const QString& mac) {
    // The comparison ignores case, so a MAC given in lowercase still finds its row.
    for (int i = 0; i < Rows(w); ++i)
        if (Cell(w, i, 1).compare(mac, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool IsSelected(TBrowseWindow& w, int row) {
    // The empty parent index is the table's root, and the whole row must be selected to count.
    return w.lvDevices->selectionModel()->isRowSelected(row, {});
}

QStringList SelectedMacs(TBrowseWindow& w) {
    QStringList out;
    for (int i = 0; i < Rows(w); ++i)
        if (IsSelected(w, i))
            out << Cell(w, i, 1);
    return out;
}

// Selects as the user's clicks would, through the list's selection.
void Select(TBrowseWindow& w, const QStringList& macs) {
    QItemSelection selection;
    for (const QString& m : macs)
        if (const int row = RowByMac(w, m); row >= 0)
            selection.select(w.mdDevices->index(row, 0), w.mdDevices->index(row, 4));
        else
            ADD_FAILURE() << "no row " << m.toStdString();
    // ClearAndSelect replaces the previous selection, as a plain click does; a MAC with no row
    // fails the test, but the others are still selected.
    w.lvDevices->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

QStringList Column(TBrowseWindow& w, int c) {
    QStringList out;
    for (int i = 0; i < Rows(w); ++i)
        out << Cell(w, i, c);
    return out;
}

QVariant Arrow(TBrowseWindow& w, int column) {
    // The header's UserRole data is the sort arrow: null for none, 0 for ascending and 1 for
    // descending, as the sorting test asserts.
    return w.mdDevices->headerData(column, Qt::Horizontal, Qt::UserRole);
}

void ClickHeader(TBrowseWindow& w, int column) {
    // The signal is emitted directly, with no mouse event, so the sort reacts as it would to a
    // click wherever the section lies.
    emit w.lvDevices->header()->sectionClicked(column);
}

class Browser : public ::testing::Test {
  protected:
    // The fleet file, the firmware file and the registry are shared by every test in the suite, so
    // a test that changes a device has to change it back.
    static void SetUpTestSuite() {
        dir = fs::temp_directory_path() / ("rt417e2e-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        std::ofstream(dir / "fleet.txt") << kFleet;
        std::ofstream(dir / "fw.bin") << "firmware";
        ::setenv("RT417_FLEET", (dir / "fleet.txt").c_str(), 1);
        ::setenv("RT417_FLEET_STEP_MS", "1", 1);
        ::setenv(kRegistryEnv, (dir / "registry.reg").c_str(), 1);
        // The library's DllRegisterServer export writes its classes into the registry file set on
        // the line above.
        ASSERT_EQ(CallLibraryExport(KLVDEVACCESS_PATH, "DllRegisterServer"), S_OK);
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }

    void SetUp() override {
        // Each test gets a fresh dialog object, made through the class factory with
        // RunBrowserWindow as the function that runs the window.
        ComPtr<IClassFactory> factory;
        ASSERT_EQ(BrowseDlgClassObject(CLSID_Rt417BrowseDlg, IID_IClassFactory, factory.PutVoid(),
                                       RunBrowserWindow),
                  S_OK);
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IVexDialog, dlg.PutVoid()), S_OK);
        // Every file chooser is answered with the suite's firmware file.
        driver.File = QString::fromStdString((dir / "fw.bin").string());
    }
    int Run() { return driver.Run(dlg.Get()); }
    void Close() {
        // Queued after a test's own steps, it closes the window once the engine is idle.
        driver.Then(Idle, [](TBrowseWindow& w) { w.btnClose->click(); });
    }
    std::string Output() {
        // An output that is not a string reads as empty, and the VARIANT is cleared afterwards so
        // its string is released.
        VARIANT v;
        VariantInit(&v);
        dlg->get_Output(&v);
        std::string s = v.vt == VT_BSTR ? TextOf(v.bstrVal) : std::string();
        VariantClear(&v);
        return s;
    }

    static fs::path dir;
    ComPtr<IVexDialog> dlg;
    Driver driver;
};
fs::path Browser::dir;

TEST_F(Browser, ListsBothKindsUnderOneIdAsTwoRowsAndPutsANewDeviceOnTopOfASortedList) {
    QStringList firstPass;
    driver.Then(RefreshDone, [&](TBrowseWindow& w) {
        firstPass = Column(w, 1);
        // One click on the MAC header sorts ascending, so the second pass is checked against a
        // sorted list.
        ClickHeader(w, 1); // sorted by MAC, ascending
        w.btnRefresh->click();
    });
    QStringList secondPass;
    driver.Then(RefreshDone, [&](TBrowseWindow& w) {
        secondPass = Column(w, 1);
        w.btnClose->click();
    });
    EXPECT_EQ(Run(), kModalClosed);
    // Six rows, three devices and three servers: the fleet's fourth device line, the one with
    // from=2, is missing from the first pass, and the serial line is not listed.
    EXPECT_EQ(firstPass.size(), 6);
    EXPECT_TRUE(firstPass.contains("00-50-C2-00-00-01")) << "VexOS device id 1";
    EXPECT_TRUE(firstPass.contains("00-50-C2-00-01-01")) << "device server id 1";
    ASSERT_EQ(secondPass.size(), 7);
    // The newcomer is placed at the top although sorting by MAC would put it after
    // 00-50-C2-00-00-03, and the other six stay in ascending order.
    EXPECT_EQ(secondPass[0], "00-50-C2-00-00-04") << "the newcomer goes on top";
    QStringList rest = secondPass.mid(1);
    QStringList sorted = rest;
    sorted.sort();
    EXPECT_EQ(rest, sorted) << "the others keep their sorted places";
}

TEST_F(Browser, HeaderClicksSortAndMoveTheArrow) {
    struct Seen {
        QStringList Macs, Ips;
        QVariant MacArrow, IpArrow;
    };
    std::vector<Seen> seen;
    // The arrow is drawn right of the title, inside its section.
    auto arrowRightOfTitle = [](TBrowseWindow& w, int column, const QString& title) {
        TDeviceHeader* h = w.hdDevices;
        // The test compares ArrowRect directly with the section's viewport position, so both are
        // taken in viewport coordinates.
        const QRect arrow = h->ArrowRect(column);
        const int left = h->sectionViewportPosition(column);
        EXPECT_GE(arrow.left(), left + h->fontMetrics().horizontalAdvance(title))
            << title.toStdString();
        EXPECT_LT(arrow.right(), left + h->sectionSize(column)) << title.toStdString();
        // The grab is in device pixels, so each logical coordinate is multiplied by the device
        // pixel ratio: at a ratio of 2, an arrow.left() of 100 becomes pixel 200.
        const QImage image = h->viewport()->grab().toImage();
        const qreal dpr = image.devicePixelRatio();
        int dark = 0;
        for (int y = qRound(arrow.top() * dpr); y <= qRound(arrow.bottom() * dpr); ++y)
            for (int x = qRound(arrow.left() * dpr); x <= qRound(arrow.right() * dpr); ++x)
                dark += image.pixelColor(x, y) == QColor(64, 64, 64);
        EXPECT_GT(dark, 0) << "arrow of " << title.toStdString() << " drawn where it belongs";
        // Every stroke of the title lies left of the arrow.
        int rightmostText = -1;
        // The scan stays two pixels from the section's left edge and three from its right, and
        // skips the arrow's rectangle widened one pixel to the left; any other pixel with a
        // lightness under 100 counts as title ink.
        const int from = qRound((left + 2) * dpr),
                  to = qRound((left + h->sectionSize(column) - 3) * dpr);
        const int arrowFrom = qRound((arrow.left() - 1) * dpr),
                  arrowTo = qRound(arrow.right() * dpr);
        for (int y = qRound(arrow.top() * dpr); y <= qRound(arrow.bottom() * dpr); ++y)
            for (int x = from; x < to; ++x)
                if ((x < arrowFrom || x > arrowTo) && image.pixelColor(x, y).lightness() < 100)
                    rightmostText = std::max(rightmostText, x);
        EXPECT_GE(rightmostText, 0) << "the title " << title.toStdString() << " is drawn";
        EXPECT_LT(rightmostText, qRound(arrow.left() * dpr)) << title.toStdString();
    };
    auto look = [&](TBrowseWindow& w) {
        seen.push_back({Column(w, 1), Column(w, 2), Arrow(w, 1), Arrow(w, 2)});
        // ArrowRect is null exactly when the header data reports no MAC arrow.
        EXPECT_EQ(w.hdDevices->ArrowRect(1).isNull(), seen.back().MacArrow.isNull());
        if (!seen.back().MacArrow.isNull())
            arrowRightOfTitle(w, 1, "MAC");
        if (!seen.back().IpArrow.isNull())
            arrowRightOfTitle(w, 2, "IP");
    };
    // MAC twice, then IP: the second click reverses the MAC order, and IP takes the descending
    // direction while the MAC arrow goes away.
    driver.Then(RefreshDone, [&](TBrowseWindow& w) {
        ClickHeader(w, 1);
        look(w);
        ClickHeader(w, 1);
        look(w);
        ClickHeader(w, 2);
        look(w);
        EXPECT_TRUE(w.hdDevices->ArrowRect(1).isNull()) << "MAC arrow removed";
        w.btnClose->click();
    });
    Run();
    ASSERT_EQ(seen.size(), 3u);
    QStringList up = seen[0].Macs;
    up.sort(Qt::CaseInsensitive);
    EXPECT_EQ(seen[0].Macs, up);
    EXPECT_EQ(seen[0].MacArrow, QVariant(0));
    QStringList down(up.rbegin(), up.rend());
    EXPECT_EQ(seen[1].Macs, down);
    EXPECT_EQ(seen[1].MacArrow, QVariant(1));
    QStringList ipsDown = seen[2].Ips;
    ipsDown.sort();
    std::reverse(ipsDown.begin(), ipsDown.end());
    EXPECT_EQ(seen[2].Ips, ipsDown) << "another column keeps the direction: descending";
    EXPECT_EQ(seen[2].IpArrow, QVariant(1));
}

TEST_F(Browser, PreselectsTheInputMacIgnoringCaseOnlyOnce) {
    VARIANT in;
    VariantInit(&in); // SetText frees what the VARIANT held
    TVariant::SetText(in, "00-50-c2-00-00-02");
    // The input has to be given before Run, because the preselection happens when the window first
    // fills.
    dlg->put_Input(in);
    VariantClear(&in);
    QStringList afterOpening, afterRefresh;
    driver.Then(RefreshDone, [&](TBrowseWindow& w) {
        afterOpening = SelectedMacs(w);
        // The preselected row also becomes the current index, not only part of the selection.
        EXPECT_EQ(w.lvDevices->currentIndex().row(), RowByMac(w, "00-50-C2-00-00-02"));
        Select(w, {"00-50-C2-00-00-01"}); // the user chooses another
        // After the user's change, the refresh must not apply the input's preselection again.
        w.btnRefresh->click();
    });
    driver.Then(RefreshDone, [&](TBrowseWindow& w) {
        afterRefresh = SelectedMacs(w);
        w.btnSelect->click();
    });
    EXPECT_EQ(Run(), kModalSelected);
    EXPECT_EQ(afterOpening, QStringList{"00-50-C2-00-00-02"});
    EXPECT_EQ(afterRefresh, QStringList{"00-50-C2-00-00-01"});
    // The output is the MAC as the list shows it, in uppercase.
    EXPECT_EQ(Output(), "00-50-C2-00-00-01");
}

// Every label, button, header and status text fits its room, before and
// after a selection fills the status bar (run at several scale factors).
TEST_F(Browser, EveryTextFitsItsRoom) {
    // Findings collect across both checks and are reported together at the end, so one run lists
    // every text that overflows.
    klv::test::TextFit fit;
    driver.Then(RefreshDone, [&](TBrowseWindow& w) {
        fit.Check(&w);
        // Selecting devices of both kinds fills the status bar with its longest summary.
        Select(w, {"00-50-C2-00-00-01", "00-50-C2-00-00-02", "00-50-C2-00-01-03"});
        fit.Check(&w);
        w.btnClose->click();
    });
    EXPECT_EQ(Run(), kModalClosed);
    EXPECT_TRUE(fit.Findings().isEmpty())
        << "scale " << qgetenv("QT_SCALE_FACTOR").toStdString() << ":\n"
        << fit.Findings().join(QLatin1Char('\n')).toStdString();
}

TEST_F(Browser, SelectionSummaryAndButtonsFollowTheSelection) {
    driver.Then(RefreshDone, [&](TBrowseWindow& w) {
        Select(w, {"00-50-C2-00-00-01", "00-50-C2-00-00-02", "00-50-C2-00-01-03"});
        // With several devices selected, buzzing works on all of them, while Select and Change IP
        // need a single row.
        EXPECT_EQ(w.lbStatus->text(), "3 devices selected (2 VexOS Devices, 1 \"fixed "
                                      "firmware\" Device Servers)");
        EXPECT_TRUE(w.btnBuzz->isEnabled());
        EXPECT_FALSE(w.btnSelect->isEnabled());
        EXPECT_FALSE(w.btnChangeIp->isEnabled());
        // With one server alone, Change IP is enabled, but Change MAC and Select stay off.
        Select(w, {"00-50-C2-00-01-03"});
        EXPECT_TRUE(w.btnChangeIp->isEnabled());
        EXPECT_FALSE(w.btnChangeMac->isEnabled());
        EXPECT_FALSE(w.btnSelect->isEnabled()) << "a server is no choice";
        // The click on the disabled Select does nothing, so the close gives kModalClosed and an
        // empty output.
        w.btnSelect->click();
        w.btnClose->click();
    });
    EXPECT_EQ(Run(), kModalClosed);
    EXPECT_EQ(Output(), "");
}

TEST_F(Browser, DragSelectsFromTheAnchorToAboveTheFirstOrBelowTheLastRow) {
    std::vector<int> up, down, released;
    auto selectedRows = [](TBrowseWindow& w) {
        std::vector<int> rows;
        for (int i = 0; i < Rows(w); ++i)
            if (IsSelected(w, i))
                rows.push_back(i);
        return rows;
    };
    driver.Then(RefreshDone, [&](TBrowseWindow& w) {
        QWidget* vp = w.lvDevices->viewport();
        auto rect = [&](int row) { return w.lvDevices->visualRect(w.mdDevices->index(row, 1)); };
        // Press on row 5, then move with the left button held to a point above the viewport.
        QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(10, rect(5).center().y()));
        QMouseEvent above(QEvent::MouseMove, QPointF(10, -5), vp->mapToGlobal(QPointF(10, -5)),
                          Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(vp, &above);
        up = selectedRows(w);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(10, 1));
        // This drag starts on a row the first one selected.
        QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(10, rect(2).center().y()));
        const QPointF below(10, vp->height() - 2);
        QMouseEvent move(QEvent::MouseMove, below, vp->mapToGlobal(below), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(vp, &move);
        down = selectedRows(w);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, below.toPoint());
        released = selectedRows(w);
        w.btnClose->click();
    });
    Run();
    // The first drag selects from its anchor at row 5 up to row 0; the second, anchored at row 2,
    // reaches down to the last row, row 5.
    EXPECT_EQ(up, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(down, (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(released, down) << "the release below the rows keeps the dragged selection";
}

TEST_F(Browser, DoubleClickEndsWithTheMacOnlyOutsideStandaloneMode) {
    // Each pass builds its own factory, dialog and driver, so the flag is set on an object that no
    // other pass has used.
    for (const bool standalone : {true, false}) {
        SCOPED_TRACE(standalone);
        ComPtr<IClassFactory> factory;
        BrowseDlgClassObject(CLSID_Rt417BrowseDlg, IID_IClassFactory, factory.PutVoid(),
                             RunBrowserWindow);
        ComPtr<IVexDialog> d;
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IVexDialog, d.PutVoid()), S_OK);
        d->put_Flags(standalone ? RBDF_STANDALONE_MODE : 0);
        Driver drv;
        bool stayed = false;
        drv.Then(RefreshDone, [&](TBrowseWindow& w) {
            const int row = RowByMac(w, "00-50-C2-00-00-02");
            Select(w, {"00-50-C2-00-00-02"});
            // The signal is emitted directly and visibility is read right after it, so outside
            // standalone mode the window is already hidden when the emit returns.
            emit w.lvDevices->doubleClicked(w.mdDevices->index(row, 1));
            stayed = w.isVisible();
            if (stayed)
                w.btnClose->click();
        });
        const int result = drv.Run(d.Get());
        EXPECT_EQ(result, standalone ? kModalClosed : kModalSelected);
        EXPECT_EQ(stayed, standalone);
        VARIANT v;
        VariantInit(&v);
        d->get_Output(&v);
        EXPECT_EQ(v.vt == VT_BSTR ? TextOf(v.bstrVal) : "", standalone ? "" : "00-50-C2-00-00-02");
        VariantClear(&v);
    }
}

TEST_F(Browser, BuzzingThreeRowsRunsThemInTurnWithTheBarAt33And66) {
    driver.Then(RefreshDone, [this](TBrowseWindow& w) {
        Select(w, {"00-50-C2-00-00-01", "00-50-C2-00-00-02", "00-50-C2-00-01-03"});
        // Values from the refresh are cleared, so only the buzz's bar values count.
        driver.Progress.clear();
        w.btnBuzz->click();
    });
    // The close waits until the engine is idle and the bar is hidden.
    driver.Then([](TBrowseWindow& w) { return Idle(w) && !w.pbProgress->isVisible(); },
                [](TBrowseWindow& w) { w.btnClose->click(); });
    Run();
    EXPECT_EQ(driver.Statuses.filter("Buzzing the Device at").size(), 3);
    EXPECT_TRUE(driver.Statuses.contains("Buzzing the Device at '127.0.0.23'..."))
        << "a server reachable by IP is buzzed at its IP";
    EXPECT_EQ(driver.Statuses.filter("Device buzzed").size(), 3);
    // With three rows the bar goes to 100 * 1 / 3 = 33 and then 100 * 2 / 3 = 66: the fractions
    // are cut off, not rounded, since 66.7 would round to 67.
    std::vector<int> shown;
    for (int v : driver.Progress)
        if (v != 0)
            shown.push_back(v);
    // The third row's 100 is set and hidden in the same step: never seen.
    EXPECT_EQ(shown, (std::vector<int>{33, 66, 100}));
    ASSERT_FALSE(driver.Progress.empty());
    EXPECT_EQ(driver.Progress.back(), 0) << "hidden at the end";
}

TEST_F(Browser, RebootOfAServerWithAnEmptyPasswordTargetsAtSignAndAddress) {
    driver.Prompts = {std::nullopt}; // the password prompt is cancelled
    driver.Then(RefreshDone, [](TBrowseWindow& w) {
        Select(w, {"00-50-C2-00-01-01"});
        w.btnReboot->click();
    });
    Close();
    Run();
    // The first connect uses the empty password, so the target is "@" followed by the server's
    // address, and the password-protected server then asks for its password in the status.
    EXPECT_TRUE(driver.Statuses.contains("Connecting to '@127.0.0.21'..."))
        << driver.Statuses.join("|").toStdString();
    EXPECT_TRUE(driver.Statuses.contains(
        "This Device Server is password-protected. Please, enter the password."));
    EXPECT_EQ(driver.PromptCaptions, std::vector<QString>{"Enter Password"});
    EXPECT_TRUE(driver.Boxes.empty()) << "a cancelled password shows no box";
}

TEST_F(Browser, ChangeIpRefusedThenGivenThePasswordSendsAgainAndRefreshes) {
    // Answered in turn: the Change IP prompt with the new address, then the password prompt.
    driver.Prompts = {QString("127.0.0.99"), QString("secret")};
    driver.Then(RefreshDone, [](TBrowseWindow& w) {
        Select(w, {"00-50-C2-00-01-01"});
        w.btnChangeIp->click();
    });
    QString ipAfter;
    driver.Then(
        [](TBrowseWindow& w) {
            const int row = RowByMac(w, "00-50-C2-00-01-01");
            return RefreshDone(w) && row >= 0 && Cell(w, row, 2) == "127.0.0.99";
        },
        [&](TBrowseWindow& w) {
            ipAfter = Cell(w, RowByMac(w, "00-50-C2-00-01-01"), 2);
            w.btnClose->click();
        });
    Run();
    EXPECT_EQ(driver.PromptCaptions, (std::vector<QString>{"Change IP", "Enter Password"}));
    EXPECT_TRUE(driver.Statuses.contains(
        "Changing the IP address of the Device from '127.0.0.21' to '127.0.0.99'..."));
    EXPECT_TRUE(driver.Statuses.contains("Changing IP-address..."));
    // Once the password is given, the command is sent again over the existing connection.
    EXPECT_EQ(driver.Statuses.filter("Connecting to").size(), 1) << "no new connect";
    EXPECT_EQ(ipAfter, "127.0.0.99");
}

TEST_F(Browser, ChangeMacAcceptedRebootsTheSelectedRow) {
    // There and back: the device keeps its old MAC until the reboot that
    // follows the change, and the refresh after it lists the new one. (The
    // fleet is shared by the tests, so it ends with the MAC it began with.)
    driver.Prompts = {QString("00-50-C2-00-00-09"), QString("00-50-C2-00-00-01")};
    driver.Then(RefreshDone, [](TBrowseWindow& w) {
        Select(w, {"00-50-C2-00-00-01"});
        w.btnChangeMac->click();
    });
    auto listed = [](const char* mac) {
        return [mac](TBrowseWindow& w) { return RefreshDone(w) && RowByMac(w, mac) >= 0; };
    };
    driver.Then(listed("00-50-C2-00-00-09"), [](TBrowseWindow& w) {
        Select(w, {"00-50-C2-00-00-09"});
        w.btnChangeMac->click();
    });
    driver.Then(listed("00-50-C2-00-00-01"), [](TBrowseWindow& w) { w.btnClose->click(); });
    Run();
    // The change is reported before the reboot of the row at its old MAC, because the device keeps
    // the old MAC until it reboots.
    const int changed = static_cast<int>(driver.Statuses.indexOf("MAC address changed"));
    const int reboot =
        static_cast<int>(driver.Statuses.indexOf("Rebooting the Device at '00-50-C2-00-00-01'..."));
    ASSERT_GE(changed, 0) << driver.Statuses.join("|").toStdString();
    EXPECT_GT(reboot, changed);
    EXPECT_TRUE(driver.Statuses.contains("Rebooting the Device at '00-50-C2-00-00-09'..."));
    EXPECT_EQ(driver.Statuses.filter("Device reboots").size(), 2)
        << driver.Statuses.join("|").toStdString();
    ASSERT_EQ(driver.Boxes.size(), 2u) << "the boot note at the refresh after each reboot";
    for (const TBox& box : driver.Boxes) {
        EXPECT_EQ(box.Icon, QMessageBox::Information);
        EXPECT_TRUE(box.Text.startsWith("Note, that certain devices")) << box.Text.toStdString();
    }
}

TEST_F(Browser, NetworkFirmwareToTwoDevicesEndsWithOneInformationBox) {
    driver.Then(RefreshDone, [](TBrowseWindow& w) {
        Select(w, {"00-50-C2-00-00-01", "00-50-C2-00-00-02"});
        w.acNetFirmware->trigger();
    });
    driver.Then(RefreshDone, [](TBrowseWindow& w) { w.btnClose->click(); });
    Run();
    // The two devices share one progress window, each gets its own upload status, and a single box
    // reports the whole batch.
    EXPECT_EQ(driver.ProgressWindows, 1);
    EXPECT_EQ(driver.Statuses.filter("Uploading firmware into the Device at").size(), 2);
    ASSERT_EQ(driver.Boxes.size(), 1u);
    EXPECT_EQ(driver.Boxes[0].Caption, "Scoutbox");
    EXPECT_TRUE(driver.Boxes[0].Text.startsWith(
        "Firmware upload into the selected device(s) completed successfully."));
}

TEST_F(Browser, LoadCancelledByTheDeviceShowsNoBox) {
    driver.Then(RefreshDone, [](TBrowseWindow& w) {
        // The third fleet device is the one whose load the device itself cancels, as the test's
        // name says.
        Select(w, {"00-50-C2-00-00-03"});
        w.acNetFirmware->trigger();
    });
    Close();
    Run();
    EXPECT_TRUE(driver.Statuses.contains("Upload cancelled"));
    EXPECT_TRUE(driver.Boxes.empty());
}

TEST_F(Browser, CancellingTheNetworkProgressWindowStopsTheBatch) {
    // The driver clicks Cancel on the first positive progress value.
    driver.CancelProgressWhenLoading = true;
    driver.Then(RefreshDone, [](TBrowseWindow& w) {
        Select(w, {"00-50-C2-00-00-01", "00-50-C2-00-00-02"});
        w.acNetFirmware->trigger();
    });
    bool idle = false;
    driver.Then(Idle, [&](TBrowseWindow& w) {
        // Long enough for a load that was not stopped to end.
        QTimer::singleShot(100, &w, [&idle, &w] {
            idle = Idle(w) && w.btnBuzz->isEnabled();
            w.btnClose->click();
        });
    });
    Run();
    EXPECT_TRUE(idle);
    // Only one upload started: cancelling stopped the batch before the second device.
    EXPECT_EQ(driver.Statuses.filter("Uploading firmware into the Device at").size(), 1);
    EXPECT_FALSE(driver.Statuses.contains("Upload completed"));
    EXPECT_TRUE(driver.Boxes.empty());
}

TEST_F(Browser, LegacySerialUploadRelabelsItsWindowAndAsksForAPowerCycle) {
    ::setenv("KLV_COM_MAP", "6=/dev/null", 1);
    driver.Port = "(COM6)";
    driver.Then(RefreshDone, [](TBrowseWindow& w) { w.acSerialLegacy->trigger(); });
    driver.Then([](TBrowseWindow& w) { return RefreshDone(w); },
                [](TBrowseWindow& w) { w.btnClose->click(); });
    Run();
    ::unsetenv("KLV_COM_MAP");
    EXPECT_TRUE(
        driver.Statuses.contains("Uploading firmware into the Device connected via 'COM6'..."));
    // The progress window first asks for a reboot with SETUP pressed, then relabels itself for the
    // load.
    EXPECT_EQ(driver.ProgressLabels, (QStringList{"Reboot Device with \"SETUP\" button pressed...",
                                                  "Loading firmware, please wait..."}));
    ASSERT_EQ(driver.Boxes.size(), 1u);
    EXPECT_TRUE(driver.Boxes[0].Text.startsWith("Firmware upload completed successfully. Please, "
                                                "reboot (power-cycle) the device."));
}

TEST_F(Browser, SerialUploadWhoseConnectFailsSaysSoAndReturnsToIdle) {
    ::setenv("KLV_COM_MAP", "5=/dev/null", 1); // no device behind COM5
    driver.Port = "(COM5)";
    bool idle = false;
    driver.Then(RefreshDone, [](TBrowseWindow& w) { w.acSerialApplication->trigger(); });
    driver.Then([](TBrowseWindow& w) { return w.lbStatus->text().startsWith("Unable to connect"); },
                [&](TBrowseWindow& w) {
                    // After the failed connect, the engine must be idle with Refresh enabled and
                    // Abort disabled.
                    idle = Idle(w) && w.btnRefresh->isEnabled() && !w.btnAbort->isEnabled();
                    w.btnClose->click();
                });
    Run();
    ::unsetenv("KLV_COM_MAP");
    EXPECT_TRUE(
        driver.Statuses.contains("Uploading firmware into the Device connected via 'COM5'..."))
        << "the application upload shows the firmware text";
    EXPECT_TRUE(idle);
    // The connect fails before any progress window opens.
    EXPECT_EQ(driver.ProgressWindows, 0);
}

} // namespace
