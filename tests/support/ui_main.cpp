// The widget tests run offscreen inside the program's own application class,
// so that its top-level error handler is the one under test.
#include <gtest/gtest.h>

#include <QByteArray>

#include "pool_threads.h"
#include "shell/error_report.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    klv::KlvApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    klv::test::EndQtPoolThreads();
    return rc;
}
