#include "KelVrmlA/VrmlFile.h"

#include <cstring>

#include "KelVrmlA/VrmlBindable.h"
#include "KelVrmlA/VrmlErrors.h"
#include "KelVrmlA/VrmlGrouping.h"
#include "KelVrmlA/VrmlSave.h"
#include "KelVrmlA/VrmlShape.h"

namespace KelVrmlA {

namespace {

// Turns the text of one root node (a segment) into document lines: every
// line ends with CR LF, a lone CR or LF becomes CR LF, and a NUL drops the
// rest of its segment. Segments arrive in pieces, so the state carries over.
class LineJoiner : public VrmlDrain {
 public:
  LineJoiner(std::string& lines, VrmlDrain* next) : lines_(lines), next_(next) {}

  void Take(std::string& text) override {
    // Mostly there is nothing to change: memchr scans far faster than a loop.
    if (!stopped_ && !HasSpecial(text)) {
      if (!text.empty()) {
        lines_ += text;
        lineOpen_ = true;
        skipLineFeed_ = false;
      }
      Pass(text);
      return;
    }
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end && !stopped_) {
      // Copy the run of ordinary characters in one go.
      const char* run = p;
      while (p < end && !IsSpecial(*p)) ++p;
      if (p != run) {
        lines_.append(run, static_cast<std::size_t>(p - run));
        lineOpen_ = true;
        skipLineFeed_ = false;
      }
      if (p == end) break;
      const char c = *p++;
      if (c == '\0') {
        stopped_ = true;
      } else if (c == '\n' && skipLineFeed_) {
        skipLineFeed_ = false;  // the LF of a CR LF pair
      } else {
        lines_ += "\r\n";
        lineOpen_ = false;
        skipLineFeed_ = c == '\r';
      }
    }
    Pass(text);
  }

  // Ends the segment: an unfinished last line gets its CR LF.
  void EndSegment() {
    if (lineOpen_) lines_ += "\r\n";
    lineOpen_ = stopped_ = skipLineFeed_ = false;
  }

 private:
  static bool HasSpecial(const std::string& text) {
    return std::memchr(text.data(), '\n', text.size()) != nullptr ||
           std::memchr(text.data(), '\r', text.size()) != nullptr ||
           std::memchr(text.data(), '\0', text.size()) != nullptr;
  }

  // The piece is consumed; whole lines go on once enough have gathered.
  void Pass(std::string& text) {
    text.clear();
    if (next_ != nullptr && lines_.size() >= VrmlWriter::kDrainSize) next_->Take(lines_);
  }

  static bool IsSpecial(char c) {
    return static_cast<unsigned char>(c) <= '\r' && (c == '\0' || c == '\n' || c == '\r');
  }

  std::string& lines_;
  VrmlDrain* next_;
  bool lineOpen_ = false;
  bool stopped_ = false;
  bool skipLineFeed_ = false;
};

}  // namespace

std::string WithCrLf(std::string_view text) {
  std::string result;
  result.reserve(text.size() + text.size() / 32);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      result += "\r\n";
    } else if (c == '\n') {
      result += "\r\n";
    } else {
      result += c;
    }
  }
  return result;
}

TKelVRMLFile::~TKelVRMLFile() { Clear(); }

int TKelVRMLFile::AddNode(std::unique_ptr<TKelVrmlSFNode>&& node) {
  if (!node) throw EKelVrmlError("TKelVRMLFile::AddNode: no node");
  nodes_.push_back(std::move(node));
  return static_cast<int>(nodes_.size()) - 1;
}

void TKelVRMLFile::Clear() {
  for (auto& node : nodes_) node.reset();  // first to last
  nodes_.clear();
}

TKelVrmlSFNode* TKelVRMLFile::GetNode(int index) const {
  CheckListIndex(index, nodes_.size());
  return nodes_[static_cast<std::size_t>(index)].get();
}

void TKelVRMLFile::Write(VrmlDrain& next) const {
  const detail::ScopedFullStop fullStop;
  std::string lines;
  LineJoiner joiner(lines, &next);
  VrmlWriter out(&joiner);
  out.Put("#VRML V2.0 utf8");
  out.Put(VrmlLineBreak);
  out.Flush();
  joiner.EndSegment();
  for (const auto& node : nodes_) {
    node->AppendText(out);
    out.Flush();
    joiner.EndSegment();
  }
  next.Take(lines);
}

TVrmlWriteOptions::TVrmlWriteOptions() : LineBreak(VrmlLineBreak), Precision(VrmlPrecision) {}

void TKelVRMLFile::Save(TVrmlSink& sink, const TVrmlWriteOptions&) const {
  struct ToSink : VrmlDrain {
    TVrmlSink& sink;
    explicit ToSink(TVrmlSink& s) : sink(s) {}
    void Take(std::string& part) override {
      sink.Write(part.data(), part.size());
      part.clear();
    }
  } drain(sink);
  Write(drain);
}

void TKelVRMLFile::Save(std::ostream& stream, const TVrmlWriteOptions& options) const {
  TVrmlStreamSink sink(stream);
  Save(sink, options);
}

std::string TKelVRMLFile::GetText(const TVrmlWriteOptions&) const {
  struct Collect : VrmlDrain {
    std::string text;
    void Take(std::string& part) override {
      text += part;
      part.clear();
    }
  } collect;
  Write(collect);
  return std::move(collect.text);
}

void TKelVRMLFile::SaveToFile(const std::string& path, const TVrmlWriteOptions& options) const {
  SaveFile(path, [&](TVrmlSink& file) { Save(file, options); });
}

template <class Node>
Node* TKelVRMLFile::AddNew() {
  auto node = std::make_unique<Node>();
  Node* handle = node.get();
  AddNode(std::move(node));
  return handle;
}

TVrmlShape* TKelVRMLFile::AddShape() { return AddNew<TVrmlShape>(); }
TVrmlGroup* TKelVRMLFile::AddGroup() { return AddNew<TVrmlGroup>(); }
TVrmlTransform* TKelVRMLFile::AddTransform() { return AddNew<TVrmlTransform>(); }
TVrmlAnchor* TKelVRMLFile::AddAnchor() { return AddNew<TVrmlAnchor>(); }
TVrmlViewpoint* TKelVRMLFile::AddViewpoint() { return AddNew<TVrmlViewpoint>(); }
TVrmlBackground* TKelVRMLFile::AddBackground() { return AddNew<TVrmlBackground>(); }

}  // namespace KelVrmlA
