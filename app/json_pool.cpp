#include "json_pool.h"

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdint>
#include <thread>

namespace orvani::json::detail {

namespace {

constexpr std::size_t kPage = 4096;
// The pool's thread touches this much at a time, and a reply that is all in waits for one such
// step at most: a large page, zeroed in well under a millisecond.
constexpr std::size_t kStep = 2 << 20;
// The pool's thread is woken when the body has grown by this much since it last prepared.
constexpr std::size_t kWakeEvery = 1 << 20;
// Where large pages start in each buffer: a short reply stays on small pages.
constexpr std::size_t kLargePagesFrom = 4 << 20;

// The buffers' sizes for a reply of kPooledUpTo, as simdjson allocates them.
constexpr std::size_t kTapeBytes = 8 * (kPooledUpTo + 3);
constexpr std::size_t kStringBytes = 5 * kPooledUpTo / 3;
constexpr std::size_t kIndexBytes = 4 * kPooledUpTo;

std::unique_ptr<simdjson::dom::parser> newParser() {
    auto parser = std::make_unique<simdjson::dom::parser>();
    if (parser->allocate(kPooledUpTo, kParserDepth) != simdjson::SUCCESS) return {};
    askLargePages(parser->implementation->structural_indexes.get(), kIndexBytes, kLargePagesFrom);
    return parser;
}

std::optional<simdjson::dom::document> newDocument() {
    simdjson::dom::document document;
    if (document.allocate(kPooledUpTo) != simdjson::SUCCESS) return std::nullopt;
    askLargePages(document.tape.get(), kTapeBytes, kLargePagesFrom);
    askLargePages(document.string_buf.get(), kStringBytes, kLargePagesFrom);
    return document;
}

// Writes a byte into each page of [from, to) of the buffer, which the kernel then backs with
// memory of its own.
void touch(void* buffer, std::size_t from, std::size_t to) {
    auto* bytes = static_cast<volatile unsigned char*>(buffer);
    for (std::size_t at = from / kPage * kPage; at < to; at += kPage) bytes[at] = 0;
}

// Gives back the pages of [from, to) of the buffer that lie wholly inside that stretch, past a
// step beyond `from`; what stays touched.
std::size_t trim([[maybe_unused]] void* buffer, std::size_t from, std::size_t to) {
    const std::size_t keep = from + kStep;
    if (to <= keep) return std::max(from, to);
#if defined(MADV_DONTNEED)
    const auto start = reinterpret_cast<std::uintptr_t>(buffer);
    const std::uintptr_t begin = (start + keep + kPage - 1) & ~std::uintptr_t{kPage - 1};
    const std::uintptr_t end = (start + to) & ~std::uintptr_t{kPage - 1};
    if (end > begin && madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED) == 0) return begin - start;
#endif
    return to;
}

std::size_t scaled(double perByte, std::size_t bytes, std::size_t most) {
    return std::min(most, static_cast<std::size_t>(perByte * static_cast<double>(bytes)) + kPage);
}

}  // namespace

void askLargePages([[maybe_unused]] const void* buffer, [[maybe_unused]] std::size_t bytes,
                   [[maybe_unused]] std::size_t from) {
#if defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kLargePage = 2 << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(buffer);
    const auto begin = (start + from + kLargePage - 1) & ~(kLargePage - 1);
    const auto end = (start + bytes) & ~(kLargePage - 1);
    if (bytes > from && end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

BufferUse used(const simdjson::dom::document& document, const simdjson::dom::parser& parser, std::size_t bytes) {
    // The root's first word holds the index of its last.
    const std::size_t tapeWords = (document.tape[0] & simdjson::internal::JSON_VALUE_MASK) + 1;
    return {.tape = 8 * tapeWords,
            .strings = bytes,
            .indexes = 4 * static_cast<std::size_t>(parser.implementation->n_structural_indexes)};
}

BufferUse trimmed(simdjson::dom::document& document, simdjson::dom::parser& parser, BufferUse touched, BufferUse used) {
    return {.tape = trim(document.tape.get(), used.tape, touched.tape),
            .strings = trim(document.string_buf.get(), used.strings, touched.strings),
            .indexes = trim(parser.implementation->structural_indexes.get(), used.indexes, touched.indexes)};
}

DecoderPool& DecoderPool::shared() {
    // Never destroyed: documents come back to it until the very end, from any thread.
    static DecoderPool* const pool = new DecoderPool;
    return *pool;
}

void DecoderPool::expect(std::size_t bytes) {
    if (bytes < kPooledFrom || bytes > kPooledUpTo) return;
    std::lock_guard lock(mutex_);
    expectLocked(bytes);
}

void DecoderPool::expectLocked(std::size_t bytes) {
    if (bytes <= expected_) return;
    expected_ = bytes;
    drop_ = false;
    if (expected_ < prepared_ + kWakeEvery) return;
    if (!started_) {
        started_ = true;
        std::thread([this] { work(); }).detach();
    }
    changed_.notify_all();
}

void DecoderPool::expectLong() {
    std::lock_guard lock(mutex_);
    if (nextLong_ < kPooledFrom) return;
    guessed_ = true;
    expectLocked(nextLong_);
}

void DecoderPool::longReplyCame(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    const bool pooled = bytes >= kPooledFrom && bytes <= kPooledUpTo;
    if (bytes > 0) nextLong_ = pooled ? bytes : 0;
    if (pooled || !std::exchange(guessed_, false)) return;
    // Prepared for a reply that turned out short, or never came: the memory goes (a long body
    // still coming in on another transfer keeps it, since its next piece calls the drop off).
    if (!wanted_ && (parser_ || document_ || busy_)) {
        drop_ = true;
        expected_ = prepared_ = 0;
        changed_.notify_all();
    }
}

void DecoderPool::work() {
#if defined(__linux__)
    // Below the event thread: on a phone's one busy core a frame comes first.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
#endif
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return drop_ || (expected_ >= prepared_ + kWakeEvery && !wanted_); });
        if (drop_)
            drop(lock);
        else
            prepare(lock);
    }
}

