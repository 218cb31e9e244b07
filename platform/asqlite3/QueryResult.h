// The whole result of a source query, held compactly: the largest source table must fit
// in a few times its own size.  Every cell is one 8-byte slot, row after row; text-kind
// values live in a byte arena that grows in blocks and never moves what it holds.
#pragma once
#include <cstring>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>
#include "ASQLite3.h"

// The text-kind bytes of a result.  A value is written as its length (7 bits a byte,
// low bits first) followed by its bytes, never split over two blocks; its reference is
// the block's number in the upper 24 bits and the offset in the lower 40.
class TByteArena {
public:
    uint64_t Add(const void* data, size_t size) {
        unsigned char header[10];
        size_t headerSize = 0;
        for (size_t n = size;; n >>= 7) {
            header[headerSize++] = static_cast<unsigned char>((n & 0x7F) | (n >= 0x80 ? 0x80 : 0));
            if (n < 0x80) break;
        }
        const size_t needed = headerSize + size;
        if (FBlocks.empty() || FCapacity - FUsed < needed) {
            FCapacity = std::max(kBlockSize, needed);
            FBlocks.emplace_back(new char[FCapacity]);
            FUsed = 0;
        }
        char* at = FBlocks.back().get() + FUsed;
        std::memcpy(at, header, headerSize);
        if (size) std::memcpy(at + headerSize, data, size);
        const uint64_t reference = uint64_t(FBlocks.size() - 1) << 40 | FUsed;
        FUsed += needed;
        return reference;
    }

    std::string_view Get(uint64_t reference) const {
        const unsigned char* at =
            reinterpret_cast<const unsigned char*>(FBlocks[reference >> 40].get()) + (reference & 0xFFFFFFFFFFull);
        size_t size = 0;
        for (int shift = 0;; shift += 7) {
            const unsigned char byte = *at++;
            size |= size_t(byte & 0x7F) << shift;
            if (!(byte & 0x80)) break;
        }
        return {reinterpret_cast<const char*>(at), size};
    }

private:
    static constexpr size_t kBlockSize = 1 << 20;
    std::vector<std::unique_ptr<char[]>> FBlocks;
    size_t FCapacity = 0, FUsed = 0;
};

struct TQueryResult {
    struct Column {
        AnsiString name;
        TFieldKind kind;
        int cutLength;
    };
    // The slot of a NULL in every kind: a NaN pattern that no double of the result holds,
    // outside the 32-bit integers, and beyond any arena reference.
    static constexpr uint64_t kNull = 0x7FF8DEAD00000001ull;

    std::vector<Column> columns;
    std::deque<uint64_t> slots;   // rows × columns, row after row
    TByteArena arena;
    int rowCount = 0;

    uint64_t Slot(int row, int column) const { return slots[size_t(row) * columns.size() + column]; }
};

struct TASQLite3Query::Result : TQueryResult {};

// A double kept in a slot, and back.
inline uint64_t DoubleSlot(double value) { uint64_t bits; std::memcpy(&bits, &value, 8); return bits; }
inline double SlotDouble(uint64_t slot) { double value; std::memcpy(&value, &slot, 8); return value; }
