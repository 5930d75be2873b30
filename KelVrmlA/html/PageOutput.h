#pragma once
// The page's own output: a buffer that hands its text to the sink in pieces
// of at most TVrmlSink::kMaxPiece bytes, and the three ways the page holds
// what is not its own text: escaped as HTML text or as an attribute's
// value, and bytes as base64.

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include "KelVrmlA/VrmlSink.h"

namespace KelVrmlA {

class PageOutput {
 public:
  explicit PageOutput(TVrmlSink& sink);

  // The page's own markup, written as it is.
  void Put(std::string_view text);
  // Text inside an element: '&', '<' and CR escaped, so that nothing in it
  // starts markup and the text reads back byte for byte.
  void PutText(std::string_view text);
  // The value of an attribute in double quotes: quotes and '>' escaped too.
  void PutAttribute(std::string_view text);
  // Bytes as base64, for data that a page script decodes.
  void PutBase64(std::span<const unsigned char> bytes);
  // Hands what the buffer holds to the sink.
  void Flush();

 private:
  char* Room(std::size_t size);
  void PutEscaped(std::string_view text, bool attribute);

  TVrmlSink& sink_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

// A sink that writes everything it receives into a page as escaped text:
// how a payload format's writer streams into the page.
class PageTextSink final : public TVrmlSink {
 public:
  explicit PageTextSink(PageOutput& page) : page_(page) {}
  void Write(const char* data, std::size_t size) override { page_.PutText({data, size}); }

 private:
  PageOutput& page_;
};

}  // namespace KelVrmlA
