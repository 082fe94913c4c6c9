#include "files/qt_file_system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#include <string>

namespace klv {
namespace {

QString ToQt(const std::string& path) {
    return QString::fromStdString(path);
}

// The system's reason as WriteAtomic reports it: never empty, so that a
// failure cannot read as success.
std::string Reason(const QFileDevice& file) {
    const QString reason = file.errorString();
    if (!reason.isEmpty())
        return reason.toStdString();
    return "QFileDevice::FileError " + std::to_string(static_cast<int>(file.error()));
}

} // namespace

std::optional<Bytes> QtFileSystem::ReadAll(const std::string& path) {
    QFile file(ToQt(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return Bytes(data.constData(), static_cast<std::size_t>(data.size()));
}

bool QtFileSystem::Exists(const std::string& path) {
    return QFileInfo::exists(ToQt(path));
}

std::optional<std::int64_t> QtFileSystem::Size(const std::string& path) {
    const QFileInfo info(ToQt(path));
    if (!info.exists() || !info.isFile())
        return std::nullopt;
    return static_cast<std::int64_t>(info.size());
}

std::string QtFileSystem::WriteAtomic(const std::string& path, std::string_view bytes) {
    QSaveFile file(ToQt(path));
    // Unbuffered: a buffered write smaller than Qt's buffer is only flushed
    // by commit(), and a short write there (a full disk, a size limit) is
    // not noticed; commit() then renames a cut file over the old one and
    // reports success. Written directly, the short count shows here.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Reason(file);
    const auto size = static_cast<qint64>(bytes.size());
    if (file.write(bytes.data(), size) != size) {
        const std::string reason = Reason(file);
        file.cancelWriting();
        return reason;
    }
    // commit() flushes, syncs and renames; on any failure it removes the
    // temporary file and the target stays untouched.
    if (!file.commit())
        return Reason(file);
    return {};
}

bool QtFileSystem::MakePath(const std::string& dir) {
    return QDir().mkpath(ToQt(dir));
}

} // namespace klv
