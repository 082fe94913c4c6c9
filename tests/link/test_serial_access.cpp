// Why a COM port's device cannot be used: no permission (the group and the
// command that fixes it) or held by another program (which one).
#include "link/serial_access.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace klv {
namespace {

namespace fs = std::filesystem;

class SerialAccess : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/klv-serial-access.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_device = (m_dir / "ttyUSB0").string();
        std::ofstream(m_device).put('x');
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
    std::string m_device;
};

TEST_F(SerialAccess, FreeDeviceAndMissingDeviceGiveNoNote) {
    EXPECT_FALSE(ExamineSerialAccess(1, m_device));
    EXPECT_FALSE(ExamineSerialAccess(2, (m_dir / "ttyUSB9").string()));
}

// Another open file description holds the lock: the note names this very
// process, found through /proc/<pid>/fd.
TEST_F(SerialAccess, HeldDeviceNamesItsHolder) {
    const int fd = ::open(m_device.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const auto note = ExamineSerialAccess(4, m_device);
    ::close(fd);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->Block, TSerialAccessNote::TBlock::InUse);
    const std::string self = "(pid " + std::to_string(::getpid()) + ")";
    EXPECT_NE(note->Holder.find(self), std::string::npos) << note->Holder;
    const std::string text = SerialAccessText(*note, IdentityTranslator());
    EXPECT_EQ(text.rfind("COM4 (" + m_device + ") wird von ", 0), 0u) << text;
}

// Opened by a user outside the device's group: the note names the group and
// the usermod command. The check runs in a child that gives up root.
TEST_F(SerialAccess, NoPermissionNamesGroupAndFix) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the device to another group and drop to nobody";
    ASSERT_EQ(::chown(m_device.c_str(), 0, 20), 0); // gid 20: dialout on Debian
    ASSERT_EQ(::chmod(m_device.c_str(), 0660), 0);
    ASSERT_EQ(::chmod(m_dir.c_str(), 0755), 0);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        const auto note = ExamineSerialAccess(1, m_device);
        const std::string text =
            note ? SerialAccessText(*note, IdentityTranslator()) : std::string("no note");
        if (::write(pipeFds[1], text.data(), text.size()) < 0)
            ::_exit(4);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string text;
    char buf[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_NE(text.find("COM1 (" + m_device + ")"), std::string::npos) << text;
    EXPECT_NE(text.find("nicht in der Gruppe dialout"), std::string::npos) << text;
    EXPECT_NE(text.find("sudo usermod -aG dialout nobody"), std::string::npos) << text;
}

// The message ids with their places filled (the catalogues' texts in both
// languages are checked beside the window's other texts). A "%2" in a device
// name stays as it is.
TEST(SerialAccessText, EveryCaseSaysWhatToDo) {
    using B = TSerialAccessNote::TBlock;
    const struct {
        TSerialAccessNote note;
        const char* text;
    } cases[] = {
        {{3, "/dev/ttyUSB1", B::InUse, "", "", false, ""},
         "COM3 (/dev/ttyUSB1) wird von einem anderen Programm benutzt"},
        {{3, "/dev/tty%2", B::InUse, "", "", false, "minicom (pid 7)"},
         "COM3 (/dev/tty%2) wird von minicom (pid 7) benutzt"},
        {{1, "/dev/ttyS0", B::NoPermission, "dialout", "anna", false, ""},
         "COM1 (/dev/ttyS0): der Benutzer anna darf es nicht oeffnen (nicht in der Gruppe "
         "dialout); Abhilfe: sudo usermod -aG dialout anna, danach ab- und wieder anmelden"},
        {{1, "/dev/ttyS0", B::NoPermission, "dialout", "anna", true, ""},
         "COM1 (/dev/ttyS0): der Benutzer anna ist erst seit Beginn dieser Sitzung in der Gruppe "
         "dialout; ab- und wieder anmelden"},
        {{1, "/dev/ttyS0", B::NoPermission, "", "anna", false, ""},
         "COM1 (/dev/ttyS0): der Benutzer anna darf es nicht oeffnen, und keine Gruppe gibt "
         "Zugriff; bitte den Administrator fragen"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SerialAccessText(c.note, IdentityTranslator()), c.text);
}

} // namespace
} // namespace klv
