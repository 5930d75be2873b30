/*
 * Finds the file behind a texture's url and loads it in a form glTF can embed. ImagePath resolves
 * the url, and its result is what ReadImage expects. ReadImage tells the kind from the file's
 * first bytes, whatever its extension, and converts a GIF to PNG. Failures go through Refuse, so
 * that the message names the node.
 */
#include "gltf/Images.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "KelVrmlA/VrmlErrors.h"
#include "formats/UrlFiles.h"
#include "gltf/ImageCodecs.h"

namespace KelVrmlA::gltf {

namespace {

// The node as messages name it: its type, then its DEF name if it has one, as in "ImageTexture
// Wood".
std::string About(const TKelVRMLTexture& texture) {
  std::string about = texture.NodeType;
  if (!texture.DefName.empty()) about += " " + texture.DefName;
  return about;
}

[[noreturn]] void Refuse(const TKelVRMLTexture& texture, const std::string& why) {
  throw EKelVrmlError("Cannot write " + About(texture) + " in glTF: " + why);
}

// Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
// name.
std::string FileName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

}  // namespace

std::string ImagePath(const TKelVRMLTexture& texture, const std::string& folder) {
  std::string path = LocalFileOfUrl(texture.Url, folder);
  if (path.empty()) Refuse(texture, "the image " + texture.Url + " is not a file here, and the file must hold every image");
  return path;
}

Image ReadImage(const TKelVRMLTexture& texture, const std::string& path) {
  // Only a regular file: a FIFO or device could keep the save waiting.
  std::error_code status;
  if (std::filesystem::exists(path, status) && !std::filesystem::is_regular_file(path, status))
    Refuse(texture, "the image " + path + " is not a regular file");
  // A missing file passes the check above and fails here, where errno can tell why.
  std::ifstream file(path, std::ios::binary);
  if (!file) Refuse(texture, "cannot read the image " + path + ": " + std::strerror(errno));
  std::ostringstream content;
  content << file.rdbuf();
  Image image;
  image.Bytes = content.str();
  image.Name = FileName(path);
  // An empty file matches none of the signatures and is refused by the last branch.
  const std::string_view bytes = image.Bytes;
  if (bytes.starts_with("\x89PNG\r\n\x1a\n")) {
    image.MimeType = "image/png";
  } else if (bytes.starts_with("\xFF\xD8\xFF")) {
    image.MimeType = "image/jpeg";
  } else if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) {
    if (!CanEncodePng())
      Refuse(texture, "the image " + path + " is a GIF, which is converted to PNG only where zlib is built in");
    try {
      // `bytes` views image.Bytes, so it may be used up to this assignment but not after it.
      image.Bytes = EncodePng(DecodeGif(bytes));
    } catch (const EKelVrmlError& error) {
      Refuse(texture, "cannot convert the image " + path + ": " + error.what());
    }
    image.MimeType = "image/png";
  } else {
    Refuse(texture, "the image " + path + " is no PNG, JPEG or GIF file");
  }
  return image;
}

}  // namespace KelVrmlA::gltf
