// Little-endian reading and writing of TDS fields.  Every read is checked against what is
// left of the buffer, so a malformed message can never make us read past its end.
#pragma once
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace standin::tds {

// A message that breaks the protocol: the connection that sent it is ended.
struct ProtocolError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads fields from a byte range; throws ProtocolError instead of reading past the end.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : p_(data), end_(data + size), begin_(data) {}

    size_t Left() const { return static_cast<size_t>(end_ - p_); }
    size_t Offset() const { return static_cast<size_t>(p_ - begin_); }
    const uint8_t* Here() const { return p_; }
    bool AtEnd() const { return p_ == end_; }

    // Fails unless n more bytes are there.
    void Need(size_t n) const {
        if (n > Left()) throw ProtocolError("message ends inside a field");
    }
    const uint8_t* Take(size_t n) {
        Need(n);
        const uint8_t* at = p_;
        p_ += n;
        return at;
    }
    void Skip(size_t n) { Take(n); }
    uint8_t U8() { return *Take(1); }
    uint8_t Peek() const { Need(1); return *p_; }
    uint16_t U16() { const uint8_t* b = Take(2); return uint16_t(b[0] | b[1] << 8); }
    uint16_t U16BE() { const uint8_t* b = Take(2); return uint16_t(b[0] << 8 | b[1]); }
    uint32_t U32() {
        const uint8_t* b = Take(4);
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    uint64_t U64() { uint64_t lo = U32(); uint64_t hi = U32(); return lo | hi << 32; }
    // An unsigned integer of n (<= 8) little-endian bytes.
    uint64_t UN(size_t n) {
        const uint8_t* b = Take(n);
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) v |= uint64_t(b[i]) << (8 * i);
        return v;
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
    const uint8_t* begin_;
};

// Appends little-endian fields to a string used as a byte buffer.
class ByteWriter {
public:
    explicit ByteWriter(std::string& out) : out_(out) {}
    void U8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
    void U16(uint16_t v) { char b[2] = {char(v), char(v >> 8)}; out_.append(b, 2); }
    void U16BE(uint16_t v) { char b[2] = {char(v >> 8), char(v)}; out_.append(b, 2); }
    void U32(uint32_t v) { char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; out_.append(b, 4); }
    void U64(uint64_t v) { U32(uint32_t(v)); U32(uint32_t(v >> 32)); }
    void UN(uint64_t v, size_t n) { for (size_t i = 0; i < n; ++i) U8(uint8_t(v >> (8 * i))); }
    void Bytes(const void* p, size_t n) { out_.append(static_cast<const char*>(p), n); }
    void Bytes(const std::string& s) { out_.append(s); }
    size_t Size() const { return out_.size(); }
    // Overwrites a 16-bit field written earlier (a length known only afterwards).
    void PatchU16(size_t at, uint16_t v) { out_[at] = char(v); out_[at + 1] = char(v >> 8); }
    std::string& Buffer() { return out_; }

private:
    std::string& out_;
};

}  // namespace standin::tds
