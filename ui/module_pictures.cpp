/*
 * Maps a picture file name to its resource path under :/img/ and keeps each decode result, errors
 * included, in a function-local hash keyed by path.
 */
#include "ui/module_pictures.h"

#include <QHash>

namespace klv {

QString ModulePicturePath(const std::string& pictureFile) {
    return QStringLiteral(":/img/") + QString::fromStdString(pictureFile);
}

TJpegResult ModulePicture(const std::string& pictureFile) {
    static QHash<QString, TJpegResult> cache;
    const QString path = ModulePicturePath(pictureFile);
    auto it = cache.find(path);
    if (it == cache.end())
        it = cache.insert(path, LoadJpegFile(path));
    return *it;
}

} // namespace klv
