#include "KelVrmlA/VrmlOptions.h"

#include <cctype>

#include "KelVrmlA/VrmlFormat.h"

namespace KelVrmlA {

TVrmlWriteOptions::TVrmlWriteOptions() : LineBreak(VrmlLineBreak), DecimalSeparator(KelVrmlA::DecimalSeparator) {}

TVrmlWriteOptions TVrmlWriteOptions::ForFileName(std::string_view path) {
  struct Suffix {
    std::string_view text;
    TVrmlEncoding encoding;
    bool gzip;
  };
  static constexpr Suffix kSuffixes[] = {
      {".wrl.gz", TVrmlEncoding::Vrml2, true},       {".wrz", TVrmlEncoding::Vrml2, true},
      {".x3dv.gz", TVrmlEncoding::X3dClassic, true}, {".x3dvz", TVrmlEncoding::X3dClassic, true},
      {".x3d.gz", TVrmlEncoding::X3dXml, true},      {".x3dz", TVrmlEncoding::X3dXml, true},
      {".x3dv", TVrmlEncoding::X3dClassic, false},   {".x3d", TVrmlEncoding::X3dXml, false},
  };
  std::string name(path);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  TVrmlWriteOptions options;
  for (const Suffix& suffix : kSuffixes) {
    if (name.ends_with(suffix.text)) {
      options.Encoding = suffix.encoding;
      options.Gzip = suffix.gzip;
      break;
    }
  }
  return options;
}

}  // namespace KelVrmlA
