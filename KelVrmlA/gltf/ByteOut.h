#pragma once
// The bytes of the binary buffer on their way to a sink: gathered in pieces
// of TVrmlSink::kMaxPiece, little-endian whatever the machine, reals as
// float32. A .gltf file sends them through Base64Sink into its JSON text.

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

#include "KelVrmlA/VrmlSink.h"

namespace KelVrmlA::gltf {

class ByteOut {
 public:
  explicit ByteOut(TVrmlSink& sink) : sink_(sink), buffer_(new char[TVrmlSink::kMaxPiece]) {}
  ByteOut(const ByteOut&) = delete;
  ByteOut& operator=(const ByteOut&) = delete;

  void Bytes(const void* data, std::size_t size) {
    const char* from = static_cast<const char*>(data);
    while (size > 0) {
      if (used_ == TVrmlSink::kMaxPiece) Flush();
      const std::size_t room = TVrmlSink::kMaxPiece - used_;
      const std::size_t now = size < room ? size : room;
      std::memcpy(buffer_.get() + used_, from, now);
      used_ += now;
      from += now;
      size -= now;
    }
  }
  void U32(std::uint32_t value) { Word(value); }
  void U16(std::uint16_t value) {
    if constexpr (std::endian::native == std::endian::big) value = static_cast<std::uint16_t>(value << 8 | value >> 8);
    Small(&value, 2);
  }
  void Float(double value) { Word(FloatBits(value)); }
  // Three 4-byte words with one look at the room left: a vertex or a
  // triangle at a time.
  void Words3(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    if (TVrmlSink::kMaxPiece - used_ < 12) [[unlikely]] {
      Word(a);
      Word(b);
      Word(c);
      return;
    }
    char* at = buffer_.get() + used_;
    Store(at, a);
    Store(at + 4, b);
    Store(at + 8, c);
    used_ += 12;
  }
  static std::uint32_t FloatBits(double value) { return std::bit_cast<std::uint32_t>(static_cast<float>(value)); }
  void Zeros(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) Small("", 1);
  }
  // Hands what is gathered to the sink.
  void Flush() {
    if (used_ > 0) sink_.Write(buffer_.get(), used_);
    used_ = 0;
  }

 private:
  static std::uint32_t LittleEndian(std::uint32_t value) {
    if constexpr (std::endian::native == std::endian::big)
      value = (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
    return value;
  }
  static void Store(char* at, std::uint32_t value) {
    value = LittleEndian(value);
    std::memcpy(at, &value, 4);
  }
  void Word(std::uint32_t value) {
    value = LittleEndian(value);
    Small(&value, 4);
  }
  void Small(const void* data, std::size_t size) {
    if (TVrmlSink::kMaxPiece - used_ < size) [[unlikely]]
      return Bytes(data, size);
    std::memcpy(buffer_.get() + used_, data, size);
    used_ += size;
  }

  TVrmlSink& sink_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

// Vertex attributes: each real is written as a float32.
class FloatOut {
 public:
  explicit FloatOut(ByteOut& out) : out_(out) {}
  void Add(double value) { out_.Float(value); }
  void Add2(double a, double b) {
    out_.Float(a);
    out_.Float(b);
  }
  void Add3(double a, double b, double c) {
    out_.Words3(ByteOut::FloatBits(a), ByteOut::FloatBits(b), ByteOut::FloatBits(c));
  }

 private:
  ByteOut& out_;
};

// Indices as 16 or 32 bits, as the accessor says.
class IndexOut {
 public:
  IndexOut(ByteOut& out, bool wide) : out_(out), wide_(wide) {}
  void Add(std::uint32_t index) {
    if (wide_) out_.U32(index);
    else out_.U16(static_cast<std::uint16_t>(index));
  }
  void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    if (wide_) {
      out_.Words3(a, b, c);
    } else {
      Add(a);
      Add(b);
      Add(c);
    }
  }

 private:
  ByteOut& out_;
  bool wide_;
};

// Encodes what it is handed as base64 for the next sink, in pieces of at
// most kMaxPiece; Finish writes the last group and its padding.
class Base64Sink final : public TVrmlSink {
 public:
  explicit Base64Sink(TVrmlSink& next);
  void Write(const char* data, std::size_t size) override;
  void Finish();

 private:
  void Emit(const unsigned char* group, std::size_t size);

  TVrmlSink& next_;
  std::unique_ptr<char[]> text_;
  std::size_t used_ = 0;
  unsigned char pending_[3] = {};
  std::size_t pendingSize_ = 0;
};

}  // namespace KelVrmlA::gltf
