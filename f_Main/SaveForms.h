#pragma once
// The six forms File > Save As offers: VRML 2.0, X3D classic and X3D XML,
// each plain or gzipped. The library's TVrmlWriteOptions::ForFileName reads
// the form from the name; these give the names.

#include <span>
#include <string>

struct TSaveForm {
  // The file dialog's filter, e.g. "X3D XML, gzipped (*.x3d.gz *.x3dz)".
  const char* Filter;
  // Added to a name that ends in no form's suffix.
  const char* Suffix;
};

std::span<const TSaveForm> SaveForms();

// The path to save to for the form chosen in the dialog: a name that
// already ends in the suffix of one of the six forms keeps it (the name
// decides, as the user typed it); any other name gets the form's suffix.
std::string PathForForm(const std::string& path, int form);
