#pragma once

namespace platform {

// The display servers that the environment names for graphical programs.
// Where X11 or Wayland provide the display (Linux and the BSDs), a program
// finds it through DISPLAY and WAYLAND_DISPLAY, and a session without
// either has no display at all; elsewhere (Windows, macOS) the system's
// own display is always there and `named_by_environment` is false.
struct DisplayNames {
    bool named_by_environment = false;
    bool x11 = false;      // DISPLAY is set
    bool wayland = false;  // WAYLAND_DISPLAY is set
};
DisplayNames namedDisplays();

// False when the machine surely has no graphics device of its own (no
// DRM or NVIDIA device nodes): an OpenGL there can only be a software
// rasteriser. True when it has one, or when that cannot be told.
bool hasGraphicsDevice();

// Turns off the sound library's own error printing (ALSA writes a dozen
// lines to standard error while it looks for a card that is not there).
// The media layer reports a missing sound card itself, in one message.
// Harmless where there is no such library. Call before the sound card is
// opened.
void silenceSoundLibraryDiagnostics();

}  // namespace platform
