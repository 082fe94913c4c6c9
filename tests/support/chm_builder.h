// A small help file compiled in the test with chmcmd: topics with context
// numbers, a contents file and a picture.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

#include <utility>
#include <vector>

namespace klv::test {

struct TTestTopic {
    int Context;
    QString File;  // "start.html"
    QString Title; // also the page's heading
    QString Body;
};

// Writes the project into dir and compiles it into dir/name; the path of the
// help file, or empty when chmcmd made none.
inline QString BuildChm(const QDir& dir, const QString& name,
                        const std::vector<TTestTopic>& topics) {
    auto write = [&dir](const QString& file, const QByteArray& bytes) {
        QFile f(dir.filePath(file));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    };
    QByteArray hhp = "[OPTIONS]\nCompatibility=1.1 or later\nCompiled file=" + name.toUtf8() +
                     "\nContents file=test.hhc\nDefault topic=" + topics.front().File.toUtf8() +
                     "\nTitle=Test help\n\n[FILES]\n";
    QByteArray hhc = "<html><body><ul>\n";
    QByteArray alias = "\n[ALIAS]\n";
    QByteArray map = "\n[MAP]\n";
    for (const TTestTopic& t : topics) {
        write(t.File, "<html><head><title>" + t.Title.toUtf8() + "</title></head><body><h1>" +
                          t.Title.toUtf8() + "</h1>" + t.Body.toUtf8() + "</body></html>");
        hhp += t.File.toUtf8() + "\n";
        hhc += "<li><object type=\"text/sitemap\"><param name=\"Name\" value=\"" +
               t.Title.toUtf8() + "\"><param name=\"Local\" value=\"" + t.File.toUtf8() +
               "\"></object>\n";
        if (t.Context != 0) {
            const QByteArray id = "IDH_" + QByteArray::number(t.Context);
            alias += id + "=" + t.File.toUtf8() + "\n";
            map += "#define " + id + " " + QByteArray::number(t.Context) + "\n";
        }
    }
    hhc += "</ul></body></html>\n";
    write(QStringLiteral("test.hhc"), hhc);
    write(QStringLiteral("test.hhp"), hhp + alias + map);
    QProcess chmcmd;
    chmcmd.setWorkingDirectory(dir.path());
    chmcmd.start(QStringLiteral(KLV_CHMCMD_PATH), {QStringLiteral("test.hhp")});
    chmcmd.waitForFinished(60000);
    return QFile::exists(dir.filePath(name)) ? dir.filePath(name) : QString();
}

} // namespace klv::test
