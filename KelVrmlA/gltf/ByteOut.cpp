/*
 * Encodes bytes as base64 text, gathered in text_ for the next sink. Up to two bytes wait in
 * pending_ between calls to Write, so the way the input is split does not change the text. Finish
 * must follow the last Write, or the waiting bytes and gathered text stay behind.
 */
#include "gltf/ByteOut.h"

namespace KelVrmlA::gltf {

namespace {
constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

Base64Sink::Base64Sink(TVrmlSink& next) : next_(next), text_(new char[kMaxPiece]) {}

void Base64Sink::Write(const char* data, std::size_t size) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  while (size > 0 && pendingSize_ > 0 && pendingSize_ < 3) {
    pending_[pendingSize_++] = *bytes++;
    --size;
  }
  if (pendingSize_ == 3) {
    Emit(pending_, 3);
    pendingSize_ = 0;
  }
  for (; size >= 3; bytes += 3, size -= 3) Emit(bytes, 3);
  for (; size > 0; --size) pending_[pendingSize_++] = *bytes++;
}

void Base64Sink::Finish() {
  if (pendingSize_ > 0) Emit(pending_, pendingSize_);
  pendingSize_ = 0;
  if (used_ > 0) next_.Write(text_.get(), used_);
  used_ = 0;
}

void Base64Sink::Emit(const unsigned char* group, std::size_t size) {
  if (kMaxPiece - used_ < 4) {
    next_.Write(text_.get(), used_);
    used_ = 0;
  }
  // Missing bytes count as zero: the single byte 0x4D gives digits 19 and 16, then padding,
  // "TQ==".
  const unsigned value = group[0] << 16 | (size > 1 ? group[1] << 8 : 0) | (size > 2 ? group[2] : 0);
  char* out = text_.get() + used_;
  out[0] = kDigits[value >> 18 & 63];
  out[1] = kDigits[value >> 12 & 63];
  out[2] = size > 1 ? kDigits[value >> 6 & 63] : '=';
  out[3] = size > 2 ? kDigits[value & 63] : '=';
  used_ += 4;
}

}  // namespace KelVrmlA::gltf
