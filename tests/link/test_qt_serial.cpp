// The serial channel on a real pseudo-terminal: a command is on the line when
// the send returns, before the event loop runs again.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "core/model.h"
#include "link/line_assembler.h"
#include "link/qt_channels.h"

using namespace klv;

namespace {

// The master side of a pseudo-terminal, its slave in raw mode.
class Pty {
  public:
    Pty() {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            return;
        const char* name = ::ptsname(m_master);
        if (name)
            m_slave = name;
    }
    ~Pty() {
        if (m_master >= 0)
            ::close(m_master);
    }
    bool Ok() const { return !m_slave.empty(); }
    const std::string& Slave() const { return m_slave; }
    // What has arrived on the master side right now, without waiting.
    std::string ReadNow() {
        std::string out;
        char buf[256];
        pollfd p{m_master, POLLIN, 0};
        while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n <= 0)
                break;
            out.append(buf, static_cast<std::size_t>(n));
        }
        return out;
    }

  private:
    int m_master = -1;
    std::string m_slave;
};

TEST(QtSerialChannel, ACommandIsOnTheLineWhenTheSendReturns) {
    Pty pty;
    ASSERT_TRUE(pty.Ok());
    ComPortMap map;
    ASSERT_EQ(map.AddUserEntries("5=" + pty.Slave()), "");
    TRunFlags flags;
    TLineAssembler lines;
    QtSerialChannel serial(map, flags, lines);
    std::string error;
    ASSERT_TRUE(serial.Open(5, error)) << error;

    ASSERT_TRUE(serial.Write("Q"));
    ASSERT_TRUE(serial.Write("\r"));
    // No event loop has run since: the bytes left inside Write.
    EXPECT_EQ(pty.ReadNow(), "Q\r");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
