#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace frostelle {

// Formats canvas calls one to a line, "LineTo(642, 146)", into a buffer that goes out in large
// writes, since a depth-12 listing is fifty million lines (docs/performance.md). It hashes the
// exact bytes it formats (64-bit FNV-1a) and counts the calls, whether or not it writes them
// anywhere.
class CallPrinter {
public:
    explicit CallPrinter(std::FILE* out) // nullptr: count and hash only
        : out_(out)
    {
    }
    CallPrinter(const CallPrinter&) = delete;
    CallPrinter& operator=(const CallPrinter&) = delete;
    ~CallPrinter() { flush(); }

    void Rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
    {
        ++rectangles_;
        record("Rectangle(", { x1, y1, x2, y2 }, 4);
    }
    void MoveTo(std::int32_t x, std::int32_t y)
    {
        ++moves_;
        record("MoveTo(", { x, y }, 2);
    }
    void LineTo(std::int32_t x, std::int32_t y)
    {
        ++lines_;
        record("LineTo(", { x, y }, 2);
    }

    // False when a write failed (a full disk, a closed pipe): the caller must not report success.
    bool flush()
    {
        drain();
        if (out_ && std::fflush(out_) != 0)
            failed_ = true;
        return !failed_;
    }

    std::uint64_t rectangles() const { return rectangles_; }
    std::uint64_t moves() const { return moves_; }
    std::uint64_t lines() const { return lines_; }
    std::uint64_t fnv1a64() const { return hash_; }

private:
    static constexpr std::size_t lineRoom = 64; // "Rectangle(" and four 11-character integers

    void record(std::string_view name, std::array<std::int32_t, 4> values, int count)
    {
        if (buffer_.size() - used_ < lineRoom)
            drain();
        char* p = buffer_.data() + used_;
        std::memcpy(p, name.data(), name.size());
        p += name.size();
        for (int i = 0; i < count; ++i) {
            if (i > 0) {
                *p++ = ',';
                *p++ = ' ';
            }
            p = std::to_chars(p, p + 11, values[static_cast<std::size_t>(i)]).ptr;
        }
        *p++ = ')';
        *p++ = '\n';
        used_ = static_cast<std::size_t>(p - buffer_.data());
    }

    void drain()
    {
        hash(buffer_.data(), used_);
        if (out_ && used_ > 0 && std::fwrite(buffer_.data(), 1, used_, out_) != used_)
            failed_ = true;
        used_ = 0;
    }

    void hash(const char* bytes, std::size_t size)
    {
        for (std::size_t i = 0; i < size; ++i) {
            hash_ ^= static_cast<unsigned char>(bytes[i]);
            hash_ *= 0x100000001b3ULL;
        }
    }

    std::FILE* out_;
    std::array<char, 1 << 16> buffer_ {};
    std::size_t used_ = 0;
    bool failed_ = false;
    std::uint64_t hash_ = 0xcbf29ce484222325ULL;
    std::uint64_t rectangles_ = 0;
    std::uint64_t moves_ = 0;
    std::uint64_t lines_ = 0;
};

} // namespace frostelle
