// QtFileSystem: the file port on real files, in a fresh temporary folder.
#include "files/qt_file_system.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/resource.h>

namespace klv {
namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void Put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class QtFileSystemTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(m_tmp.isValid()); }
    std::string In(const std::string& name) const {
        return PathJoin(m_tmp.path().toStdString(), name);
    }

    QTemporaryDir m_tmp;
    QtFileSystem m_fs;
};

TEST_F(QtFileSystemTest, ReadsExistsAndSizeOfAFile) {
    const std::string path = In("a.bin");
    EXPECT_FALSE(m_fs.Exists(path));
    EXPECT_FALSE(m_fs.ReadAll(path).has_value());
    EXPECT_FALSE(m_fs.Size(path).has_value());

    const std::string bytes("\x00\xFF\r\n\x01", 5);
    Put(path, bytes);
    EXPECT_TRUE(m_fs.Exists(path));
    EXPECT_EQ(m_fs.Size(path), 5);
    EXPECT_EQ(m_fs.ReadAll(path), bytes);
}

TEST_F(QtFileSystemTest, AFolderHasNoSize) {
    EXPECT_TRUE(m_fs.Exists(m_tmp.path().toStdString()));
    EXPECT_FALSE(m_fs.Size(m_tmp.path().toStdString()).has_value());
}

TEST_F(QtFileSystemTest, MakePathCreatesMissingParents) {
    const std::string dir = In("firmware/sub/deeper");
    EXPECT_TRUE(m_fs.MakePath(dir));
    EXPECT_TRUE(QDir(QString::fromStdString(dir)).exists());
    EXPECT_TRUE(m_fs.MakePath(dir)); // existing is fine
}

TEST_F(QtFileSystemTest, WriteAtomicCreatesAndReplaces) {
    const std::string path = In("sysfile.cfg");
    EXPECT_EQ(m_fs.WriteAtomic(path, std::string(902, '\x01')), "");
    EXPECT_EQ(Slurp(path), std::string(902, '\x01'));
    EXPECT_EQ(m_fs.WriteAtomic(path, "short"), "");
    EXPECT_EQ(Slurp(path), "short");
    EXPECT_EQ(m_fs.WriteAtomic(path, ""), "");
    EXPECT_EQ(m_fs.Size(path), 0);
    // no temporary file is left beside it
    EXPECT_EQ(QDir(m_tmp.path()).entryList(QDir::Files), QStringList{"sysfile.cfg"});
}

// Tests run as root, who may write into a read-only folder; a path whose
// parent is a regular file fails for everybody.
TEST_F(QtFileSystemTest, WriteBelowARegularFileFailsAndLeavesItAlone) {
    const std::string blocker = In("blocker");
    Put(blocker, "old content");
    const std::string path = PathJoin(blocker, "emsg.bin");
    // The system's reason only: the store outcome carries the path.
    const std::string reason = m_fs.WriteAtomic(path, std::string(152, '\0'));
    EXPECT_NE(reason, "");
    EXPECT_EQ(Slurp(blocker), "old content");
    EXPECT_EQ(QDir(m_tmp.path()).entryList(QDir::Files), QStringList{"blocker"});
}

// A device that fails after N bytes: the file size limit (which binds root
// too) stops the temporary file part-way; the old file must stay intact.
TEST_F(QtFileSystemTest, WriteThatFailsPartWayKeepsTheOldFile) {
    const std::string path = In("settings.ini");
    const std::string old = "[Setup]\r\nlangndx=1\r\n";
    Put(path, old);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string error = m_fs.WriteAtomic(path, std::string(64 * 1024, 'x'));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_NE(error, "");
    EXPECT_EQ(Slurp(path), old);
    EXPECT_EQ(QDir(m_tmp.path()).entryList(QDir::Files), QStringList{"settings.ini"});
}

} // namespace
} // namespace klv
