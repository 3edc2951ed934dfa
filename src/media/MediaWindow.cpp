#include "media/MediaWindow.h"

#include "media/MediaEvents.h"
#include "media/MediaSystem.h"
#include "media/MediaTimer.h"
#include "media/WindowPlace.h"
#include "platform/Devices.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>

static_assert(media::MediaWindow::FULLSCREEN_FLAGS == SDL_WINDOW_FULLSCREEN_DESKTOP);

namespace media {

bool loadImageFile(const CBString& path, ImagePixels& image)
{
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return false;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!converted) return false;
    image.width = converted->w;
    image.height = converted->h;
    image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
    SDL_LockSurface(converted);
    for (int y = 0; y < image.height; ++y) {
        const auto* row = static_cast<const unsigned char*>(converted->pixels) + static_cast<size_t>(y) * converted->pitch;
        std::memcpy(&image.pixels[static_cast<size_t>(y) * image.width], row, static_cast<size_t>(image.width) * 4);
    }
    SDL_UnlockSurface(converted);
    SDL_FreeSurface(converted);
    return true;
}

MediaWindow::~MediaWindow()
{
    removeTimer(frame_timer_);
    destroyRendererAndWindow();
}

RendererChoice rendererChoiceFromEnvironment()
{
    const char* value = SDL_getenv("TAVREL_RENDERER");
    if (value == nullptr) return RendererChoice::AUTOMATIC;
    const CBString choice(value);
    if (choice == "software") return RendererChoice::SOFTWARE;
    if (choice == "accelerated") return RendererChoice::ACCELERATED;
    return RendererChoice::AUTOMATIC;
}

namespace {

// SDL's drivers that draw into memory: no display to accelerate.
bool headlessVideoDriver()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && (SDL_strcmp(driver, "dummy") == 0 || SDL_strcmp(driver, "offscreen") == 0);
}

// The OpenGL implementation behind an OpenGL renderer, when it is one of
// the software rasterisers (Mesa's llvmpipe, softpipe and swrast); empty
// for real hardware and for renderers that are not OpenGL.
CBString softwareRasteriser(SDL_Renderer* renderer)
{
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || SDL_strncmp(info.name, "opengl", 6) != 0) return CBString();
    using GetString = const unsigned char* (*)(unsigned int);
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!get_string) return CBString();
    constexpr unsigned int GL_RENDERER_NAME = 0x1F01;  // GL_RENDERER
    const unsigned char* name = get_string(GL_RENDERER_NAME);
    if (!name) return CBString();
    const CBString text(reinterpret_cast<const char*>(name));
    for (const char* rasteriser : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (text.find(rasteriser) != CBString::npos) return text;
    return CBString();
}

uint32_t frameDue(uint32_t, void*)
{
    // On the timer's thread: only the event; the main thread presents.
    MediaEvent due;
    due.kind = MediaEvent::FRAME_DUE;
    pushEvent(due);
    return 0;
}

}  // namespace

bool MediaWindow::createWindow(bool fullscreen)
{
    // Hidden until its renderer is chosen: trying the accelerated one may
    // mean a second window.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    window_ = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width_, height_, flags);
    return window_ != nullptr;
}

void MediaWindow::destroyRendererAndWindow()
{
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    // A window that had OpenGL unloads it with itself.
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
}

bool MediaWindow::tryAcceleratedRenderer(RendererChoice choice, bool fullscreen)
{
    if (choice == RendererChoice::AUTOMATIC) {
        if (headlessVideoDriver()) {
            renderer_note_ = "software (no display to accelerate)";
            return false;
        }
        // Without a graphics device an accelerated renderer could only be
        // a software rasteriser; not even loading one saves its memory
        // and its start-up time.
        if (!platform::hasGraphicsDevice()) {
            renderer_note_ = "software (no graphics device)";
            return false;
        }
    }
    if (createWindow(fullscreen))
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) {
        renderer_note_ = formatString("software (no accelerated renderer: %s)", SDL_GetError());
        destroyRendererAndWindow();
        return false;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(renderer_, &info);
    const CBString rasteriser = softwareRasteriser(renderer_);
    if (!rasteriser.empty() && choice == RendererChoice::AUTOMATIC) {
        // It would scale in software as well, only with a hundred
        // megabytes of compiler behind it.
        renderer_note_ = formatString("software (%s is the software rasteriser %s)", info.name, rasteriser.c_str());
        destroyRendererAndWindow();
        return false;
    }
    renderer_note_ = rasteriser.empty() ? formatString("%s (accelerated)", info.name)
                                        : formatString("%s (%s, as asked)", info.name, rasteriser.c_str());
    return true;
}

