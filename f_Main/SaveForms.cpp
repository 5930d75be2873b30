#include "f_Main/SaveForms.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

constexpr TSaveForm Forms[] = {
    {"VRML 2.0 (*.wrl)", ".wrl"},
    {"VRML 2.0, gzipped (*.wrl.gz *.wrz)", ".wrl.gz"},
    {"X3D classic encoding (*.x3dv)", ".x3dv"},
    {"X3D classic encoding, gzipped (*.x3dv.gz *.x3dvz)", ".x3dv.gz"},
    {"X3D XML encoding (*.x3d)", ".x3d"},
    {"X3D XML encoding, gzipped (*.x3d.gz *.x3dz)", ".x3d.gz"},
};

constexpr std::string_view KnownSuffixes[] = {".wrl", ".wrl.gz", ".wrz",  ".x3dv", ".x3dv.gz",
                                              ".x3dvz", ".x3d", ".x3d.gz", ".x3dz"};

}  // namespace

std::span<const TSaveForm> SaveForms()
{
  return Forms;
}

std::string PathForForm(const std::string& path, int form)
{
  std::string name = path.substr(path.find_last_of('/') + 1);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (std::string_view suffix : KnownSuffixes)
    if (name.size() > suffix.size() && name.ends_with(suffix)) return path;
  const int index = std::clamp(form, 0, static_cast<int>(std::size(Forms)) - 1);
  return path + Forms[index].Suffix;
}
