#pragma once

#include "common/StringUtil.h"
#include "graphics/Surface.h"

#include <cstdint>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace media {

// A picture in the engine's pixel layout: 32 bits, alpha in bits 24-31,
// then red, green, blue. Rows are `width` pixels long.
struct ImagePixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// Decodes a picture file (PNG, JPEG, BMP) into ImagePixels. False when the
// file is missing or not a picture.
bool loadImageFile(const CBString& path, ImagePixels& image);

// The game's one window. It shows the logical screen (the game's fixed
// size) through one streaming texture, scaled to whatever size the window
// has with the aspect kept (bars fill the rest). The player may resize it;
// full screen uses the desktop's resolution.
class MediaWindow {
public:
    // The layer's flags for full screen (the desktop's resolution), as
    // "envdata" records them.
    static constexpr int32_t FULLSCREEN_FLAGS = 0x00001001;

    MediaWindow() = default;
    ~MediaWindow();
    MediaWindow(const MediaWindow&) = delete;
    MediaWindow& operator=(const MediaWindow&) = delete;

    // Opens the window with a logical screen of width x height. False on
    // failure; error() then holds the layer's reason.
    bool open(int width, int height, bool fullscreen);
    const CBString& error() const { return error_; }

    void setTitle(const CBString& title);
    // The title the window system shows now; empty without a window.
    CBString title() const;
    void setIcon(const ImagePixels& icon);
    // Switches to or from full screen; false when the display refused.
    bool setFullscreen(bool on);
    bool isFullscreen() const { return fullscreen_; }
    // How many times the display mode actually changed.
    int fullscreenSwitches() const { return fullscreen_switches_; }

    // Copies the rectangles of `screen` (a logical-screen-sized picture)
    // into the window's picture; each is cut to the screen first. Nothing
    // is shown until present().
    void upload(const SurfaceView& screen, const Rect* rects, int count);
    // Shows the logical screen, scaled to the window with the aspect kept
    // and black bars around it (also after an expose or a resize).
    void present();
    // What the window shows, read back from the renderer and sampled at
    // the centre of every logical pixel (for tests and screenshots). False
    // when closed or unreadable.
    bool readScreen(ImagePixels& out) const;

    // Where the logical screen lies in the window, in window coordinates
    // (the unit of pointer events).
    Rect viewport() const;
    // A pointer position in window coordinates mapped to the logical pixel
    // under it, clamped to the screen.
    void toLogical(int& x, int& y) const;
    // Moves the pointer to a logical pixel.
    void warpPointer(int x, int y);

    // The logical screen size (0 x 0 when closed).
    void logicalSize(int& width, int& height) const;
    // The window's size on the display, in pixels.
    void windowSize(int& width, int& height) const;
    // Resizes the window (as the player dragging its border would).
    void resize(int width, int height);

private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int fullscreen_switches_ = 0;
    bool fullscreen_ = false;
    CBString error_;
};

}  // namespace media