bool MediaWindow::createSoftwareRenderer(bool fullscreen)
{
    // SDL would otherwise put the window's own picture on OpenGL (and its
    // software rasteriser) behind the software renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (createWindow(fullscreen)) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    software_ = renderer_ != nullptr;
    return software_;
}

std::uint32_t MediaWindow::textureFormat() const
{
    // The software renderer copies the texture into the window's own
    // surface, row by row when both have one format and through a
    // per-pixel conversion otherwise. Our pixels are ARGB and the alpha
    // byte is never shown (the texture is drawn without blending), so a
    // window of 32-bit XRGB takes them as they are.
    const std::uint32_t window_format = software_ ? SDL_GetWindowPixelFormat(window_) : std::uint32_t(SDL_PIXELFORMAT_UNKNOWN);
    return window_format == SDL_PIXELFORMAT_RGB888 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
}

bool MediaWindow::open(int width, int height, bool fullscreen)
{
    width_ = width;
    height_ = height;
    const RendererChoice choice = rendererChoiceFromEnvironment();
    if (choice == RendererChoice::SOFTWARE) renderer_note_ = "software (TAVREL_RENDERER=software)";
    if (choice == RendererChoice::SOFTWARE || !tryAcceleratedRenderer(choice, fullscreen))
        createSoftwareRenderer(fullscreen);
    // The scaling is done here rather than by the renderer's logical size,
    // whose event filter would rescale only some pointer events (not those
    // posted by the program itself); toLogical() maps them all alike.
    if (renderer_) texture_ = SDL_CreateTexture(renderer_, textureFormat(), SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture_) {
        error_ = SDL_GetError();
        destroyRendererAndWindow();
        return false;
    }
    fullscreen_ = fullscreen;
    // A window opened in full screen leaves it at the logical size, where
    // the display puts it.
    windowed_place_ = Rect{0, 0, width, height};
    windowed_position_known_ = false;
    setUpPacing();
    SDL_ShowWindow(window_);
    // Until the screen is composed the logical screen is black.
    const std::vector<std::uint32_t> black(static_cast<size_t>(width) * height, 0);
    SDL_UpdateTexture(texture_, nullptr, black.data(), width * 4);
    present();
    return true;
}

void MediaWindow::setUpPacing()
{
    // SDL's software renderer reports vsync, yet never waits.
    SDL_RendererInfo info;
    vsync_ = !software_ && SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    SDL_DisplayMode mode;
    const int hz = SDL_GetWindowDisplayMode(window_, &mode) == 0 ? mode.refresh_rate : 0;
    refresh_interval_ms_ = FramePacer::intervalForRefreshRate(hz);
    // With vsync, presenting waits for the display and the timer only
    // guards against displays that do not make it wait (hidden windows);
    // at the full interval it would miss every other refresh.
    pacer_.setInterval(vsync_ ? refresh_interval_ms_ / 2 : refresh_interval_ms_);
    renderer_note_ += vsync_ ? formatString(", vsync at %d Hz", hz > 0 ? hz : int(FramePacer::DEFAULT_REFRESH_HZ))
                             : formatString(", at most one frame in %u ms", refresh_interval_ms_);
}

void MediaWindow::setFramePacing(bool on)
{
    pacer_.setInterval(!on ? 0 : vsync_ ? refresh_interval_ms_ / 2 : refresh_interval_ms_);
}

std::uint32_t MediaWindow::msUntilNextFrame() const { return renderer_ ? pacer_.delayAt(getTicks()) : 0; }

