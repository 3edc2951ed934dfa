#include "platform/Devices.h"

#include <cstdlib>
#include <string>

#if defined(__unix__) && !defined(__APPLE__)
#include <dirent.h>
#include <dlfcn.h>
#define TAVREL_X11_DESKTOP 1
#endif

namespace platform {

namespace {

bool environmentSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

#ifdef TAVREL_X11_DESKTOP
// A folder holding an entry whose name starts with `prefix`.
bool hasEntry(const char* folder, const std::string& prefix)
{
    DIR* dir = opendir(folder);
    if (!dir) return false;
    bool found = false;
    while (const dirent* entry = readdir(dir)) {
        if (std::string(entry->d_name).compare(0, prefix.size(), prefix) == 0) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

// ALSA's error handler type; its variadic arguments are the message's.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);

void quietAlsaHandler(const char*, int, const char*, int, const char*, ...) {}
#endif

}  // namespace

DisplayNames namedDisplays()
{
    DisplayNames names;
#ifdef TAVREL_X11_DESKTOP
    names.named_by_environment = true;
    names.x11 = environmentSet("DISPLAY");
    names.wayland = environmentSet("WAYLAND_DISPLAY");
#endif
    return names;
}

bool hasGraphicsDevice()
{
#ifdef TAVREL_X11_DESKTOP
    // Render nodes and cards of the kernel's DRM drivers, or the devices
    // of NVIDIA's own driver, which may come without DRM nodes.
    return hasEntry("/dev/dri", "card") || hasEntry("/dev/dri", "renderD") || hasEntry("/dev", "nvidia");
#else
    return true;
#endif
}

void silenceSoundLibraryDiagnostics()
{
#ifdef TAVREL_X11_DESKTOP
    // The media layer loads ALSA itself; the handler is set on that same
    // library (one soname, one copy in the process), which is kept loaded
    // so that the handler stays in force.
    static void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL);
    if (!alsa) return;
    using SetHandler = int (*)(AlsaErrorHandler);
    auto set_handler = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set_handler) set_handler(quietAlsaHandler);
#endif
}

}  // namespace platform
