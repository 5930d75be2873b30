#pragma once
// The forms File > Save As offers: every format of the library's table,
// plain and, where the format has one, gzipped. The library's
// TVrmlWriteOptions::ForFileName reads the form from the name; these give the
// names.

#include <span>
#include <string>

#include "KelVrmlA/VrmlFormats.h"

struct TSaveForm {
  // The file dialog's filter, e.g. "X3D XML encoding, gzipped (*.x3d.gz *.x3dz)".
  std::string Filter;
  // Added to a name that ends in no form's suffix.
  std::string Suffix;
  KelVrmlA::TVrmlEncoding Encoding;
  bool Gzip;
};

std::span<const TSaveForm> SaveForms();

// The path to save to for the form chosen in the dialog: a name that
// already ends in the suffix of one of the forms keeps it (the name decides,
// as the user typed it); any other name gets the form's suffix.
std::string PathForForm(const std::string& path, int form);