void MediaWindow::setTitle(const CBString& title)
{
    if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

CBString MediaWindow::title() const { return window_ ? CBString(SDL_GetWindowTitle(window_)) : CBString(); }

void MediaWindow::setIcon(const ImagePixels& icon)
{
    if (!window_ || icon.pixels.empty()) return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(icon.pixels.data()), icon.width, icon.height, 32, icon.width * 4,
        SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
}

Rect MediaWindow::currentPlace() const
{
    Rect place{0, 0, 0, 0};
    if (displayServerPlace(window_, place)) return place;
    SDL_GetWindowPosition(window_, &place.x, &place.y);
    SDL_GetWindowSize(window_, &place.w, &place.h);
    return place;
}

bool MediaWindow::setFullscreen(bool on)
{
    if (!window_) return false;
    if (on == fullscreen_) return true;
    if (on) {
        windowed_place_ = currentPlace();
        windowed_position_known_ = true;
    }
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
    if (on) {
        // No window manager made the window cover the display (SDL has
        // waited for one): cover it directly, or SDL, which takes the
        // window for display-sized, draws a cropped picture into it.
        SDL_Rect display;
        Rect real{0, 0, 0, 0};
        if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &display) == 0 &&
            displayServerPlace(window_, real) &&
            (real.x != display.x || real.y != display.y || real.w != display.w || real.h != display.h))
            placeOnDisplayServer(window_, Rect{display.x, display.y, display.w, display.h});
    } else {
        // Without a window manager nothing gives the window its old size
        // and place back, and SDL goes on taking it for display-sized.
        const Rect& was = windowed_place_;
        int sdl_w = 0, sdl_h = 0;
        SDL_GetWindowSize(window_, &sdl_w, &sdl_h);
        Rect now = currentPlace();
        if (sdl_w != was.w || sdl_h != was.h || now.w != was.w || now.h != was.h)
            SDL_SetWindowSize(window_, was.w, was.h);
        if (windowed_position_known_ && displayServerPlace(window_, now) && (now.x != was.x || now.y != was.y))
            SDL_SetWindowPosition(window_, was.x, was.y);
    }
    fullscreen_ = on;
    ++fullscreen_switches_;
    present();
    return true;
}

namespace {

// The largest rectangle of the logical aspect that fits `outer`, centred.
SDL_Rect fitKeepingAspect(int logical_w, int logical_h, int outer_w, int outer_h)
{
    SDL_Rect r{0, 0, outer_w, outer_h};
    if (logical_w <= 0 || logical_h <= 0 || outer_w <= 0 || outer_h <= 0) return r;
    // Compare outer_w / outer_h with logical_w / logical_h without division.
    if (int64_t(outer_w) * logical_h > int64_t(outer_h) * logical_w) {
        r.w = int(int64_t(outer_h) * logical_w / logical_h);
        r.x = (outer_w - r.w) / 2;
    } else {
        r.h = int(int64_t(outer_w) * logical_h / logical_w);
        r.y = (outer_h - r.h) / 2;
    }
    return r;
}

// The parts of an outer_w x outer_h target that `inner` (inside it) leaves
// uncovered: at most four rectangles, written to `bars`; their count.
int barsAround(const SDL_Rect& inner, int outer_w, int outer_h, SDL_Rect bars[4])
{
    int count = 0;
    const int right = inner.x + inner.w, bottom = inner.y + inner.h;
    if (inner.x > 0) bars[count++] = SDL_Rect{0, 0, inner.x, outer_h};
    if (right < outer_w) bars[count++] = SDL_Rect{right, 0, outer_w - right, outer_h};
    if (inner.y > 0) bars[count++] = SDL_Rect{inner.x, 0, inner.w, inner.y};
    if (bottom < outer_h) bars[count++] = SDL_Rect{inner.x, bottom, inner.w, outer_h - bottom};
    return count;
}

}  // namespace

void MediaWindow::upload(const SurfaceView& screen, const Rect* rects, int count)
{
    if (!texture_ || screen.empty() || screen.width_px < width_ || screen.height_px < height_) return;
    for (int i = 0; i < count; ++i) {
        const int x0 = std::max(0, rects[i].x), y0 = std::max(0, rects[i].y);
        const int x1 = int(std::min<int64_t>(width_, int64_t(rects[i].x) + rects[i].w));
        const int y1 = int(std::min<int64_t>(height_, int64_t(rects[i].y) + rects[i].h));
        if (x1 <= x0 || y1 <= y0) continue;
        const SDL_Rect area{x0, y0, x1 - x0, y1 - y0};
        SDL_UpdateTexture(texture_, &area, screen.row(y0) + x0, screen.pitch_px * 4);
    }
}

void MediaWindow::drawFrame() const
{
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    const SDL_Rect dst = fitKeepingAspect(width_, height_, out_w, out_h);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    if (software_) {
        // Clearing would write every pixel of the window once more only
        // for the picture to cover it: only the bars are painted.
        SDL_Rect bars[4];
        const int count = barsAround(dst, out_w, out_h, bars);
        if (count > 0) SDL_RenderFillRects(renderer_, bars, count);
    } else {
        SDL_RenderClear(renderer_);
    }
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
}

