#include "media/MediaWindow.h"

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
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

bool MediaWindow::open(int width, int height, bool fullscreen)
{
    width_ = width;
    height_ = height;
    Uint32 flags = SDL_WINDOW_RESIZABLE | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    window_ = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    // Flags 0: any renderer will do, the software one included (headless
    // displays offer no accelerated one).
    // The scaling is done here rather than by the renderer's logical size,
    // whose event filter would rescale only some pointer events (not those
    // posted by the program itself); toLogical() maps them all alike.
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_) {
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    }
    if (!texture_) {
        error_ = SDL_GetError();
        return false;
    }
    fullscreen_ = fullscreen;
    // Until the screen is composed the logical screen is black.
    const std::vector<std::uint32_t> black(static_cast<size_t>(width) * height, 0);
    SDL_UpdateTexture(texture_, nullptr, black.data(), width * 4);
    present();
    return true;
}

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

bool MediaWindow::setFullscreen(bool on)
{
    if (!window_) return false;
    if (on == fullscreen_) return true;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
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

void MediaWindow::present()
{
    if (!renderer_) return;
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    const SDL_Rect dst = fitKeepingAspect(width_, height_, out_w, out_h);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    SDL_RenderPresent(renderer_);
}

bool MediaWindow::readScreen(ImagePixels& out) const
{
    if (!renderer_ || width_ <= 0 || height_ <= 0) return false;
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

}  // namespace media
