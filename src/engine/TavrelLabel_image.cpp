// Image loading and image tags: tagged names into pictures, the file lookup
// through the current reader, and alpha detection.

#include "engine/TavrelLabel.h"

#include "archive/GameFiles.h"
#include "graphics/AnimationInfo.h"
#include "graphics/ImageTag.h"

#include <cstdio>
#include <vector>

namespace {

// Built-in names that a game may leave out without a complaint.
bool isOptionalCursorFile(const CBString& name)
{
    static const char* const NAMES[] = {"uoncur.bmp", "uoffcur.bmp", "doncur.bmp",
                                        "doffcur.bmp", "cursor0.bmp", "cursor1.bmp"};
    const CBString lower = toLowerAscii(name);
    for (const char* optional : NAMES) {
        if (lower == optional) return true;
    }
    return false;
}

bool extensionIsJpg(const CBString& name)
{
    const size_t dot = name.rfind('.');
    return dot != CBString::npos && toLowerAscii(name.substr(dot + 1)) == "jpg";
}

// The file log as the file service records into it: the interpreter's
// switch, and the script store's log.
class EngineFileLog : public FileLogRecorder {
public:
    EngineFileLog(const bool& on, ScriptHandler& store) : on_(on), store_(store) {}
    bool isOn() const override { return on_; }
    void record(const CBString& name) override { store_.file_log.add(name, store_); }

private:
    const bool& on_;
    ScriptHandler& store_;
};

// Every picture held at once counts against one limit, checked with the
// size a header or rectangle claims before any memory is taken for it, so
// a script that fills sprite after sprite with large pictures stops with a
// script error instead of taking all memory. Sizes beyond what one picture
// may be are left to the decoder, which refuses them with its own message.
void checkPictureRoom(const TavrelLabel& engine, const CBString& name, int width_px, int height_px)
{
    if (!isAllowedImageSize(width_px, height_px)) return;
    const int64_t limit = engine.script_h.limits.picture_bytes;
    const int64_t wanted = int64_t(width_px) * height_px * int64_t(sizeof(uint32_t));
    if (ImageBuffer::liveBytes() + wanted <= limit) return;
    engine.errorAndExit(formatString("picture [%s] passes the limit of %lld bytes in all pictures", name.c_str(),
                                     static_cast<long long>(limit)));
}

}  // namespace

void TavrelLabel::parseTaggedString(AnimationInfo* anim, bool force_copy)
{
    if (anim == nullptr) return;
    ImageTagContext context;
    context.default_trans_mode = settings.transmode;
    context.force_copy = force_copy;
    context.read_int = [this](const char** p) { return script_h.parseIntExpression(p); };
    context.read_str = [this](const char** p) { return script_h.parseStr(p); };
    // ":s" without its own sizes takes the text window's type.
    const Fontinfo& window_font = text_display.sentence_font;
    context.font_size_x = context.font_size_y = window_font.effectiveSize();
    context.font_pitch = window_font.pitch_x;
    const ImageTagResult result = ::parseTaggedString(*anim, context);
    if (result.status == ImageTagResult::BAD_COLOUR) errorAndExit(result.message);
    if (!result.ok()) std::fputs(result.message.c_str(), stderr);
}

void TavrelLabel::setupAnimationInfo(AnimationInfo* anim, Fontinfo* font)
{
    if (anim == nullptr) return;
    anim->deleteImage();
    anim->is_absolute = true;
    if (anim->trans_mode == AnimationInfo::TRANS_STRING) {
        setupStringSprite(anim, font);
        return;
    }
    // A record with no cells (a failed tag) has nothing to load.
    if (anim->num_of_cells < 1) return;

    bool has_alpha = false;
    media::DecodedPicture picture = loadImage(anim->file_name, &has_alpha);
    if (picture.empty()) return;
    media::DecodedPicture mask;
    if (anim->trans_mode == AnimationInfo::TRANS_MASK) mask = loadImage(anim->mask_file_name);
    const SurfaceView mask_view = mask.view();
    anim->setupImage(picture.view(), mask.empty() ? nullptr : &mask_view, has_alpha, 1, 1);
}

