#include "gltf/Images.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "KelVrmlA/VrmlErrors.h"
#include "gltf/ImageCodecs.h"

namespace KelVrmlA::gltf {

namespace {

std::string About(const TKelVRMLTexture& texture) {
  std::string about = texture.NodeType;
  if (!texture.DefName.empty()) about += " " + texture.DefName;
  return about;
}

[[noreturn]] void Refuse(const TKelVRMLTexture& texture, const std::string& why) {
  throw EKelVrmlError("Cannot write " + About(texture) + " in glTF: " + why);
}

std::string FileName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

}  // namespace

std::string ImagePath(const TKelVRMLTexture& texture, const std::string& folder) {
  std::string url = texture.Url;
  if (url.starts_with("file://")) url.erase(0, 7);
  else if (url.starts_with("file:")) url.erase(0, 5);
  else if (url.find("://") != std::string::npos)
    Refuse(texture, "the image " + texture.Url + " is not a file here, and the file must hold every image");
  if (url.starts_with('/') || folder.empty()) return url;
  return folder.ends_with('/') ? folder + url : folder + "/" + url;
}

Image ReadImage(const TKelVRMLTexture& texture, const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) Refuse(texture, "cannot read the image " + path + ": " + std::strerror(errno));
  std::ostringstream content;
  content << file.rdbuf();
  Image image;
  image.Bytes = content.str();
  image.Name = FileName(path);
  const std::string_view bytes = image.Bytes;
  if (bytes.starts_with("\x89PNG\r\n\x1a\n")) {
    image.MimeType = "image/png";
  } else if (bytes.starts_with("\xFF\xD8\xFF")) {
    image.MimeType = "image/jpeg";
  } else if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) {
    if (!CanEncodePng())
      Refuse(texture, "the image " + path + " is a GIF, which is converted to PNG only where zlib is built in");
    try {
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
