// SPDX-License-Identifier: MIT
#include "update/contentdecoder.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace update {

namespace {

constexpr qsizetype PieceSize = 256 * 1024;
constexpr int GzipWindow = 16 + MAX_WBITS;
constexpr int ZlibWindow = MAX_WBITS;
constexpr int RawWindow = -MAX_WBITS;

// A zlib stream begins with two bytes whose value is a multiple of 31 and
// names the deflate method.
bool isZlibHeader(unsigned char first, unsigned char second)
{
    return (first & 0x0f) == Z_DEFLATED && (first >> 4) <= 7 && ((first << 8) | second) % 31 == 0;
}

} // namespace

std::optional<ContentDecoder::Coding> ContentDecoder::codingOf(const QByteArray &header)
{
    const QByteArray coding = header.trimmed().toLower();
    if (coding.isEmpty() || coding == "identity")
        return Coding::Identity;
    if (coding == "gzip" || coding == "x-gzip")
        return Coding::Gzip;
    if (coding == "deflate")
        return Coding::Deflate;
    return std::nullopt;
}

ContentDecoder::ContentDecoder(Coding coding) : m_coding(coding), m_stream(std::make_unique<z_stream_s>()) {}

ContentDecoder::~ContentDecoder()
{
    if (m_started)
        inflateEnd(m_stream.get());
}

bool ContentDecoder::finished() const
{
    return m_coding == Coding::Identity || (m_ended && !m_failed);
}

bool ContentDecoder::feed(const QByteArray &data, const Sink &sink)
{
    if (m_failed)
        return false;
    if (m_coding == Coding::Identity)
        return data.isEmpty() || sink(data);
    if (!m_started) {
        // A deflate body's first two bytes tell zlib's format from bare data.
        QByteArray head = m_head + data;
        if (m_coding == Coding::Deflate && head.size() < 2) {
            m_head = head;
            return true;
        }
        m_head.clear();
        const int window = m_coding == Coding::Gzip ? GzipWindow
                           : isZlibHeader(static_cast<unsigned char>(head[0]), static_cast<unsigned char>(head[1]))
                               ? ZlibWindow
                               : RawWindow;
        if (inflateInit2(m_stream.get(), window) != Z_OK) {
            m_failed = true;
            return false;
        }
        m_started = true;
        m_failed = !inflateSome(reinterpret_cast<const unsigned char *>(head.constData()), head.size(), sink);
        return !m_failed;
    }
    m_failed = !inflateSome(reinterpret_cast<const unsigned char *>(data.constData()), data.size(), sink);
    return !m_failed;
}

bool ContentDecoder::inflateSome(const unsigned char *data, qsizetype size, const Sink &sink)
{
    z_stream_s &stream = *m_stream;
    while (size > 0) {
        if (m_ended) {
            // Only gzip may have another member after one ends.
            if (m_coding != Coding::Gzip || inflateReset(&stream) != Z_OK)
                return false;
            m_ended = false;
        }
        const auto take = static_cast<uInt>(std::min<qsizetype>(size, std::numeric_limits<uInt>::max()));
        stream.next_in = const_cast<unsigned char *>(data);
        stream.avail_in = take;
        // Until this input is used up and its output given, or its member ends.
        for (;;) {
            // The last piece's buffer again, unless the sink kept it.
            QByteArray &piece = m_piece;
            if (!piece.isDetached() || piece.capacity() < PieceSize)
                piece = QByteArray(PieceSize, Qt::Uninitialized);
            else
                piece.resize(PieceSize);
            stream.next_out = reinterpret_cast<unsigned char *>(piece.data());
            stream.avail_out = static_cast<uInt>(PieceSize);
            const int status = inflate(&stream, Z_NO_FLUSH);
            const qsizetype produced = PieceSize - stream.avail_out;
            if (status == Z_BUF_ERROR && produced == 0 && stream.avail_in == 0)
                break; // all given out: more input is needed
            if (status != Z_OK && status != Z_STREAM_END)
                return false;
            m_ended = status == Z_STREAM_END;
            if (produced > 0) {
                piece.truncate(produced);
                if (!sink(piece))
                    return false;
            }
            if (m_ended || (stream.avail_in == 0 && stream.avail_out > 0))
                break;
        }
        const qsizetype used = take - stream.avail_in;
        data += used;
        size -= used;
    }
    return true;
}

} // namespace update
