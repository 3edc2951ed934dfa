#pragma once

#include "common/StringUtil.h"
#include "graphics/Surface.h"
#include "media/FramePacer.h"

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

// Which renderer draws the window. The picture is composed in software
// anyway; the renderer only scales it to the window and shows it.
enum class RendererChoice {
    AUTOMATIC,    // accelerated on a real graphics device, else software
    SOFTWARE,     // SDL's software renderer, no OpenGL at all
    ACCELERATED,  // the accelerated renderer even when it is a software rasteriser
};

// The choice the environment variable TAVREL_RENDERER makes ("software" or
// "accelerated"); AUTOMATIC when it is unset or says anything else.
RendererChoice rendererChoiceFromEnvironment();

// The game's one window. It shows the logical screen (the game's fixed
// size) through one streaming texture, scaled to whatever size the window
// has with the aspect kept (bars fill the rest). The player may resize it;
// full screen uses the desktop's resolution.
//
// Frames are presented at most at the display's refresh rate: with vsync
// where the renderer has it, else a frame asked for within one refresh
// interval of the last is held back and presented when the interval is
// over, on a FRAME_DUE event that a timer of the clock in force posts
// (media/Clock.h), so tests see the pacing on their virtual clock.
class MediaWindow {
public:
    // The layer's flags for full screen (the desktop's resolution), as
    // "envdata" records them.
    static constexpr int32_t FULLSCREEN_FLAGS = 0x00001001;

    MediaWindow() = default;
    ~MediaWindow();
    MediaWindow(const MediaWindow&) = delete;
    MediaWindow& operator=(const MediaWindow&) = delete;

    // Opens the window with a logical screen of width x height, drawn by
    // the renderer that rendererChoiceFromEnvironment() asks for. False on
    // failure; error() then holds the layer's reason.
    bool open(int width, int height, bool fullscreen);
    const CBString& error() const { return error_; }
    // Which renderer draws, and why it was chosen (for the debug trace).
    const CBString& rendererNote() const { return renderer_note_; }
    bool softwareRenderer() const { return software_; }

    void setTitle(const CBString& title);
    // The title the window system shows now; empty without a window.
    CBString title() const;
    void setIcon(const ImagePixels& icon);
    // Switches to or from full screen; false when the display refused.
    // Back in a window, the window has the size and place it had before,
    // also where no window manager restores them.
    bool setFullscreen(bool on);
    bool isFullscreen() const { return fullscreen_; }
    // How many times the display mode actually changed.
    int fullscreenSwitches() const { return fullscreen_switches_; }

    // Copies the rectangles of `screen` (a logical-screen-sized picture)
    // into the window's picture; each is cut to the screen first. Nothing
    // is shown until present().
    void upload(const SurfaceView& screen, const Rect* rects, int count);
    // Shows the logical screen, scaled to the window with the aspect kept
    // and black bars around it (also after an expose or a resize). Within
    // one refresh interval of the previous frame it is held back instead
    // and shown by presentHeldFrame().
    void present();
    // Presents the frame held back, if any; for the FRAME_DUE event.
    void presentHeldFrame();
    // Milliseconds until a frame can be presented without being held
    // back; 0 when one can be now. Steps that draw a picture per frame
    // (transitions) are timed by it.
    std::uint32_t msUntilNextFrame() const;
    // Pacing on (the default) or off (every present shows at once, as
    // fast as they come; for measuring what pacing saves).
    void setFramePacing(bool on);
    // The frames presented so far and the shortest time between two.
    const FramePacer& frames() const { return pacer_; }
    // The display's refresh interval (of 60 Hz when the display does not
    // tell), and whether presenting waits for the display's refresh.
    std::uint32_t refreshIntervalMs() const { return refresh_interval_ms_; }
    bool vsync() const { return vsync_; }
    // The latest picture as it is shown (or will be, when its frame is
    // held back), read back from the renderer and sampled at the centre
    // of every logical pixel (for tests and screenshots). False when
    // closed or unreadable.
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
    // Text entry: while on, typed text (through the system's input methods,
    // so Japanese can be typed) arrives as TEXT_INPUT and TEXT_EDITING
    // events; `area` (logical pixels) is where an input method should put
    // its candidate list.
    void startTextInput(const Rect& area);
    void stopTextInput();

private:
    bool createWindow(bool fullscreen);
    // The accelerated renderer, kept only when it is what `choice` wants;
    // false (with renderer_note_ saying why) when software must do.
    bool tryAcceleratedRenderer(RendererChoice choice, bool fullscreen);
    bool createSoftwareRenderer(bool fullscreen);
    void destroyRendererAndWindow();
    void setUpPacing();
    // The texture's pixel format: the one our ARGB pixels reach the window
    // in with the least work.
    std::uint32_t textureFormat() const;
    // Fills the renderer's target: the logical screen and black bars.
    void drawFrame() const;
    // Where the window is: as the display server has it when it can be
    // asked (SDL's own record lags behind it without a window manager).
    Rect currentPlace() const;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int fullscreen_switches_ = 0;
    bool fullscreen_ = false;
    Rect windowed_place_{0, 0, 0, 0};  // before full screen
    bool windowed_position_known_ = false;
    bool software_ = false;
    bool vsync_ = false;
    std::uint32_t refresh_interval_ms_ = 0;
    FramePacer pacer_;
    bool frame_held_ = false;
    int frame_timer_ = 0;
    CBString renderer_note_;
    CBString error_;
};

}  // namespace media
