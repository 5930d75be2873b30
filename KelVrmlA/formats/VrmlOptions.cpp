/*
 * Fills write options with the current line break and decimal separator, then sets encoding and
 * gzip from a file name's ending; an unknown ending leaves both at their defaults.
 */
#include "KelVrmlA/VrmlOptions.h"

#include "KelVrmlA/VrmlFormat.h"
#include "KelVrmlA/VrmlFormats.h"

namespace KelVrmlA {

TVrmlWriteOptions::TVrmlWriteOptions() : LineBreak(VrmlLineBreak), DecimalSeparator(KelVrmlA::DecimalSeparator) {}

TVrmlWriteOptions TVrmlWriteOptions::ForFileName(std::string_view path) {
  TVrmlWriteOptions options;
  const TVrmlFileForm form = VrmlFileFormOf(path);
  if (form.Format != nullptr) {
    options.Encoding = form.Format->Encoding;
    options.Gzip = form.Gzip;
  }
  return options;
}

}  // namespace KelVrmlA
