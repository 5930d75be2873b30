#pragma once
// The scene document: ordered root nodes and the whole VRML text.

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "KelVrmlA/VrmlNode.h"
#include "KelVrmlA/VrmlOptions.h"

namespace KelVrmlA {

class TVrmlShape;
class TVrmlGroup;
class TVrmlTransform;
class TVrmlAnchor;
class TVrmlBillboard;
class TVrmlViewpoint;
class TVrmlBackground;
class TVrmlSink;

class TKelVRMLFile {
 public:
  TKelVRMLFile() = default;
  virtual ~TKelVRMLFile();
  TKelVRMLFile(const TKelVRMLFile&) = delete;
  TKelVRMLFile& operator=(const TKelVRMLFile&) = delete;
  TKelVRMLFile(TKelVRMLFile&& other) noexcept = default;
  // The nodes held so far are destroyed first to last.
  TKelVRMLFile& operator=(TKelVRMLFile&& other) noexcept;

  // Any node may be a root. Returns its index; no node throws EKelVrmlError.
  int AddNode(std::unique_ptr<TKelVrmlSFNode>&& node);
  void Clear();
  TKelVrmlSFNode* GetNode(int index);
  const TKelVrmlSFNode* GetNode(int index) const;
  int NodeCount() const { return static_cast<int>(nodes_.size()); }
  // Removes the root node at `index` and hands it to the caller; the nodes
  // after it move up. An index outside the nodes throws EListError.
  std::unique_ptr<TKelVrmlSFNode> TakeNode(int index);

  // "#VRML V2.0 utf8", then the lines of every root node, each line ended by
  // CR LF (a lone CR or LF in the line break or a caller's text becomes
  // CR LF). Numbers use '.' whatever DecimalSeparator holds.
  //
  // A document holds only what readers of its encoding accept, and every
  // write checks the whole document before the first byte reaches the sink,
  // so a refused document leaves nothing in any sink (string, stream, gzip,
  // file, device, pipe). Refused, with EKelVrmlError naming the node and the
  // field: a number that is not finite or that, as written, lies beyond the
  // floats readers keep, a NUL character in any text, a DEF name or node
  // type that is not a name of the encoding (X3D classic also refuses its
  // own keywords and the colon, X3D XML what is no XML name, VRML 2.0 the
  // node types AS, EXPORT, IMPORT and META), USE of a node inside that node
  // itself, and in X3D XML any character XML forbids and any text that is
  // not UTF-8. An Encoding outside TVrmlEncoding is refused too. A line
  // break that does not start with a blank goes after the header line, on a
  // line of its own.
  //
  // Threads: writes of documents on several threads at once are safe, and
  // so is changing the process-wide settings while a write runs, since a
  // write reads them only when its options are made. Still a caller's error:
  // changing them on one thread while another thread makes options (a write
  // called without options makes them), and changing a document, its nodes
  // or a borrowed array while it is being written.
  std::string GetText(const TVrmlWriteOptions& options = {}) const;
  // Throws what a write with these options would throw; writes nothing.
  void Check(const TVrmlWriteOptions& options = {}) const;
  // Streams the same text to a sink in pieces of at most 64 KiB; the text
  // never has to be held whole. What the sink throws stops the write and
  // reaches the caller.
  void Save(TVrmlSink& sink, const TVrmlWriteOptions& options = {}) const;
  // The same into a stream, flushed at the end; a stream that fails gives
  // EKelVrmlError with the reason.
  void Save(std::ostream& stream, const TVrmlWriteOptions& options = {}) const;
  // Checks the document, then writes exactly the bytes of GetText through
  // SaveFile: the file is replaced only once the new content is complete.
  void SaveToFile(const std::string& path, const TVrmlWriteOptions& options = {}) const;

  // Root factories: create, append and return the node for configuring.
  TVrmlShape* AddShape();
  TVrmlGroup* AddGroup();
  TVrmlTransform* AddTransform();
  TVrmlAnchor* AddAnchor();
  TVrmlBillboard* AddBillboard();
  TVrmlViewpoint* AddViewpoint();
  TVrmlBackground* AddBackground();

 private:
  template <class Node>
  Node* AddNew();

  std::vector<std::unique_ptr<TKelVrmlSFNode>> nodes_;
};

}  // namespace KelVrmlA
