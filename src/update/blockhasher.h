// SPDX-License-Identifier: MIT
#pragma once

#include "update/minisign.h"

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace update {

// Hashes blocks (BLAKE2b-512) on a thread of its own, in the order they
// are given, while the caller goes on with the next ones. At most
// `maxWaiting` bytes wait at a time: add() waits for room, so the memory
// stays bounded whatever the hashing's speed.
class BlockHasher
{
public:
    explicit BlockHasher(qsizetype maxWaiting);
    // Drops what still waits.
    ~BlockHasher();
    BlockHasher(const BlockHasher &) = delete;
    BlockHasher &operator=(const BlockHasher &) = delete;

    // The block is shared, not copied: it must not change afterwards.
    void add(const QByteArray &block);
    // The hash of every block given, once all are hashed.
    std::optional<FileHash> result();

private:
    void run();

    const qsizetype m_maxWaiting;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_blocks;
    qsizetype m_waiting = 0; // bytes in m_blocks and in the block being hashed
    bool m_ending = false; // no more blocks come
    bool m_dropping = false;
    Blake2b512 m_hash;
    std::thread m_thread;
};

} // namespace update
