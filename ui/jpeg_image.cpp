/*
 * Decodes JPEG bytes into an RGB888 QImage and encodes a QImage into JPEG bytes through libjpeg.
 * Each public function hands the work to a plain-C helper that calls setjmp before touching
 * libjpeg. A fatal libjpeg error jumps back into that helper, and so does a warning while
 * decoding. The helper then destroys the libjpeg object, frees any buffer and returns false, with
 * the formatted message left in the caller's ErrorManager. Callers own the ErrorManager and
 * libjpeg struct on their own frame. They copy the malloc'd result into a Qt-owned object before
 * freeing it.
 */
#include "ui/jpeg_image.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace klv {

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return.
// It jumps back to the setjmp of the decoding function. Only plain C data
// lives in the frames that the jump leaves, so no destructor is skipped;
// the QImage is made after libjpeg is done.
struct ErrorManager {
    // Must stay the first member: libjpeg keeps only a pointer to pub, and OnJpegError casts that
    // pointer back to the whole ErrorManager.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// The message is formatted before the jump, while cinfo is still valid; the setjmp branch destroys
// it right after.
extern "C" void OnJpegError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings (corrupt data, premature end of file) are errors here: the
// library would otherwise fill the missing part with grey and report success.
extern "C" void OnJpegMessage(j_common_ptr cinfo, int msgLevel) {
    // A negative level is a warning; levels zero and above are trace messages and are ignored.
    if (msgLevel < 0)
        OnJpegError(cinfo);
}

// Replaces libjpeg's default output, which prints to stderr; the text is read from ErrorManager
// instead.
extern "C" void SilentOutput(j_common_ptr) {}

struct RawPicture {
    unsigned char* pixels = nullptr; // malloc'd, width * height * 3
    int width = 0;
    int height = 0;
};

// Plain C style on purpose (see ErrorManager). Returns false with the message
// in err->message.
bool DecodeRaw(const unsigned char* data, unsigned long size, ErrorManager* err,
               jpeg_decompress_struct* cinfo, RawPicture* out) {
    cinfo->err = jpeg_std_error(&err->pub);
    err->pub.error_exit = OnJpegError;
    err->pub.emit_message = OnJpegMessage;
    err->pub.output_message = SilentOutput;
    err->message[0] = '\0';
    // Nonzero only after OnJpegError jumps here; out->pixels is still null unless the jump came
    // while reading scanlines, and free of null does nothing.
    if (setjmp(err->jump)) {
        jpeg_destroy_decompress(cinfo);
        std::free(out->pixels);
        out->pixels = nullptr;
        return false;
    }
    jpeg_create_decompress(cinfo);
    // The source reads only the given size bytes, so a truncated file ends in an error instead of
    // a read past the buffer.
    jpeg_mem_src(cinfo, data, size);
    jpeg_read_header(cinfo, TRUE);
    cinfo->out_color_space = JCS_RGB;
    // Checked before jpeg_start_decompress, so an oversized header takes no memory; a 10000x50
    // header is refused because 10000 exceeds kJpegMaxSide.
    if (cinfo->image_width == 0 || cinfo->image_height == 0 ||
        cinfo->image_width > static_cast<JDIMENSION>(kJpegMaxSide) ||
        cinfo->image_height > static_cast<JDIMENSION>(kJpegMaxSide)) {
        std::snprintf(err->message, sizeof err->message, "picture size %ux%u not supported",
                      cinfo->image_width, cinfo->image_height);
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    jpeg_start_decompress(cinfo);
    // The buffer below holds three bytes per pixel, so any other component count is refused before
    // it is allocated.
    if (cinfo->output_components != 3) {
        std::snprintf(err->message, sizeof err->message, "unexpected %d colour components",
                      cinfo->output_components);
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    // For a 640x480 picture the stride is 1920 and the buffer 921600 bytes; size_t keeps
    // 8192*3*8192 from overflowing int.
    const std::size_t stride = static_cast<std::size_t>(cinfo->output_width) * 3;
    out->width = static_cast<int>(cinfo->output_width);
    out->height = static_cast<int>(cinfo->output_height);
    out->pixels = static_cast<unsigned char*>(std::malloc(stride * cinfo->output_height));
    if (!out->pixels) {
        std::snprintf(err->message, sizeof err->message, "out of memory");
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    // One row per call, written at the offset of the row libjpeg is about to deliver.
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = out->pixels + stride * cinfo->output_scanline;
        jpeg_read_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_decompress(cinfo);
    jpeg_destroy_decompress(cinfo);
    return true;
}

struct RawEncoded {
    unsigned char* bytes = nullptr; // malloc'd by libjpeg's memory destination
    unsigned long size = 0;
};

bool EncodeRaw(const unsigned char* pixels, int width, int height, int stride, int quality,
               ErrorManager* err, jpeg_compress_struct* cinfo, RawEncoded* out) {
    cinfo->err = jpeg_std_error(&err->pub);
    err->pub.error_exit = OnJpegError;
    err->pub.output_message = SilentOutput;
    err->message[0] = '\0';
    // jpeg_mem_dest may already have allocated out->bytes when the jump comes, so it is freed
    // here.
    if (setjmp(err->jump)) {
        jpeg_destroy_compress(cinfo);
        std::free(out->bytes);
        out->bytes = nullptr;
        return false;
    }
    jpeg_create_compress(cinfo);
    // libjpeg allocates and grows this buffer itself and stores its address and length in out.
    jpeg_mem_dest(cinfo, &out->bytes, &out->size);
    cinfo->image_width = static_cast<JDIMENSION>(width);
    cinfo->image_height = static_cast<JDIMENSION>(height);
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_RGB;
    // Must follow the colour space setting, since libjpeg picks its defaults from in_color_space.
    jpeg_set_defaults(cinfo);
    // TRUE forces baseline-compatible quantization tables.
    jpeg_set_quality(cinfo, quality, TRUE);
    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
        // libjpeg takes rows as non-const pointers but does not write them.
        JSAMPROW row = const_cast<unsigned char*>(pixels) +
                       static_cast<std::size_t>(stride) * cinfo->next_scanline;
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    jpeg_destroy_compress(cinfo);
    return true;
}

} // namespace

TJpegResult DecodeJpeg(const QByteArray& bytes) {
    TJpegResult result;
    if (bytes.isEmpty()) {
        result.Error = QStringLiteral("not a JPEG picture: no data");
        return result;
    }
    ErrorManager err;
    jpeg_decompress_struct cinfo;
    RawPicture raw;
    if (!DecodeRaw(reinterpret_cast<const unsigned char*>(bytes.constData()),
                   static_cast<unsigned long>(bytes.size()), &err, &cinfo, &raw)) {
        result.Error =
            QStringLiteral("not a valid JPEG picture: %1").arg(QString::fromLocal8Bit(err.message));
        return result;
    }
    // The view only borrows raw.pixels, packed with stride width*3, so it is deep-copied before
    // the buffer is freed.
    const QImage view(raw.pixels, raw.width, raw.height, raw.width * 3, QImage::Format_RGB888);
    result.Image = view.copy(); // owns its pixels from here on
    std::free(raw.pixels);
    return result;
}

TJpegResult LoadJpegFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        TJpegResult result;
        result.Error = QStringLiteral("cannot open %1: %2").arg(path, file.errorString());
        return result;
    }
    TJpegResult result = DecodeJpeg(file.readAll());
    // Both decoding and open errors end up naming the file.
    if (!result.Ok())
        result.Error = path + QStringLiteral(": ") + result.Error;
    return result;
}

QByteArray EncodeJpeg(const QImage& image, int quality, QString* error) {
    // A null image converts to a null image and is refused here, as is a quality of 0 or 101.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull() || quality < 1 || quality > 100) {
        if (error)
            *error = QStringLiteral("nothing to encode");
        return {};
    }
    ErrorManager err;
    jpeg_compress_struct cinfo;
    RawEncoded raw;
    if (!EncodeRaw(rgb.constBits(), rgb.width(), rgb.height(), static_cast<int>(rgb.bytesPerLine()),
                   quality, &err, &cinfo, &raw)) {
        if (error)
            *error = QString::fromLocal8Bit(err.message);
        return {};
    }
    // The bytes are copied into Qt's array so libjpeg's malloc'd buffer can be freed at once.
    QByteArray out(reinterpret_cast<const char*>(raw.bytes), static_cast<qsizetype>(raw.size));
    std::free(raw.bytes);
    return out;
}

} // namespace klv
