#pragma once
// The scene document: ordered root nodes and the whole VRML text.

#include <memory>
#include <string>
#include <vector>

#include <iosfwd>

#include "KelVrmlA/VrmlNode.h"
#include "KelVrmlA/VrmlSink.h"

namespace KelVrmlA {

class TVrmlShape;
class TVrmlGroup;
class TVrmlTransform;
class TVrmlAnchor;
class TVrmlViewpoint;
class TVrmlBackground;

// How a document is written. A default-made options object holds the
// process-wide settings as they are at that moment.
struct TVrmlWriteOptions {
  TVrmlWriteOptions();
  // Written in front of every field item, children field and closing brace.
  std::string LineBreak;
  // Significant digits of numbers (1 to 17; outside counts as the bound).
  int Precision;
};

class TKelVRMLFile {
 public:
  TKelVRMLFile() = default;
  virtual ~TKelVRMLFile();
  TKelVRMLFile(const TKelVRMLFile&) = delete;
  TKelVRMLFile& operator=(const TKelVRMLFile&) = delete;

  // Any node may be a root. Returns its index.
  int AddNode(std::unique_ptr<TKelVrmlSFNode>&& node);
  void Clear();
  TKelVrmlSFNode* GetNode(int index) const;
  int NodeCount() const { return static_cast<int>(nodes_.size()); }

  // "#VRML V2.0 utf8", then the lines of every root node, each line ended by
  // CR LF. Numbers use '.' whatever DecimalSeparator holds.
  std::string GetText(const TVrmlWriteOptions& options = {}) const;
  // Streams the same text to a sink, piece by piece.
  void Save(TVrmlSink& sink, const TVrmlWriteOptions& options = {}) const;
  void Save(std::ostream& stream, const TVrmlWriteOptions& options = {}) const;
  // Writes exactly the bytes of GetText without holding them all, and
  // replaces the file only once the new content is complete.
  void SaveToFile(const std::string& path, const TVrmlWriteOptions& options = {}) const;

  // Root factories: create, append and return the node for configuring.
  TVrmlShape* AddShape();
  TVrmlGroup* AddGroup();
  TVrmlTransform* AddTransform();
  TVrmlAnchor* AddAnchor();
  TVrmlViewpoint* AddViewpoint();
  TVrmlBackground* AddBackground();

 private:
  template <class Node>
  Node* AddNew();
  void Write(VrmlDrain& lines) const;

  std::vector<std::unique_ptr<TKelVrmlSFNode>> nodes_;
};

}  // namespace KelVrmlA
