#include "media/MediaWindow.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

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
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ && SDL_RenderSetLogicalSize(renderer_, width, height) == 0) {
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    }
    if (!texture_) {
        error_ = SDL_GetError();
        return false;
    }
    fullscreen_ = fullscreen;
    // Until the screen is composed the logical screen is black.
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
        std::memset(pixels, 0, static_cast<size_t>(pitch) * height);
        SDL_UnlockTexture(texture_);
    }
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
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
    fullscreen_ = on;
    present();
    return true;
}

void MediaWindow::present()
{
    if (!renderer_) return;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

void MediaWindow::logicalSize(int& width, int& height) const
{
    width = height = 0;
    if (renderer_) SDL_RenderGetLogicalSize(renderer_, &width, &height);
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