void MediaWindow::present()
{
    if (!renderer_) return;
    const std::uint32_t delay = pacer_.delayAt(getTicks());
    if (delay > 0) {
        frame_held_ = true;
        if (frame_timer_ == 0) frame_timer_ = addTimer(delay, frameDue, nullptr);
        // Without a timer the frame would be lost: better too soon.
        if (frame_timer_ != 0) return;
    }
    // The frame shows now: a timer still armed for a held one is spent.
    frame_held_ = false;
    removeTimer(frame_timer_);
    frame_timer_ = 0;
    drawFrame();
    SDL_RenderPresent(renderer_);
    const std::uint32_t gap = pacer_.presented(getTicks());
    if (vsync_ && pacer_.interval() != 0 && gap < refresh_interval_ms_ * 3 / 4) {
        // Presenting did not wait for the display after all: the timer
        // alone keeps the frames apart from now on.
        vsync_ = false;
        pacer_.setInterval(refresh_interval_ms_);
    }
}

void MediaWindow::presentHeldFrame()
{
    frame_timer_ = 0;
    if (frame_held_) present();
}

bool MediaWindow::readScreen(ImagePixels& out) const
{
    if (!renderer_ || width_ <= 0 || height_ <= 0) return false;
    drawFrame();
    int out_w = 0, out_h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &out_w, &out_h) != 0 || out_w <= 0 || out_h <= 0) return false;
    std::vector<std::uint32_t> shown(static_cast<size_t>(out_w) * out_h);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shown.data(), out_w * 4) != 0) return false;
    const SDL_Rect v = fitKeepingAspect(width_, height_, out_w, out_h);
    out.width = width_;
    out.height = height_;
    out.pixels.assign(static_cast<size_t>(width_) * height_, 0);
    for (int y = 0; y < height_; ++y) {
        const int sy = v.y + int((int64_t(y) * 2 + 1) * v.h / (2 * int64_t(height_)));
        for (int x = 0; x < width_; ++x) {
            const int sx = v.x + int((int64_t(x) * 2 + 1) * v.w / (2 * int64_t(width_)));
            out.pixels[static_cast<size_t>(y) * width_ + x] = shown[static_cast<size_t>(sy) * out_w + sx];
        }
    }
    return true;
}

Rect MediaWindow::viewport() const
{
    int w = 0, h = 0;
    windowSize(w, h);
    const SDL_Rect r = fitKeepingAspect(width_, height_, w, h);
    return Rect{r.x, r.y, r.w, r.h};
}

void MediaWindow::toLogical(int& x, int& y) const
{
    const Rect v = viewport();
    if (v.w <= 0 || v.h <= 0 || width_ <= 0 || height_ <= 0) return;
    // floor((x - left) * logical / shown) picks the logical pixel whose
    // scaled square contains the point.
    auto map = [](int p, int start, int shown, int logical) {
        int64_t q = (int64_t(p) - start) * logical;
        q = q >= 0 ? q / shown : -1;
        return int(std::min<int64_t>(logical - 1, std::max<int64_t>(0, q)));
    };
    x = map(x, v.x, v.w, width_);
    y = map(y, v.y, v.h, height_);
}

void MediaWindow::warpPointer(int x, int y)
{
    if (!window_ || width_ <= 0 || height_ <= 0) return;
    const Rect v = viewport();
    // The centre of the logical pixel's square on the window.
    const int wx = v.x + int((int64_t(x) * 2 + 1) * v.w / (2 * int64_t(width_)));
    const int wy = v.y + int((int64_t(y) * 2 + 1) * v.h / (2 * int64_t(height_)));
    SDL_WarpMouseInWindow(window_, wx, wy);
}

void MediaWindow::logicalSize(int& width, int& height) const
{
    width = height = 0;
    if (renderer_) {
        width = width_;
        height = height_;
    }
}

void MediaWindow::windowSize(int& width, int& height) const
{
    width = height = 0;
    if (window_) SDL_GetWindowSize(window_, &width, &height);
}

void MediaWindow::resize(int width, int height)
{
    if (window_) SDL_SetWindowSize(window_, width, height);
}

void MediaWindow::startTextInput(const Rect& area)
{
    const Rect v = viewport();
    if (width_ > 0 && height_ > 0) {
        SDL_Rect shown{v.x + int(int64_t(area.x) * v.w / width_), v.y + int(int64_t(area.y) * v.h / height_),
                       int(int64_t(area.w) * v.w / width_), int(int64_t(area.h) * v.h / height_)};
        SDL_SetTextInputRect(&shown);
    }
    SDL_StartTextInput();
}

void MediaWindow::stopTextInput() { SDL_StopTextInput(); }

}  // namespace media
