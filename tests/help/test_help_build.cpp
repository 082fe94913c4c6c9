// The help files as the build makes them: the same sources give the same
// bytes from any folder, and the context map names topics inside the file,
// so that any viewer finds the page of a context number. The data sheets
// beside them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "help/chm_file.h"
#include "help/chm_index.h"
#include "protocol/wiring_view.h"

using namespace klv;

namespace {

// What the build does in its work folder: copy the sources, chmcmd, chmpin.
QByteArray CompileIn(const QString& folder, const QString& lang) {
    const QDir source(QStringLiteral(KLV_HELP_SOURCE_DIR "/") + lang);
    QDir().mkpath(folder);
    for (const QString& f : source.entryList(QDir::Files))
        QFile::copy(source.filePath(f), QDir(folder).filePath(f));
    const QString name = QStringLiteral("klvset_%1").arg(lang);
    QProcess chmcmd;
    chmcmd.setWorkingDirectory(folder);
    chmcmd.start(QStringLiteral(KLV_CHMCMD_PATH), {name + QStringLiteral(".hhp")});
    chmcmd.waitForFinished(60000);
    const QString pinned = folder + QStringLiteral("/pinned.chm");
    QProcess pin;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SOURCE_DATE_EPOCH"), QStringLiteral("1700000000"));
    pin.setProcessEnvironment(env);
    pin.start(QStringLiteral(KLV_CHMPIN_PATH),
              {folder + QStringLiteral("/") + name + QStringLiteral(".chm"), pinned, folder});
    pin.waitForFinished(60000);
    EXPECT_EQ(pin.exitCode(), 0) << pin.readAllStandardError().toStdString();
    QFile f(pinned);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The context map as stored: every topic a path inside the file that names
// one of its objects.
void ExpectRelativeContextMap(const std::string& path) {
    SCOPED_TRACE(path);
    const auto chm = TChmFile::Open(path);
    ASSERT_NE(chm, nullptr);
    const auto ivb = chm->Read("/#IVB");
    const auto strings = chm->Read("/#STRINGS");
    ASSERT_TRUE(ivb && strings);
    const auto map = ParseContextMap(*ivb, *strings);
    EXPECT_EQ(map.size(), 14u);
    for (const auto& [context, topic] : map) {
        EXPECT_EQ(topic.find('/'), std::string::npos) << context << " " << topic;
        EXPECT_TRUE(chm->Contains("/" + topic)) << context << " " << topic;
    }
    EXPECT_EQ(map.at(1200), "start.html");
    EXPECT_EQ(map.at(4300), "tab_netlog.html");
}

} // namespace

TEST(HelpBuild, SameSourcesGiveTheSameBytesFromAnyFolderWithTopicsInsideTheFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* lang : {"de", "en"}) {
        SCOPED_TRACE(lang);
        const QString l = QString::fromLatin1(lang);
        const QByteArray first = CompileIn(dir.filePath(QStringLiteral("a/") + l), l);
        const QByteArray second =
            CompileIn(dir.filePath(QStringLiteral("a/much/longer/folder/name/") + l), l);
        ASSERT_FALSE(first.isEmpty());
        EXPECT_TRUE(first == second);
        ExpectRelativeContextMap(
            dir.filePath(QStringLiteral("a/") + l + "/pinned.chm").toStdString());
    }
    // The files the build put beside klvset.
    for (const char* file : {"/klvset_de.chm", "/klvset_en.chm"})
        ExpectRelativeContextMap(KLV_BUILT_HELP_DIR + std::string(file));
}

// Two runs of mkdatasheets give the same bytes, stamped with the sources'
// time: the fonts in the same order, the creation date from
// SOURCE_DATE_EPOCH. Without that the fonts changed places from run to run
// and every sheet carried the time it was written.
TEST(HelpBuild, DataSheetsAreTheSameFromRunToRun) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto run = [&](const QString& folder) {
        QProcess mk;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SOURCE_DATE_EPOCH"), QStringLiteral("1700000000"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("QT_HASH_SEED"));
        mk.setProcessEnvironment(env);
        mk.start(QStringLiteral(KLV_MKDATASHEETS_PATH), {dir.filePath(folder)});
        ASSERT_TRUE(mk.waitForFinished(120000));
        EXPECT_EQ(mk.exitCode(), 0) << mk.readAllStandardError().toStdString();
    };
    run(QStringLiteral("first"));
    run(QStringLiteral("second/folder"));
    const QDir first(dir.filePath(QStringLiteral("first")));
    const QStringList sheets = first.entryList({QStringLiteral("*.pdf")}, QDir::Files);
    ASSERT_GE(sheets.size(), 2);
    for (const QString& sheet : sheets) {
        SCOPED_TRACE(sheet.toStdString());
        QFile a(first.filePath(sheet));
        QFile b(dir.filePath(QStringLiteral("second/folder/") + sheet));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        const QByteArray bytes = a.readAll();
        EXPECT_TRUE(bytes == b.readAll());
        // 1700000000 s after 1970 is 2023-11-14 22:13:20 UTC.
        EXPECT_TRUE(bytes.contains("/CreationDate (D:20231114221320Z)"));
    }
}

// The data sheets number the terminals as the wiring tab draws them.
TEST(HelpBuild, DataSheetsCountTheModulesTerminals) {
    const struct {
        const char* file;
        const char* count; // %1: the number of terminals
        const char* inputs;
    } sheets[] = {
        {"/doc/ks20r_td.pdf", "%1 Schraubklemmen", "Klemmen 21 … %1: Eingänge"},
        {"/doc/ks20r_td_en.pdf", "%1 screw terminals", "Terminals 21 … %1: inputs"},
    };
    for (const auto& sheet : sheets) {
        SCOPED_TRACE(sheet.file);
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"),
                        {QString::fromStdString(KLV_BUILT_HELP_DIR + std::string(sheet.file)),
                         QStringLiteral("-")});
        ASSERT_TRUE(pdftotext.waitForFinished(60000));
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        EXPECT_TRUE(text.contains(QString::fromUtf8(sheet.count).arg(kTerminalCount)))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(sheet.inputs).arg(kTerminalCount)))
            << text.toStdString();
    }
}
