// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include <zlib.h>

// `data` compressed with zlib: windowBits 15 + 16 gzip, 15 zlib, -15 bare
// deflate. Empty when zlib fails.
inline QByteArray compressed(const QByteArray &data, int windowBits)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound gives the largest size these settings can produce, so the single deflate call
    // with Z_FINISH has room for the whole stream and needs no loop.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    // Z_STREAM_END alone means that the trailer was written too; a stream cut short gives an empty
    // array.
    return status == Z_STREAM_END ? out : QByteArray();
}
