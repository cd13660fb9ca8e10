// SPDX-License-Identifier: MIT
#include "update/blockhasher.h"

namespace update {

BlockHasher::BlockHasher(qsizetype maxWaiting) : m_maxWaiting(maxWaiting), m_thread([this] { run(); }) {}

BlockHasher::~BlockHasher()
{
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
        m_dropping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void BlockHasher::add(const QByteArray &block)
{
    if (block.isEmpty())
        return;
    std::unique_lock lock(m_mutex);
    // A block larger than the bound waits for an empty queue.
    m_changed.wait(lock, [&] { return m_waiting == 0 || m_waiting + block.size() <= m_maxWaiting; });
    m_blocks.push_back(block);
    m_waiting += block.size();
    lock.unlock();
    m_changed.notify_all();
}

std::optional<FileHash> BlockHasher::result()
{
    std::unique_lock lock(m_mutex);
    m_ending = true;
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_waiting == 0; });
    return m_hash.result();
}

void BlockHasher::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return !m_blocks.empty() || m_ending; });
        if (m_dropping || (m_blocks.empty() && m_ending))
            return;
        const QByteArray block = std::move(m_blocks.front());
        m_blocks.pop_front();
        lock.unlock();
        m_hash.add(block.constData(), block.size());
        lock.lock();
        m_waiting -= block.size();
        m_changed.notify_all();
    }
}

} // namespace update
