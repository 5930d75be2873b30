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

void CollectPid(GDesktopAppInfo*, GPid pid, gpointer pids)
{
  static_cast<std::vector<pid_t>*>(pids)->push_back(pid);
}

std::string FileName(const std::string& path)
{
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

TDesktopLaunch OpenWithDefaultApplication(const std::string& path, bool keepChildren)
{
  TDesktopLaunch launch;

  // By name only: the file was just written, and a .wrl is model/vrml.
  gboolean uncertain = FALSE;
  GText type(g_content_type_guess(path.c_str(), nullptr, 0, &uncertain));
  GObjectPtr<GAppInfo> app(g_app_info_get_default_for_type(type.get(), FALSE));
  if (!app) {
    GText description(g_content_type_get_description(type.get()));
    launch.Error = "No application is registered to open " + FileName(path) + " (" + description.get() + ", " +
                   type.get() + ").";
    return launch;
  }

  const char* name = g_app_info_get_display_name(app.get());
  launch.ApplicationName = name ? name : "the application";

  GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
  GText uri(g_file_get_uri(file.get()));
  GList uris{};
  uris.data = uri.get();

  GError* rawError = nullptr;
  gboolean started = FALSE;
  if (G_IS_DESKTOP_APP_INFO(app.get())) {
    const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | (keepChildren ? G_SPAWN_DO_NOT_REAP_CHILD : 0));
    started = g_desktop_app_info_launch_uris_as_manager(G_DESKTOP_APP_INFO(app.get()), &uris, nullptr, flags, nullptr,
                                                        nullptr, keepChildren ? &CollectPid : nullptr, &launch.Pids,
                                                        &rawError);
  } else {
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
