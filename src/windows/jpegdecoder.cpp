// SPDX-License-Identifier: MIT
#include "windows/jpegdecoder.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

// libjpeg reports errors by calling error_exit, which must not return:
// jump back to the decoder instead of ending the program.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// Far more than any picture of the program; a damaged header claiming more
// is refused before memory is set aside for it.
constexpr unsigned long MaxPixels = 16UL * 1024 * 1024;

void errorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager *>(info->err)->jump, 1);
}

void emitMessage(j_common_ptr info, int level)
{
    // Level -1 is a warning about damaged data (such as a premature end):
    // give up at once rather than decode the rest as grey.
    if (level < 0)
        errorExit(info);
}

void outputMessage(j_common_ptr) {}

// Everything that must survive a longjmp lives outside the function that
// calls setjmp.
struct Decoder {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    QImage image;

    ~Decoder() { jpeg_destroy_decompress(&info); }

    bool run(const QByteArray &data)
    {
        info.err = jpeg_std_error(&errors.base);
        errors.base.error_exit = errorExit;
        errors.base.emit_message = emitMessage;
        errors.base.output_message = outputMessage;
        if (setjmp(errors.jump))
            return false;
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(data.constData()),
                     static_cast<unsigned long>(data.size()));
        if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
            return false;
        if (static_cast<unsigned long>(info.image_width) * info.image_height > MaxPixels)
            return false;
        info.out_color_space = JCS_RGB;
        jpeg_start_decompress(&info);
        image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                       QImage::Format_RGB888);
        if (image.isNull() || info.output_components != 3)
            return false;
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = image.scanLine(static_cast<int>(info.output_scanline));
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        return true;
    }
};

} // namespace

QImage decodeJpeg(const QByteArray &data)
{
    if (data.isEmpty())
        return {};
    Decoder decoder;
    if (!decoder.run(data))
        return {};
    return decoder.image;
}
