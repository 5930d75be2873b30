#include "KelVrmlA/VrmlFile.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>

#include "KelVrmlA/VrmlBindable.h"
#include "KelVrmlA/VrmlErrors.h"
#include "KelVrmlA/VrmlGrouping.h"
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

// Streams lines into an open file.
class FileDrain : public VrmlDrain {
 public:
  FileDrain(std::FILE* file) : file_(file) {}
  void Take(std::string& text) override {
    if (ok_ && !text.empty()) ok_ = std::fwrite(text.data(), 1, text.size(), file_) == text.size();
    text.clear();
  }
  bool ok() const { return ok_; }

 private:
  std::FILE* file_;
  bool ok_ = true;
};

std::string TemporaryNameBeside(const std::string& path) {
  std::random_device random;
  const auto suffix = std::uniform_int_distribution<unsigned long>(0, 0xffffffffUL)(random);
  char text[32];
  std::snprintf(text, sizeof text, ".%08lx.tmp", suffix);
  return path + text;
}

}  // namespace

TKelVRMLFile::~TKelVRMLFile() { Clear(); }

int TKelVRMLFile::AddNode(std::unique_ptr<TKelVrmlSFNode>&& node) {
  if (!node) throw std::invalid_argument("TKelVRMLFile::AddNode: no node");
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

std::string TKelVRMLFile::GetText() const {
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

void TKelVRMLFile::SaveToFile(const std::string& path) const {
  const std::string temporary = TemporaryNameBeside(path);
  std::FILE* file = std::fopen(temporary.c_str(), "wbx");
  if (file == nullptr) throw EFileError("Cannot create file " + path);
  FileDrain drain(file);
  try {
    Write(drain);
  } catch (...) {
    std::fclose(file);
    std::remove(temporary.c_str());
    throw;
  }
  const bool written = drain.ok() && std::fflush(file) == 0;
  if (std::fclose(file) != 0 || !written) {
    std::remove(temporary.c_str());
    throw EFileError("Cannot write file " + path);
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::remove(temporary.c_str());
    throw EFileError("Cannot create file " + path);
  }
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
