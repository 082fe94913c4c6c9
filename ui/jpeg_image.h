// JPEG pictures through libjpeg: decoding of the module pictures into QImage,
// and encoding (used by the picture generator and by tests).
//
// Decoding is strict: a corrupt or truncated file is an error with libjpeg's
// message, not a half-grey picture. The decoder reads only the given bytes.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace klv {

struct TJpegResult {
    QImage Image;  // RGB888; null on failure
    QString Error; // empty on success
    bool Ok() const { return Error.isEmpty(); }
};

// Larger pictures are refused before any memory is taken for them.
inline constexpr int kJpegMaxSide = 8192;

TJpegResult DecodeJpeg(const QByteArray& bytes);
// Reads the file and decodes it; a missing file is an error too.
TJpegResult LoadJpegFile(const QString& path);

// Baseline JPEG of the image (converted to RGB888), quality 1..100. Empty on
// failure, with the reason in *error.
QByteArray EncodeJpeg(const QImage& image, int quality, QString* error = nullptr);

} // namespace klv
