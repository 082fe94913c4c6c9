// Every text of the configurator fits its room: the main window on every tab,
// unconnected and connected by COM, MAC and IP, and every dialog, in German
// and in English. The suite runs once for each scale factor the build
// registers (QT_SCALE_FACTOR), since text and room grow by different
// amounts. Each dialog must also open over the main window and speak the
// chosen language.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFontInfo>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include "loader/qt_loader_dialog.h"
#include "protocol/configurator.h"
#include "protocol/qt_watchdog_dialog.h"
#include "shell/program.h"
#include "support/leak_checks.h"
#include "support/loopback_options.h"
#include "support/text_fit.h"
#include "ui/qt_language.h"

using namespace klv;

namespace {

class TextFitTest : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        // The service tab exists only in service mode.
        const TShellOptions options = test::LoopbackOptions(m_dir.path().toStdString(), {"-debug"});
        TShellPorts ports;
        ports.ShowMessage = [this](const QString& text, bool) { m_messages << text; };
        ports.ScanLinks = [](TMain&) {};
        // The help files and data sheets the build wrote beside klvset.
        ports.ShippedFolders = [] { return std::vector<std::string>{KLV_PROGRAM_BINARY_DIR}; };
        m_program = std::make_unique<TProgram>(options, std::move(ports));
        Main().show();
        Trigger(English() ? "mnEnglish" : "mnGerman");
        QApplication::processEvents();
    }

    void TearDown() override {
        Main().close();
        m_program.reset();
    }

    bool English() const { return std::string(GetParam()) == "en"; }
    TMain& Main() { return m_program->Main(); }

    void Trigger(const char* action) {
        auto* a = Main().findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
    }

    // A module read over the given link, with a name of the longest length:
    // the bottom panel shows its longest module lines.
    void Connect(TLinkKind kind) {
        TConfigurator& c = Main().Config();
        auto& id = c.EditModel().Identity;
        id.ModelText = "KE-20";
        id.OutputKind = 'L';
        id.InterfaceKind = 'E';
        id.ModuleName = "Pumpenhaus Nordwest2";
        id.SerialBytes = {0, 0x4D, 0x3C, 0x2B, 0x1A, 0x00, 0x00, 0};
        c.EditLink().LinkKind = kind;
        c.EditLink().ComPortName = "COM128";
        c.EditLink().MacText = "002.000.026.043.060.077";
        c.EditLink().PeerIp = "192.168.100.200";
        c.EditLink().PeerPort = 30718;
        c.View.tsEtherVisible = c.View.tsEthListVisible = true;
        // The language switch composes the module lines from the model.
        Trigger(English() ? "mnEnglish" : "mnGerman");
        QApplication::processEvents();
    }

    // Every page of the tab widget, and of the tab widgets on it.
    void CheckPages(QTabWidget* tabs, test::TextFit& fit) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i))
                continue;
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            fit.Check(tabs->window());
            for (QTabWidget* inner : tabs->widget(i)->findChildren<QTabWidget*>())
                CheckPages(inner, fit);
        }
    }

    // Opens a modal dialog with `open`, checks it while it is up and closes
    // it again. Fails when no dialog opens.
    void CheckModal(const char* what, const std::function<void()>& open) {
        bool seen = false; // the preview is gone once open() returns
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* m = QApplication::activeModalWidget();
            if (!m)
                return;
            poll.stop();
            seen = true;
            CheckDialog(m);
            if (auto* d = qobject_cast<QDialog*>(m))
                d->reject();
            else
                m->close();
        });
        poll.start();
        open();
        poll.stop();
        EXPECT_TRUE(seen) << what << " did not open; messages: "
                          << m_messages.join(QLatin1Char('\n')).toStdString();
    }

    // The dialog's texts fit, it stands over the main window, and it shows
    // no message id that the chosen language translates (the About box keeps
    // the language of the start).
    void CheckDialog(QWidget* dialog) {
        QApplication::processEvents();
        m_fit.Check(dialog);
        const QRect owner = Main().frameGeometry();
        EXPECT_TRUE(owner.contains(dialog->frameGeometry().center()))
            << dialog->objectName().toStdString() << " at " << dialog->frameGeometry().center().x()
            << "," << dialog->frameGeometry().center().y() << " is not over the main window";
        QtLanguage language;
        language.SelectLanguage(GetParam());
        QStringList texts{dialog->windowTitle()};
        for (QWidget* w : dialog->findChildren<QWidget*>()) {
            if (auto* l = qobject_cast<QLabel*>(w))
                texts << l->text();
            else if (auto* b = qobject_cast<QAbstractButton*>(w))
                texts << b->text();
            else if (auto* g = qobject_cast<QGroupBox*>(w))
                texts << g->title();
        }
        if (dialog->objectName() == QLatin1String("FAbout"))
            texts.clear();
        for (const QString& t : texts) {
            const std::string id = t.trimmed().toStdString();
            if (!id.empty()) {
                EXPECT_EQ(language.Translate(id), id)
                    << dialog->objectName().toStdString() << " shows the message id \"" << id
                    << "\" untranslated";
            }
        }
    }

    QTemporaryDir m_dir;
    QStringList m_messages; // what the window told the user
    std::unique_ptr<TProgram> m_program;
    test::TextFit m_fit;
};

