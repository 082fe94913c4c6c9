// A message raised during start-up (no help file) waits until the main
// window is on the screen, then opens in front of it, owned by it and
// modal to it, with the keyboard focus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include "shell/program.h"
#include "support/loopback_options.h"

using namespace klv;

TEST(StartMessages, BoxOpensInFrontOfTheShownWindowNotBehindIt) {
    QTemporaryDir dir;
    const TShellOptions options = test::LoopbackOptions(dir.path().toStdString());
    TShellPorts ports;
    ports.ScanLinks = [](TMain&) {};
    TProgram program(options, ports); // no help file here: FormCreate raises a message
    TMain& w = program.Main();
    QApplication::processEvents();
    for (auto* box : w.findChildren<QMessageBox*>())
        EXPECT_FALSE(box->isVisible()) << "a box shown before its window";

    w.show();
    QMessageBox* box = nullptr;
    for (int i = 0; i < 100 && !box; ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        for (auto* b : w.findChildren<QMessageBox*>())
            if (b->isVisible())
                box = b;
    }
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(box->parentWidget(), &w);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(QApplication::activeModalWidget(), box);
    EXPECT_TRUE(box->text().contains(QStringLiteral("klvset_de.chm")));

    // The keyboard reaches it: Enter takes OK and the window is free.
    QTest::keyClick(box, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    w.close();
}
