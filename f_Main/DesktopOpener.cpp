/*
 * Finds an installed application that itself declares a VRML or X3D type and starts it on a file's
 * URI. Asking for the viewer's name and launching it both go through the same search, so they
 * agree as long as the installed applications stay the same. What GLib hands over is held in smart
 * pointers with the matching release function, so early returns free it too.
 */
#include "f_Main/DesktopOpener.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <memory>

namespace {

struct GFreeDeleter {
  void operator()(gpointer data) const { g_free(data); }
};
using GText = std::unique_ptr<gchar, GFreeDeleter>;

struct GObjectDeleter {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter>;

struct GErrorDeleter {
  void operator()(GError* error) const { g_error_free(error); }
};

// Called by GLib for a started process; pids is the Pids vector of the launch result, passed
// through as untyped user data.
void CollectPid(GDesktopAppInfo*, GPid pid, gpointer pids)
{
  static_cast<std::vector<pid_t>*>(pids)->push_back(pid);
}

bool DeclaresVrml(GAppInfo* app)
{
  // The array belongs to the application and ends with a null pointer; it may itself be null when
  // no types are declared.
  const char** types = g_app_info_get_supported_types(app);
  for (; types && *types; ++types)
    for (const std::string& vrml : VrmlTypes())
      if (vrml == *types) return true;
  return false;
}

struct GListDeleter {
  void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};

// GIO also offers the applications of a parent type, and model/vrml is a
// kind of text/plain: a text editor must not count as a viewer.
GObjectPtr<GAppInfo> VrmlViewer()
{
  // The order of VrmlTypes() decides: a declaring application for model/vrml wins over the default
  // for model/x3d+xml. Within one type the user's default is tried before the rest.
  for (const std::string& type : VrmlTypes()) {
    GObjectPtr<GAppInfo> preferred(g_app_info_get_default_for_type(type.c_str(), FALSE));
    if (preferred && DeclaresVrml(preferred.get())) return preferred;
    std::unique_ptr<GList, GListDeleter> all(g_app_info_get_all_for_type(type.c_str()));
    for (GList* item = all.get(); item; item = item->next) {
      auto* app = static_cast<GAppInfo*>(item->data);
      // The list drops its references on return, so the application handed out needs one of its
      // own.
      if (DeclaresVrml(app)) return GObjectPtr<GAppInfo>(static_cast<GAppInfo*>(g_object_ref(app)));
    }
  }
  return nullptr;
}

std::string DisplayName(GAppInfo* app)
{
  const char* name = g_app_info_get_display_name(app);
  return name ? name : "the application";
}

}  // namespace

const std::vector<std::string>& VrmlTypes()
{
  static const std::vector<std::string> types = {"model/vrml", "x-world/x-vrml", "model/x3d+vrml", "model/x3d+xml"};
  return types;
}

std::string FindVrmlViewer()
{
  GObjectPtr<GAppInfo> app = VrmlViewer();
  return app ? DisplayName(app.get()) : std::string();
}

TDesktopLaunch OpenWithVrmlViewer(const std::string& path, bool keepChildren)
{
  TDesktopLaunch launch;
  GObjectPtr<GAppInfo> app = VrmlViewer();
  if (!app) {
    launch.NoViewer = true;
    launch.Error = "No VRML viewer is installed.";
    return launch;
  }
  launch.ApplicationName = DisplayName(app.get());

  GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
  GText uri(g_file_get_uri(file.get()));
  // A one-element list on the stack that borrows uri's text, so uri must outlive the launch and
  // the list is not freed.
  GList uris{};
  uris.data = uri.get();

  GError* rawError = nullptr;
  gboolean started = FALSE;
  if (G_IS_DESKTOP_APP_INFO(app.get())) {
    // Without reaping by GLib, an ended child stays a zombie until someone waits for it, so the
    // flag goes together with collecting the pids.
    const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | (keepChildren ? G_SPAWN_DO_NOT_REAP_CHILD : 0));
    started = g_desktop_app_info_launch_uris_as_manager(G_DESKTOP_APP_INFO(app.get()), &uris, nullptr, flags, nullptr,
                                                        nullptr, keepChildren ? &CollectPid : nullptr, &launch.Pids,
                                                        &rawError);
  } else {
    // This general launch call reports no process ids, so Pids stays empty even with keepChildren.
    started = g_app_info_launch_uris(app.get(), &uris, nullptr, &rawError);
  }
  std::unique_ptr<GError, GErrorDeleter> error(rawError);
  if (!started) {
    launch.Error = "Cannot start " + launch.ApplicationName + " to open " + path + ": " +
                   (error && error->message ? error->message : "no reason given");
    launch.Pids.clear();
  }
  return launch;
}