TEST_P(TextFitTest, MainWindowTextsFitOnEveryTabAndLink) {
    for (const TLinkKind kind : {lkNone, lkSerial, lkMac, lkIp}) {
        if (kind != lkNone)
            Connect(kind);
        CheckPages(Main().PageControl(), m_fit);
    }
    EXPECT_TRUE(m_fit.Findings().isEmpty())
        << "font " << QFontInfo(QApplication::font()).family().toStdString() << ", scale "
        << qgetenv("QT_SCALE_FACTOR").toStdString() << ":\n"
        << m_fit.Findings().join(QLatin1Char('\n')).toStdString();
}

TEST_P(TextFitTest, DialogsFitStandOverTheWindowAndSpeakTheLanguage) {
    Connect(lkSerial);
    CheckModal("the reset dialog", [&] {
        TModuleResetRequest request;
        m_program->Links().ResetDialog().Exec(request);
    });
    CheckModal("the watchdog dialog", [&] {
        auto* wd = Main().findChild<Twdog*>(QStringLiteral("Twdog"));
        ASSERT_NE(wd, nullptr);
        wd->Exec(TWatchdogDialogInput{});
    });
    CheckModal("the firmware dialog", [&] {
        auto* loader = Main().findChild<TDLoader*>(QStringLiteral("TDLoader"));
        ASSERT_NE(loader, nullptr);
        loader->Retranslate();
        loader->exec();
    });
    CheckModal("the About box", [&] { Trigger("mnAbout"); });
    CheckModal("the print preview", [&] { Trigger("mnPrint"); });
    // Qt's PDF view keeps its render thread and gesture recogniser when it
    // goes: what is allocated while the data sheet is shown is not reported.
    {
        test::TLeakChecksOff leakChecksOff;
        CheckModal("the data sheet", [&] {
            Main().PageControl()->setCurrentWidget(
                Main().PageControl()->findChild<QWidget*>(QStringLiteral("tsMemo")));
            Main().findChild<QTabWidget*>(QStringLiteral("pcLR"))->setCurrentIndex(1);
            QApplication::processEvents();
            auto* picture = Main().findChild<QWidget*>(QStringLiteral("LMDLImage5"));
            ASSERT_NE(picture, nullptr);
            const QPointF at(5, 5);
            QMouseEvent press(QEvent::MouseButtonPress, at, picture->mapToGlobal(at),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QMouseEvent release(QEvent::MouseButtonRelease, at, picture->mapToGlobal(at),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(picture, &press);
            QApplication::sendEvent(picture, &release);
        });
    }

    // The help window is no dialog: it opens beside the work.
    Trigger("mnHelpF1");
    auto* help = Main().findChild<QWidget*>(QStringLiteral("HelpWindow"));
    ASSERT_TRUE(help && help->isVisible()) << "the help window did not open";
    CheckDialog(help);
    help->close();

    EXPECT_TRUE(m_fit.Findings().isEmpty())
        << "font " << QFontInfo(QApplication::font()).family().toStdString() << ", scale "
        << qgetenv("QT_SCALE_FACTOR").toStdString() << ":\n"
        << m_fit.Findings().join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, TextFitTest, ::testing::Values("de", "en"),
                         [](const auto& param) { return std::string(param.param); });

} // namespace
