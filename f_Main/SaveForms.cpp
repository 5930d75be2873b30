/*
 * Builds one list of file forms from the library's format table and uses a position in that list
 * to finish a file name. SaveForms fills the list at its first call and hands out a view of it;
 * PathForForm takes a position in it, so filters offered to the user must keep its order.
 */
#include "f_Main/SaveForms.h"

#include <algorithm>
#include <vector>

namespace {

TSaveForm FormOf(const KelVrmlA::TVrmlFormat& format, bool gzip)
{
  const auto suffixes = gzip ? format.GzipSuffixes : format.Suffixes;
  std::string filter(format.Title);
  filter += gzip ? ", gzipped (" : " (";
  for (std::size_t i = 0; i < suffixes.size(); ++i) filter += (i ? " *" : "*") + std::string(suffixes[i]);
  filter += ')';
  return {filter, std::string(suffixes.front()), format.Encoding, gzip};
}

}  // namespace

std::span<const TSaveForm> SaveForms()
{
  static const std::vector<TSaveForm> forms = [] {
    std::vector<TSaveForm> all;
    for (const KelVrmlA::TVrmlFormat& format : KelVrmlA::VrmlFormats()) {
      all.push_back(FormOf(format, false));
      if (!format.GzipSuffixes.empty()) all.push_back(FormOf(format, true));
    }
    return all;
  }();
  return forms;
}

std::string PathForForm(const std::string& path, int form)
{
  // Without a slash find_last_of gives npos, which wraps to 0 when 1 is added, so the whole path
  // is the name.
  const std::string name = path.substr(path.find_last_of('/') + 1);
  const KelVrmlA::TVrmlFileForm known = KelVrmlA::VrmlFileFormOf(name);
  // A name that is nothing but a suffix (".wrl") still gets one.
  if (known.Format != nullptr) {
    const auto suffixes = known.Gzip ? known.Format->GzipSuffixes : known.Format->Suffixes;
    const bool onlySuffix = std::any_of(suffixes.begin(), suffixes.end(),
                                        [&](std::string_view suffix) { return name.size() == suffix.size(); });
    if (!onlySuffix) return path;
  }
  const auto forms = SaveForms();
  // A dialog filter that is not found arrives as -1 and becomes 0, the first form.
  const auto index = static_cast<std::size_t>(std::clamp(form, 0, static_cast<int>(forms.size()) - 1));
  return path + forms[index].Suffix;
}
