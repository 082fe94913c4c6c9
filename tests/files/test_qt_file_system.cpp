// QtFileSystem: the file port on real files, in a fresh temporary folder.
#include "files/qt_file_system.h"

#include "files/config_files.h"
#include "tests/support/scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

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
// Both sizes matter: content smaller than Qt's write buffer reaches the
// disk only at commit, where a short write once went unnoticed and a cut
// file replaced the old one.
TEST_F(QtFileSystemTest, WriteThatFailsPartWayKeepsTheOldFile) {
    const std::string path = In("settings.ini");
    const std::string old = "[Setup]\r\nlangndx=1\r\n";
    for (const std::size_t size : {std::size_t{985}, std::size_t{64 * 1024}}) {
        Put(path, old);
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 512;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const std::string error = m_fs.WriteAtomic(path, std::string(size, 'x'));
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        EXPECT_NE(error, "") << size;
        EXPECT_EQ(Slurp(path), old) << size;
        EXPECT_EQ(QDir(m_tmp.path()).entryList(QDir::Files), QStringList{"settings.ini"});
    }
}

// A configuration saved over an existing one in a folder that cannot be
// written: the old file and its description stay whole, and the report
// names the file and the system's reason.
TEST_F(QtFileSystemTest, ConfigurationSaveIntoAReadOnlyFolderKeepsTheOldFile) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders; the size-limit case covers it";
    const std::string dir = In("ro");
    ASSERT_TRUE(m_fs.MakePath(dir));
    const std::string path = PathJoin(dir, "a.cfg");
    Put(path, "old configuration");
    Put(PathJoin(dir, "a.txt"), "old description");
    QFile::setPermissions(QString::fromStdString(dir),
                          QFileDevice::ReadOwner | QFileDevice::ExeOwner);

    TConfigurator c;
    test::ScriptedDialogs dialogs;
    dialogs.savePath = path;
    TConfigFiles files(c, m_fs, dialogs, [&] { return dir; });
    std::vector<TFileReport> reports;
    files.OnReport = [&](const TFileReport& r) { reports.push_back(r); };
    files.mnCfgSaveAsClick();
    QFile::setPermissions(QString::fromStdString(dir),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    EXPECT_EQ(Slurp(path), "old configuration");
    EXPECT_EQ(Slurp(PathJoin(dir, "a.txt")), "old description");
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_EQ(reports[0].Failures.size(), 1u);
    EXPECT_EQ(reports[0].Failures[0].Path, path);
    EXPECT_NE(reports[0].Failures[0].Reason, "");
}

// The same through a write cut off part-way (binds root too).
TEST_F(QtFileSystemTest, ConfigurationSaveCutOffPartWayKeepsTheOldFile) {
    const std::string path = In("a.cfg");
    Put(path, "old configuration");
    TConfigurator c;
    test::ScriptedDialogs dialogs;
    dialogs.savePath = path;
    TConfigFiles files(c, m_fs, dialogs, [&] { return m_tmp.path().toStdString(); });
    std::vector<TFileReport> reports;
    files.OnReport = [&](const TFileReport& r) { reports.push_back(r); };

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 512; // less than one record
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    files.mnCfgSaveAsClick();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(Slurp(path), "old configuration");
    EXPECT_FALSE(m_fs.Exists(In("a.txt")));
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_EQ(reports[0].Failures.size(), 1u);
    EXPECT_EQ(reports[0].Failures[0].Kind, TStoreOutcomeKind::WriteFailed);
    EXPECT_EQ(reports[0].Failures[0].Path, path);
    EXPECT_NE(reports[0].Failures[0].Reason, "");
    EXPECT_EQ(QDir(m_tmp.path()).entryList(QDir::Files), QStringList{"a.cfg"});
}

} // namespace
} // namespace klv
