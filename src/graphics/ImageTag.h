#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "common/StringUtil.h"
#include "graphics/AnimationInfo.h"

// Reading the tagged picture names of the scripts (":a/3,100,0;pic.png",
// ":s/20,20,0;#FFFFFF#888888Start", ">64,32,#FF0000", ...) into the fields
// of an AnimationInfo. Pure: no file is touched and nothing is printed; the
// caller reports what the result says.

// What the tag reader needs from the running interpreter.
struct ImageTagContext {
    int default_trans_mode = AnimationInfo::TRANS_TOPLEFT;  // `transmode` of the script
    bool force_copy = false;  // the caller asks for copy mode; a tag still wins
    // Glyph size and pitch of the text window font, used by ":s" without "/".
    int font_size_x = 26;
    int font_size_y = 26;
    int font_pitch = 0;
    // The script's expression readers; they advance the pointer. Without
    // them a number is an optional sign and decimal digits, and a "$" text
    // is taken literally.
    std::function<int(const char** p)> read_int;
    std::function<CBString(const char** p)> read_str;
};

struct ImageTagResult {
    enum Status {
        OK,
        ZERO_CELLS,      // the cell part gave 0 cells: nothing is to be loaded
        TOO_MANY_CELLS,  // more cells than an image can have columns
        BAD_COLOUR,      // a "#" that is not followed by six hex digits
    };
    Status status = OK;
    CBString message;  // the line to report when status is not OK
    bool ok() const { return status == OK; }
};

// More cells than this cannot fit into any image we are willing to allocate
// (every cell needs a column).
constexpr int MAX_TAG_CELLS = MAX_IMAGE_SIDE_PX;

// Parses anim.image_name into anim's tag fields (removeTag() first). Nothing
// happens when image_name is empty.
ImageTagResult parseTaggedString(AnimationInfo& anim, const ImageTagContext& context);

// "#RRGGBB" at text[0..6]; false when it is not exactly that.
bool readHexColour(const char* text, Rgb& colour);

// A generated rectangle ">W,H,#RRGGBB#RRGGBB...".
struct RectangleSpec {
    int width = 0;
    int height = 0;
    std::vector<Rgb> colours;
};

struct RectangleParse {
    enum Status { OK, INCOMPLETE, BAD_COLOUR };
    Status status = INCOMPLETE;
    RectangleSpec spec;
};

// Reads the generated-rectangle form (the leading ">" included). A name that
// ends before the comma after its height is INCOMPLETE.
RectangleParse parseRectangleSpec(const CBString& name);

// The W x H image in equal vertical stripes, one per colour, alpha 255;
// without colours every pixel stays 0. None when the size is not allowed.
std::unique_ptr<ImageBuffer> createRectangleImage(const RectangleSpec& spec);

// Whether a decoded picture's alpha channel is to be used, given what the
// decoder found. `png_mask_type` 0 detects, 1 always uses a decoded alpha
// channel, 2 never does.
struct DecodedAlphaInfo {
    bool has_alpha_channel = false;  // the picture came with an alpha mask
    bool has_color_key = false;      // ... or with a colour key (no alpha mask)
    uint32_t color_key = 0;          // its colour, 0x00RRGGBB
    bool has_palette = false;
};
bool detectAlpha(const SurfaceView& picture, const DecodedAlphaInfo& info, int png_mask_type);
