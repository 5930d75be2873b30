/*
 * Reads a VRML scene with the Coin library and reports whether it was accepted as VRML 2.0, what
 * Coin said about it and how many nodes of each type it holds. Both public readers go through
 * ReadWithCoin and differ only in how they fill the input, from memory or from a file. One lock
 * covers the whole read, including the node count and the time Coin's handlers and search path are
 * changed. The result holds only copied strings, numbers and flags, so callers can use it after
 * the scene is gone.
 */
#include "vrml_independent_checks.h"

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/errors/SoDebugError.h>
#include <Inventor/errors/SoMemoryError.h>
#include <Inventor/errors/SoReadError.h>
#include <Inventor/fields/SoMFNode.h>
#include <Inventor/fields/SoSFNode.h>
#include <Inventor/lists/SoFieldList.h>
#include <Inventor/misc/SoChildList.h>
#include <Inventor/nodes/SoSeparator.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <numeric>
#include <sstream>
#include <unordered_set>

namespace vrml_independent {
namespace {

// Coin keeps global state (the type system, name dictionaries, error
// handlers), so one read at a time.
std::mutex& CoinMutex() {
  static std::mutex mutex;
  return mutex;
}

// data is the vector registered with the handler. The text is copied, since the error object
// belongs to Coin.
void CollectMessage(const SoError* error, void* data) {
  static_cast<std::vector<std::string>*>(data)->emplace_back(error->getDebugString().getString());
}

// Every error class has its own handler; unset ones fall back to stderr.
class CapturedCoinMessages {
 public:
  // The initialisers save the old handlers before the body replaces them. The sink is kept by
  // address and must outlive this object.
  explicit CapturedCoinMessages(std::vector<std::string>& sink)
      : error_(SoError::getHandlerCallback()),
        errorData_(SoError::getHandlerData()),
        debug_(SoDebugError::getHandlerCallback()),
        debugData_(SoDebugError::getHandlerData()),
        read_(SoReadError::getHandlerCallback()),
        readData_(SoReadError::getHandlerData()),
        memory_(SoMemoryError::getHandlerCallback()),
        memoryData_(SoMemoryError::getHandlerData()) {
    SoError::setHandlerCallback(CollectMessage, &sink);
    SoDebugError::setHandlerCallback(CollectMessage, &sink);
    SoReadError::setHandlerCallback(CollectMessage, &sink);
    SoMemoryError::setHandlerCallback(CollectMessage, &sink);
  }
  ~CapturedCoinMessages() {
    SoError::setHandlerCallback(error_, errorData_);
    SoDebugError::setHandlerCallback(debug_, debugData_);
    SoReadError::setHandlerCallback(read_, readData_);
    SoMemoryError::setHandlerCallback(memory_, memoryData_);
  }
  // A copy would put the old handlers back a second time, possibly during another capture.
  CapturedCoinMessages(const CapturedCoinMessages&) = delete;
  CapturedCoinMessages& operator=(const CapturedCoinMessages&) = delete;

