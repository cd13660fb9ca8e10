// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

#include <functional>
#include <memory>
#include <optional>

struct z_stream_s;

namespace update {

// Undoes a response's Content-Encoding as its body arrives: identity,
// gzip (also "x-gzip", several members one after another) or deflate
// (zlib's format, or bare deflate data as some servers send it). The
// decoded bytes go to a sink in pieces of at most 256 KiB, so that a
// highly compressed body never sits in memory whole.
class ContentDecoder
{
public:
    enum class Coding { Identity, Gzip, Deflate };
    using Sink = std::function<bool(const QByteArray &)>;

    // The coding a Content-Encoding header names; none for any other
    // coding or for more than one.
    static std::optional<Coding> codingOf(const QByteArray &header);

    explicit ContentDecoder(Coding coding);
    ~ContentDecoder();
    ContentDecoder(const ContentDecoder &) = delete;
    ContentDecoder &operator=(const ContentDecoder &) = delete;

    // Decodes the next bytes of the body; false when they are not of the
    // coding, follow its end, or the sink refused a piece.
    bool feed(const QByteArray &data, const Sink &sink);
    // Whether the coded data has come to its end (at once for identity).
    bool finished() const;

private:
    bool inflateSome(const unsigned char *data, qsizetype size, const Sink &sink);

    Coding m_coding;
    std::unique_ptr<z_stream_s> m_stream;
    bool m_started = false; // the zlib stream is set up
    bool m_ended = false; // a member or the stream came to its end
    bool m_failed = false;
    QByteArray m_head; // the first bytes, until a deflate body's format shows
    QByteArray m_piece; // where the decoded bytes go
};

} // namespace update
