// The decoder's memory for long replies, kept between them: simdjson's parser (its scratch) and
// the document a reply is read into. Fresh memory costs more than the reading into it (the
// kernel zeroes every page at its first touch, a few microseconds a 4 kB page, where simdjson
// reads a kilobyte or more in that time), so a long reply's memory is touched once and kept for
// the next one, and it is touched on a thread of the pool's own while the reply is still coming
// in. Seen by json_read.cpp alone, with simdjson.
#pragma once

#include "json_read.h"

#include <simdjson.h>

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>

namespace orvani::json::detail {

// Replies from this size to kPooledUpTo are read with the pool's memory; a shorter one costs
// little fresh memory, and a longer one is rare enough to get memory of its own, dropped after.
constexpr std::size_t kPooledFrom = 1 << 20;
constexpr std::size_t kPooledUpTo = 32 << 20;
// What a request that may bring a long reply prepares for before any has come: a list of some
// 55,000 shops (50,000 are 14.5 MB), about the longest an agent is expected to have. Its memory
// is some 33 MB, touched only once such a list is asked for.
constexpr std::size_t kFirstLongGuess = 16 << 20;

// The parser counts a level only for a list or object with something in it, so it is given one
// level more than the limit: a value innermost at the limit is read, and an empty list or object
// one level below it is caught after the parse.
constexpr std::size_t kParserDepth = kMaxDepth + 1;

// Asks the kernel to back a buffer with 2 MB pages, which are touched (and zeroed) once each
// rather than 512 times: whole large pages inside the buffer and past its first `from` bytes
// only, so that nothing around it changes and a short reply is not charged a whole large page
// for a few kilobytes.
void askLargePages(const void* buffer, std::size_t bytes, std::size_t from = 0);

// What a reply used of each buffer, in bytes: the document's tape and strings and the parser's
// index of tokens.
struct BufferUse {
    std::size_t tape = 0;
    std::size_t strings = 0;
    std::size_t indexes = 0;
};

// The part of each buffer that a reply of `bytes` read into them used. The strings are
// estimated (finding the last one would walk the whole tape).
BufferUse used(const simdjson::dom::document& document, const simdjson::dom::parser& parser, std::size_t bytes);

// What of each buffer a reply read into memory touched as far as `touched` keeps touched: what
// it used and one preparation step more, the rest (touched on a guess of a longer reply) given
// back to the system.
BufferUse trimmed(simdjson::dom::document& document, simdjson::dom::parser& parser, BufferUse touched, BufferUse used);

// The memory a pooled reply is read with; `touched` is how much of each buffer has been
// touched already, from its start.
struct PooledMemory {
    std::unique_ptr<simdjson::dom::parser> parser;
    simdjson::dom::document document;
    BufferUse touched;
};

class DecoderPool {
public:
    static DecoderPool& shared();

    // A reply's body has grown to `bytes` so far (any thread, as often as pieces arrive).
    void expect(std::size_t bytes);
    // A request that may bring a long reply has gone out (see json::expectLongReply), and its
    // reply has come, `bytes` long.
    void expectLong();
    void longReplyCame(std::size_t bytes);

    // The memory for a reply of kPooledFrom to kPooledUpTo bytes: what the pool keeps, once its
    // thread has finished the step it is on, or fresh memory for what it lacks. Ends the
    // preparation for the reply that was on its way.
    PooledMemory take();
    // Back after a reply: the parser once it has read the reply (with what the reply used of
    // it, which tells the pool what the next one of a size will need), the document when the
    // last value read from it goes. A reply that was no JSON gives `bytes` 0 and teaches nothing.
    void giveBack(std::unique_ptr<simdjson::dom::parser> parser, std::size_t indexesTouched, BufferUse used,
                  std::size_t bytes);
    void giveBack(simdjson::dom::document document, BufferUse touched);

    // Whether the pool's thread has nothing to do, and how much of each buffer the memory it
    // keeps has touched (for tests).
    bool idle();
    BufferUse kept();

private:
    DecoderPool() = default;
    [[noreturn]] void work();
    void expectLocked(std::size_t bytes);
    void prepare(std::unique_lock<std::mutex>& lock);
    void drop(std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    std::condition_variable changed_;
    bool started_ = false;
    std::unique_ptr<simdjson::dom::parser> parser_;
    std::optional<simdjson::dom::document> document_;
    BufferUse touched_;  // of the kept parser and document
    // What a pooled reply uses for each MB of its body, as the last one did (the first is
    // expected to be like a list of shops).
    double tapePerByte_ = 0.5, stringsPerByte_ = 1.1, indexesPerByte_ = 0.45;
    std::size_t expected_ = 0;  // the body of the reply on its way, so far
    std::size_t prepared_ = 0;  // what the kept memory is ready for
    bool busy_ = false;         // the pool's thread is touching the kept memory
    bool wanted_ = false;       // a decode waits for the kept memory
    // What the next request that may bring a long reply prepares for: the last such reply's
    // length, 0 after a short one.
    std::size_t nextLong_ = kFirstLongGuess;
    bool guessed_ = false;  // memory is being prepared for such a request whose reply is not in
    bool drop_ = false;     // the pool's thread is to give the kept memory back
};

}  // namespace orvani::json::detail