media::DecodedPicture TavrelLabel::loadImage(const CBString& name, bool* has_alpha)
{
    media::DecodedPicture picture;
    if (has_alpha) *has_alpha = false;
    if (name.empty()) return picture;
    if (name[0] == '>') {
        const RectangleParse parse = parseRectangleSpec(name);
        if (parse.status == RectangleParse::BAD_COLOUR) {
            errorAndExit(formatString("readColour: not a #RRGGBB colour in [%s]", name.c_str()));
        }
        if (parse.status != RectangleParse::OK) return picture;
        checkPictureRoom(*this, name, parse.spec.width, parse.spec.height);
        std::unique_ptr<ImageBuffer> image = createRectangleImage(parse.spec);
        if (!image) return picture;
        picture.width = image->width();
        picture.height = image->height();
        picture.pixels.assign(image->pixels(), image->pixels() + size_t(picture.width) * size_t(picture.height));
        picture.alpha.has_alpha_channel = true;  // made in the work-surface format
    } else {
        picture = createSurfaceFromFile(name);
    }
    if (has_alpha && !picture.empty()) *has_alpha = detectAlpha(picture.view(), picture.alpha, options.png_mask_type);
    return picture;
}

media::DecodedPicture TavrelLabel::createSurfaceFromFile(const CBString& name, int* location)
{
    media::DecodedPicture picture;
    EngineFileLog file_log(settings.filelog_flag, script_h);
    // Names that climb out of the game folder are not looked up at all.
    const GameFileRead file =
        GameFiles(&archive_path, script_h.cBR.get(), &file_log).read(name, GameFileKind::PICTURE);
    if (file.status == GameFileRead::NOT_FOUND || (file.ok() && file.bytes.empty())) {
        if (!isOptionalCursorFile(name)) std::fprintf(stderr, " *** can't find file [%s] ***\n", name.c_str());
        return picture;
    }
    if (file.status == GameFileRead::UNREADABLE && !file.bytes.empty()) {
        // What arrived is decoded all the same; the decoder tells whether
        // it is enough.
        if (!file.path.empty()) std::fprintf(stderr, "Warning: error reading from %s\n", file.path.c_str());
    } else if (!file.ok()) {
        std::fprintf(stderr, " *** can't load file [%s]: %s ***\n", name.c_str(), file.reason());
        return picture;
    }
    if (location) *location = file.location;
    const std::vector<unsigned char>& bytes = file.bytes;
    const size_t got = bytes.size();

    int claimed_w = 0, claimed_h = 0;
    if (media::readPictureSize(bytes.data(), got, claimed_w, claimed_h))
        checkPictureRoom(*this, name, claimed_w, claimed_h);
    CBString error;
    if (media::decodePicture(bytes.data(), got, false, picture, error)) return picture;
    if (extensionIsJpg(name)) {
        std::fprintf(stderr, " *** force-loading a JPEG image [%s]\n", name.c_str());
        if (media::decodePicture(bytes.data(), got, true, picture, error)) return picture;
    }
    std::fprintf(stderr, " *** can't load file [%s]: %s ***\n", name.c_str(), error.c_str());
    return picture;
}

namespace {

// Where a picture side of `picture` px goes on a screen side of `screen` px:
// a wider picture gives its middle, a narrower one is placed in the middle.
void centreSpan(int picture, int screen, int& src, int& dst, int& length)
{
    src = picture > screen ? (picture - screen) / 2 : 0;
    dst = picture > screen ? 0 : (screen - picture) / 2;
    length = picture > screen ? screen : picture;
}

}  // namespace

void TavrelLabel::createBackground(AnimationInfo* bg)
{
    if (bg == nullptr) return;
    bg->num_of_cells = 1;
    bg->trans_mode = AnimationInfo::TRANS_COPY;
    bg->pos.x = 0;
    bg->pos.y = 0;
    bg->allocImage(screen_width, screen_height);

    const CBString name = bg->file_name;
    bool plain_colour = true;
    Rgb colour;
    if (name == "white") {
        colour = Rgb{0xFF, 0xFF, 0xFF};
    } else if (name == "black") {
        colour = Rgb{0, 0, 0};
    } else if (!name.empty() && name[0] == '#') {
        const RGBColor read = readColour(name);
        colour = Rgb{read.r, read.g, read.b};
    } else {
        plain_colour = false;
    }
    if (plain_colour) {
        bg->fill_color = colour;
        bg->fill(colour.r, colour.g, colour.b, 0xFF);
        return;
    }

    AnimationInfo picture;
    picture.image_name = name;
    parseTaggedString(&picture);
    picture.trans_mode = AnimationInfo::TRANS_COPY;
    setupAnimationInfo(&picture);
    bg->fill(0, 0, 0, 0xFF);
    if (!picture.image_surface) return;
    const SurfaceView view = picture.imageView();
    Rect src, dst;
    centreSpan(view.width_px, screen_width, src.x, dst.x, src.w);
    centreSpan(view.height_px, screen_height, src.y, dst.y, src.h);
    dst.w = src.w;
    dst.h = src.h;
    bg->copySurface(view, &src, &dst);
}