void DecoderPool::drop(std::unique_lock<std::mutex>& lock) {
    drop_ = false;
    auto parser = std::move(parser_);
    auto document = std::exchange(document_, std::nullopt);
    touched_ = {};
    lock.unlock();
    parser.reset();
    document.reset();
    lock.lock();
    changed_.notify_all();
}

void DecoderPool::prepare(std::unique_lock<std::mutex>& lock) {
    busy_ = true;
    if (!parser_) {
        lock.unlock();
        auto parser = newParser();
        lock.lock();
        if (!parser_) {
            parser_ = std::move(parser);
            touched_.indexes = 0;
        }
    }
    if (!document_) {
        lock.unlock();
        auto document = newDocument();
        lock.lock();
        if (!document_) {
            document_ = std::move(document);
            touched_.tape = touched_.strings = 0;
        }
    }
    // What the body so far will use; the body only grows.
    const std::size_t bytes = expected_;
    const BufferUse goal{.tape = scaled(tapePerByte_, bytes, kTapeBytes),
                         .strings = scaled(stringsPerByte_, bytes, kStringBytes),
                         .indexes = scaled(indexesPerByte_, bytes, kIndexBytes)};
    while (!wanted_ && !drop_ && parser_ && document_) {
        void* buffer = nullptr;
        std::size_t* done = nullptr;
        std::size_t end = 0;
        if (touched_.tape < goal.tape) {
            buffer = document_->tape.get(), done = &touched_.tape, end = goal.tape;
        } else if (touched_.strings < goal.strings) {
            buffer = document_->string_buf.get(), done = &touched_.strings, end = goal.strings;
        } else if (touched_.indexes < goal.indexes) {
            buffer = parser_->implementation->structural_indexes.get(), done = &touched_.indexes, end = goal.indexes;
        } else {
            break;
        }
        const std::size_t from = *done;
        const std::size_t to = std::min(end, from + kStep);
        // The memory stays the pool's while busy_ is set: a decode waits for it.
        lock.unlock();
        touch(buffer, from, to);
        lock.lock();
        *done = to;
    }
    if (!wanted_ && !drop_) prepared_ = bytes;
    busy_ = false;
    changed_.notify_all();
}

PooledMemory DecoderPool::take() {
    PooledMemory memory;
    {
        std::unique_lock lock(mutex_);
        wanted_ = true;
        changed_.wait(lock, [&] { return !busy_; });
        wanted_ = false;
        guessed_ = false;
        expected_ = prepared_ = 0;
        memory.parser = std::move(parser_);
        if (document_) memory.document = *std::exchange(document_, std::nullopt);
        memory.touched = std::exchange(touched_, {});
        if (!memory.parser) memory.touched.indexes = 0;
        if (memory.document.capacity() < kPooledUpTo) memory.touched.tape = memory.touched.strings = 0;
    }
    if (!memory.parser) memory.parser = newParser();
    if (memory.document.capacity() < kPooledUpTo) memory.document = newDocument().value_or(simdjson::dom::document());
    return memory;
}

void DecoderPool::giveBack(std::unique_ptr<simdjson::dom::parser> parser, std::size_t indexesTouched, BufferUse used,
                           std::size_t bytes) {
    std::unique_lock lock(mutex_);
    if (bytes > 0) {
        tapePerByte_ = static_cast<double>(used.tape) / static_cast<double>(bytes);
        indexesPerByte_ = static_cast<double>(used.indexes) / static_cast<double>(bytes);
    }
    // Another reply's parser came back first, or the pool's thread has made one meanwhile:
    // this one goes, on this thread.
    if (parser_ || busy_) return;
    parser_ = std::move(parser);
    touched_.indexes = indexesTouched;
}

void DecoderPool::giveBack(simdjson::dom::document document, BufferUse touched) {
    std::unique_lock lock(mutex_);
    if (document_ || busy_ || document.capacity() < kPooledUpTo) return;
    document_ = std::move(document);
    touched_.tape = touched.tape;
    touched_.strings = touched.strings;
    // The kept memory's readiness is what the two least ready buffers allow; the pool's thread
    // works it out again at the next long reply.
    prepared_ = 0;
}

BufferUse DecoderPool::kept() {
    std::lock_guard lock(mutex_);
    return {.tape = document_ ? touched_.tape : 0,
            .strings = document_ ? touched_.strings : 0,
            .indexes = parser_ ? touched_.indexes : 0};
}

bool DecoderPool::idle() {
    std::lock_guard lock(mutex_);
    return !busy_ && !drop_ && expected_ < prepared_ + kWakeEvery;
}

}  // namespace orvani::json::detail
