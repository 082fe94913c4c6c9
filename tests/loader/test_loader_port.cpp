// The loader's own serial access on a pseudo-terminal pair: the line
// settings it asks for, and that a purge keeps bytes already written.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "link/qt_clock.h"
#include "loader/qt_loader_port.h"

using namespace klv;

namespace {

class LoaderPort : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_loader_port";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }
    void SetUp() override {
        char name[256] = {};
        ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
        map.Set(3, name);
        std::string error;
        ASSERT_TRUE(port.Open(ComPortName(3), error)) << error;
    }
    void TearDown() override {
        port.Close();
        ::close(slave);
        ::close(master);
    }
    // What the port sent, or nothing after a short wait.
    std::string ReadMaster() {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0)
            return {};
        char buf[64];
        const ssize_t n = ::read(master, buf, sizeof buf);
        return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
    }

    int master = -1;
    int slave = -1;
    ComPortMap map;
    QtLoaderSerialPort port{map};
};

TEST_F(LoaderPort, OpensRawAt9600WithXonXoffOnOutputOnly) {
    termios t{};
    ASSERT_EQ(::tcgetattr(slave, &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B9600));
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_NE(t.c_iflag & IXON, 0u);
    EXPECT_EQ(t.c_iflag & IXOFF, 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
}

TEST_F(LoaderPort, APurgeAfterAWriteKeepsTheWrittenBytesAndDropsReceivedOnes) {
    // The restart command is followed at once by the search's purge.
    ASSERT_TRUE(port.Write("X\r"));
    ASSERT_EQ(::write(master, "\xEE", 1), 1); // stale, not yet handed on
    EXPECT_TRUE(port.Purge());
    EXPECT_EQ(ReadMaster(), "X\r");
    std::string got;
    port.OnBytes = [&](std::string_view b) { got += b; };
    ASSERT_EQ(::write(master, "\xEB", 1), 1);
    QtClock clock;
    for (int i = 0; i < 20 && got.empty(); ++i)
        clock.PumpPending(), ::usleep(5000);
    EXPECT_EQ(got, "\xEB");
}

TEST_F(LoaderPort, ADeviceHeldByAnotherIsNotOpened) {
    QtLoaderSerialPort second(map);
    std::string error;
    EXPECT_FALSE(second.Open(ComPortName(3), error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(second.Open(ComPortName(9), error));
}

} // namespace