 private:
  SoErrorCB* error_;
  void* errorData_;
  SoErrorCB* debug_;
  void* debugData_;
  SoErrorCB* read_;
  void* readData_;
  SoErrorCB* memory_;
  void* memoryData_;
};

// Coin names its VRML 2.0 classes "VRMLShape", "VRMLTransform", ...
std::string VrmlKeyword(const SoNode& node) {
  // "VRMLShape" becomes "Shape", while an Inventor name such as "Separator" stays as it is.
  std::string name = node.getTypeId().getName().getString();
  constexpr std::string_view prefix = "VRML";
  if (name.size() > prefix.size() && name.starts_with(prefix)) name.erase(0, prefix.size());
  return name;
}

// Uses its own stack instead of recursion, so deep scenes do not exhaust the call stack. Nodes are
// marked as seen when pushed, not when popped, so one waiting on the stack cannot be pushed again
// by a second parent.
void CountNodes(SoNode* root, std::map<std::string, int, std::less<>>& counts) {
  std::unordered_set<const SoNode*> seen;
  std::vector<SoNode*> pending;
  auto visit = [&](SoNode* node) {
    if (node != nullptr && seen.insert(node).second) pending.push_back(node);
  };
  // The group readAll wraps the file in is not part of the scene.
  seen.insert(root);
  pending.push_back(root);
  while (!pending.empty()) {
    SoNode* node = pending.back();
    pending.pop_back();
    if (node != root) ++counts[VrmlKeyword(*node)];

    // VRML nodes hold their children in fields; Inventor groups only in the
    // child list. Both are walked, the seen set keeps each node once.
    SoFieldList fields;
    const int fieldCount = node->getFields(fields);
    for (int i = 0; i < fieldCount; ++i) {
      SoField* field = fields[i];
      if (field->isOfType(SoSFNode::getClassTypeId())) {
        // An unset node field, such as the geometry of an empty Shape, gives null, which visit
        // drops.
        visit(static_cast<SoSFNode*>(field)->getValue());
      } else if (field->isOfType(SoMFNode::getClassTypeId())) {
        auto* nodes = static_cast<SoMFNode*>(field);
        for (int k = 0; k < nodes->getNum(); ++k) visit((*nodes)[k]);
      }
    }
    if (SoChildList* children = node->getChildren()) {
      for (int k = 0; k < children->getLength(); ++k) visit((*children)[k]);
    }
  }
}

}  // namespace

// The map's transparent comparison lets find take the string_view without building a string. A
// type that does not occur counts as 0.
int CoinReadResult::Count(std::string_view keyword) const {
  const auto it = nodeCounts.find(keyword);
  return it == nodeCounts.end() ? 0 : it->second;
}

int CoinReadResult::TotalNodes() const {
  return std::accumulate(nodeCounts.begin(), nodeCounts.end(), 0,
                         [](int sum, const auto& entry) { return sum + entry.second; });
}

bool IsToleratedCoinMessage(std::string_view message) {
  return message.find("Could not read texture file") != std::string_view::npos;
}

namespace {

// Reads what `open` makes the input hold, under the lock and with Coin's
// messages captured.
template <typename OpenInput>
CoinReadResult ReadWithCoin(const std::string& sceneName, const std::string& baseDirectory,
                            OpenInput open) {
  // Declared outside the block below, because the capture writes into its messages until that
  // block ends.
  CoinReadResult result;
  result.sceneName = sceneName;

  const std::lock_guard lock(CoinMutex());
  SoDB::init();  // does nothing after the first call
  {
    // The input is declared after the capture and so destroyed before it: messages from closing
    // the input are still collected.
    const CapturedCoinMessages capture(result.messages);
    // The search path is global in Coin: added for this read only.
    if (!baseDirectory.empty()) SoInput::addDirectoryFirst(baseDirectory.c_str());
    SoInput input;
    SoSeparator* root = open(input) ? SoDB::readAll(&input) : nullptr;
    if (root != nullptr) {
      // readAll hands the root back with a reference count of zero. Our reference keeps the scene
      // alive while it is counted, and unref then lets it go.
      root->ref();
      result.readSucceeded = true;
      result.isVrml2 = input.isFileVRML2() != FALSE;
      CountNodes(root, result.nodeCounts);
      root->unref();
    }
    if (!baseDirectory.empty()) SoInput::removeDirectory(baseDirectory.c_str());
  }
  // A read can succeed and still leave messages about skipped parts, so success alone is not
  // enough. With no messages all_of is true.
  result.ok = result.readSucceeded && result.isVrml2 &&
              std::all_of(result.messages.begin(), result.messages.end(),
                          [](const std::string& m) { return IsToleratedCoinMessage(m); });
  return result;
}

}  // namespace

CoinReadResult ReadVrmlWithCoin(const std::string& vrmlText, const std::string& sceneName,
                                const std::string& baseDirectory) {
  return ReadWithCoin(sceneName, baseDirectory, [&](SoInput& input) {
    input.setBuffer(vrmlText.data(), vrmlText.size());
    return true;
  });
}

// Images named relative to the scene are looked up in its own folder. A bare file name has no
// parent path, so then no directory is added.
CoinReadResult ReadVrmlFileWithCoin(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return ReadWithCoin(path, folder,
                      [&](SoInput& input) { return input.openFile(path.c_str()) != FALSE; });
}

// Works for a good result as well, which reads as "read, 0 message(s)".
std::string DescribeCoinFailure(const CoinReadResult& result) {
  std::ostringstream out;
  out << "Coin3D on scene \"" << result.sceneName << "\": "
      << (!result.readSucceeded ? "could not read it, "
          : result.isVrml2      ? "read, "
                                : "read, but not as VRML 2.0, ")
      << result.messages.size()
      << " message(s)";
  for (const std::string& message : result.messages) out << "\n  " << message;
  return out.str();
}

}  // namespace vrml_independent
