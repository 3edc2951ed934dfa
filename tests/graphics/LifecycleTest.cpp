/*
 * Tests AnimationInfo across its life: the defaults of a new record and of reset, removeTag and
 * remove, shallow copies that share an image, showing updates, cell clamping, stepping through
 * loop modes, image allocation, fill and copySurface. expectInitialState holds the one list of
 * defaults that both a new record and reset must give. Canvas and giveImage supply target surfaces
 * and preset images. The InUse tests start threads that hold or blend the record, to check that
 * reset waits on the in_use counter and that blends leave it balanced.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "GraphicsTestUtil.h"
#include "graphics/AnimationInfo.h"

namespace {

// Leaves out is_copy, trans_mode, use_affine and in_use, because reset keeps use_affine and those
// fields are checked only for a new record.
void expectInitialState(const AnimationInfo& info)
{
    EXPECT_FALSE(info.image_surface);
    EXPECT_TRUE(info.image_name.empty());
    EXPECT_TRUE(info.file_name.empty());
    EXPECT_TRUE(info.mask_file_name.empty());
    EXPECT_EQ(info.current_cell, 0);
    EXPECT_EQ(info.num_of_cells, 0);
    EXPECT_EQ(info.remaining_time, 0);
    EXPECT_FALSE(info.is_animatable);
    EXPECT_TRUE(info.fit_to_text);
    EXPECT_TRUE(info.size_to_drawn_text);
    EXPECT_FALSE(info.center_text);
    EXPECT_EQ(info.direction, 1);
    EXPECT_EQ(info.fill_color, Rgb{});
    EXPECT_EQ(info.visible_when, 0);
    EXPECT_EQ(info.rot, 0);
    EXPECT_EQ(info.scale_x, 0);
    EXPECT_EQ(info.scale_y, 0);
    EXPECT_EQ(info.blending_mode, 0);
    EXPECT_EQ(info.font_size_x, -1);
    EXPECT_EQ(info.font_size_y, -1);
    EXPECT_EQ(info.font_pitch, -1);
    EXPECT_EQ(info.trans, 256);
    EXPECT_EQ(info.orig_pos, Rect{});
    EXPECT_EQ(info.pos, Rect{});
    EXPECT_TRUE(info.is_absolute);
    EXPECT_FALSE(info.visible);
    EXPECT_FALSE(info.showing);
    EXPECT_TRUE(info.mode_visible);
    EXPECT_EQ(info.mat[0][0], 1000);
    EXPECT_EQ(info.mat[0][1], 0);
    EXPECT_EQ(info.mat[1][0], 0);
    EXPECT_EQ(info.mat[1][1], 1000);
}

TEST(Lifecycle, NewRecordIsInItsInitialState)
{
    AnimationInfo info;
    expectInitialState(info);
    EXPECT_FALSE(info.is_copy);
    EXPECT_EQ(info.trans_mode, AnimationInfo::TRANS_TOPLEFT);
    EXPECT_FALSE(info.use_affine);
    EXPECT_EQ(info.in_use, 0);
}

TEST(Lifecycle, ResetRestoresEverythingButAffineUse)
{
    AnimationInfo info;
    // An empty pixel list still allocates the 4 x 2 surface; it just writes no pixels.
    giveImage(info, 4, 2, 2, {});
    info.image_name = ":c;cg/a.png";
    info.file_name = "cg/a.png";
    info.mask_file_name = "cg/m.png";
    info.current_cell = 1;
    info.remaining_time = 30;
    info.is_animatable = true;
    info.fit_to_text = info.size_to_drawn_text = false;
    info.center_text = true;
    info.direction = -1;
    info.fill_color = Rgb{1, 2, 3};
    info.visible_when = 2;
    info.rot = 45;
    info.scale_x = info.scale_y = 50;
    info.blending_mode = 1;
    info.font_size_x = info.font_size_y = info.font_pitch = 20;
    info.trans = 100;
    info.orig_pos = Rect{1, 2, 3, 4};
    info.pos.x = 9;
    info.is_absolute = false;
    info.visible = info.showing = true;
    info.mode_visible = false;
    info.mat[0][1] = 5;
    // Set so that the check after reset can show use_affine survives it while everything else
    // returns to its default.
    info.use_affine = true;

    info.reset();
    expectInitialState(info);
    EXPECT_TRUE(info.use_affine);
}

TEST(Lifecycle, RemoveTagKeepsTheImageAndName)
{
    AnimationInfo info;
    giveImage(info, 2, 1, 2, {});
    info.image_name = "x.png";
    info.file_name = "x.png";
    info.current_cell = 1;
    info.is_animatable = true;
    // removeTag clears what parsing produced (file name, cells, current cell, animatable) but
    // keeps the surface and image_name; remove() then drops those two as well.
    info.removeTag();
    EXPECT_TRUE(info.image_surface);
    EXPECT_EQ(info.image_name, "x.png");
    EXPECT_TRUE(info.file_name.empty());
    EXPECT_EQ(info.num_of_cells, 0);
    EXPECT_EQ(info.current_cell, 0);
    EXPECT_FALSE(info.is_animatable);

    info.remove();
    EXPECT_FALSE(info.image_surface);
    EXPECT_TRUE(info.image_name.empty());
}

TEST(Lifecycle, ShallowCopySharesTheImageAndNeverFreesIt)
{
    auto original = std::make_unique<AnimationInfo>();
    giveImage(*original, 2, 1, 1, {0xFF000001, 0xFF000002});
    original->pos.x = 7;
    original->in_use = 0;

    // Both the copy constructor and assignment mark the target as a copy, never the source, and
    // share the same surface pointer.
    AnimationInfo copy(*original);
    EXPECT_TRUE(copy.is_copy);
    EXPECT_FALSE(original->is_copy);
    EXPECT_EQ(copy.image_surface, original->image_surface);
    EXPECT_EQ(copy.pos.x, 7);

    AnimationInfo other;
    other = *original;
    EXPECT_TRUE(other.is_copy);
    // Deleting the image through a copy leaves the owner's surface and pixels intact.
    other.deleteImage();
    ASSERT_TRUE(original->image_surface);
    EXPECT_EQ(original->image_surface->at(1, 0), 0xFF000002u);

    // The owner goes away while the copy still draws: the copy's image stays
    // valid instead of dangling.
    original.reset();
    Canvas canvas(2, 1);
    // With the owner destroyed, the copy still blends both opaque pixels verbatim at trans 256, so
    // the shared image outlives its first owner.
    copy.blendOnSurface(canvas.view(), 0, 0, canvas.bounds(), 256);
    EXPECT_EQ(canvas.pixels, (std::vector<uint32_t>{0xFF000001, 0xFF000002}));
}

TEST(Lifecycle, UpdateShowingReportsChanges)
{
    AnimationInfo info;
    // update_showing returns true only when showing changes. Showing here follows visible and
    // mode_visible together, so the second call with nothing changed returns false.
    EXPECT_FALSE(info.update_showing());
    info.visible = true;
    EXPECT_TRUE(info.update_showing());
    EXPECT_TRUE(info.showing);
    EXPECT_FALSE(info.update_showing());
    info.mode_visible = false;
    EXPECT_TRUE(info.update_showing());
    EXPECT_FALSE(info.showing);
}

TEST(Lifecycle, SetCellClamps)
{
    AnimationInfo info;
    info.num_of_cells = 3;
    // Requests are clamped to 0..num_of_cells-1: -5 gives 0, and 3 or 100 give 2 with three cells.
    const int cases[][2] = {{-5, 0}, {0, 0}, {2, 2}, {3, 2}, {100, 2}};
    for (const auto& c : cases) {
        info.setCell(c[0]);
        EXPECT_EQ(info.current_cell, c[1]) << c[0];
    }
    // With no cells, any request leaves current_cell at 0.
    info.num_of_cells = 0;
    info.setCell(4);
    EXPECT_EQ(info.current_cell, 0);
}

struct AnimationCase {
    const char* name;
    int loop_mode;
    int cells;
    // The current cell expected after each proceedAnimation call, paired by index with whether
    // that call reports a change.
    std::vector<int> cells_visited;
    std::vector<bool> changed;
};

// Loop mode 0 wraps from the last cell to 0, and 1 stops on the last cell and reports no further
// change. Mode 2 reverses at both ends, so three cells go 1,2,1,0,1, and mode 3 never moves. A
// single cell never changes in mode 0 either.
const AnimationCase ANIMATION_CASES[] = {
    {"PingPongThree", 2, 3, {1, 2, 1, 0, 1, 2, 1}, {true, true, true, true, true, true, true}},
    {"PingPongTwo", 2, 2, {1, 0, 1, 0}, {true, true, true, true}},
    {"Cycle", 0, 3, {1, 2, 0, 1}, {true, true, true, true}},
    {"OnceStopsOnLast", 1, 3, {1, 2, 2, 2}, {true, true, false, false}},
    {"NoAnimation", 3, 3, {0, 0}, {false, false}},
    {"SingleCell", 0, 1, {0, 0}, {false, false}},
};

class Animation : public ::testing::TestWithParam<AnimationCase> {};

TEST_P(Animation, VisitsCellsAndTakesTheirDurations)
{
    const AnimationCase& c = GetParam();
    AnimationInfo info;
    info.loop_mode = c.loop_mode;
    info.num_of_cells = c.cells;
    // The durations are chosen so that after a change remaining_time is 100 * (cell + 1); for
    // example, reaching cell 2 gives 300.
    info.duration_list = {100, 200, 300};
    for (std::size_t i = 0; i < c.cells_visited.size(); ++i) {
        EXPECT_EQ(info.proceedAnimation(), c.changed[i]) << "step " << i;
        EXPECT_EQ(info.current_cell, c.cells_visited[i]) << "step " << i;
        if (c.changed[i]) {
            EXPECT_EQ(info.remaining_time, 100 * (info.current_cell + 1)) << "step " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(LoopModes, Animation, ::testing::ValuesIn(ANIMATION_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Animation, ShortDurationListGivesZeroNotACrash)
{
    AnimationInfo info;
    info.num_of_cells = 3;
    // Stepping to cell 1 with only one duration gives remaining_time 0.
    info.duration_list = {50};
    EXPECT_TRUE(info.proceedAnimation());
    EXPECT_EQ(info.remaining_time, 0);
}

TEST(ImageStorage, AllocImageReusesOnlyTheSameSize)
{
    AnimationInfo info;
    info.num_of_cells = 2;
    info.is_absolute = false;
    // With two cells, pos.w is the image width over the cell count: 6 / 2 = 3. Allocation also
    // sets is_absolute.
    info.allocImage(6, 3);
    ASSERT_TRUE(info.image_surface);
    EXPECT_TRUE(info.is_absolute);
    EXPECT_EQ(info.pos.w, 3);
    EXPECT_EQ(info.pos.h, 3);
    const ImageBuffer* first = info.image_surface.get();
    // The same size keeps the same buffer. A new width reallocates and gives pos.w = 4 / 2 = 2,
    // and a width of 0 drops the image.
    info.allocImage(6, 3);
    EXPECT_EQ(info.image_surface.get(), first);
    info.allocImage(4, 3);
    EXPECT_EQ(info.image_surface->width(), 4);
    EXPECT_EQ(info.pos.w, 2);
    info.allocImage(0, 3);
    EXPECT_FALSE(info.image_surface);
}

TEST(ImageStorage, FillSetsEveryPixel)
{
    AnimationInfo info;
    // Called before any image exists, fill does nothing.
    info.fill(1, 2, 3, 4);  // no image: nothing
    giveImage(info, 2, 2, 1, {});
    // Arguments r, g, b, a pack as a<<24 | r<<16 | g<<8 | b: 0x78123456.
    info.fill(0x12, 0x34, 0x56, 0x78);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(info.image_surface->pixels()[i], 0x78123456u);
}

TEST(ImageStorage, CopySurfaceIsVerbatimAndCutToBothSurfaces)
{
    AnimationInfo info;
    giveImage(info, 3, 2, 1, {0, 0, 0, 0, 0, 0});
    Canvas src(3, 2);
    src.pixels = {0x01000001, 0x02000002, 0x03000003, 0x04000004, 0x05000005, 0x06000006};

    // A zero-size target rect at (1,1) copies from the source origin into the image at (1,1). Only
    // the two columns left in that row take pixels, and alpha is copied, not blended.
    const Rect to{1, 1, 0, 0};
    info.copySurface(src.view(), nullptr, &to);
    EXPECT_EQ(std::vector<uint32_t>(info.image_surface->pixels(), info.image_surface->pixels() + 6),
              (std::vector<uint32_t>{0, 0, 0, 0, 0x01000001, 0x02000002}));

    // A source rect clipped to columns 1-2 of both rows lands at the image origin. Column 2 keeps
    // what the previous copy left, 0x02000002 at (2,1).
    const Rect from{1, 0, 5, 5};
    info.copySurface(src.view(), &from, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(info.image_surface->pixels(), info.image_surface->pixels() + 6),
              (std::vector<uint32_t>{0x02000002, 0x03000003, 0, 0x05000005, 0x06000006, 0x02000002}));

    // A source rect starting past the right edge copies nothing; so does one at x = -1, and the
    // image stays all zero.
    const Rect outside{3, 0, 1, 1};
    info.fill(0, 0, 0, 0);
    info.copySurface(src.view(), &outside, nullptr);
    const Rect negative{-1, 0, 2, 2};
    info.copySurface(src.view(), &negative, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(info.image_surface->pixels(), info.image_surface->pixels() + 6),
              std::vector<uint32_t>(6, 0));
}

// The movie thread holds the record for a moment; reset waits for it.
TEST(InUse, ResetWaitsForARunningBlend)
{
    AnimationInfo info;
    giveImage(info, 1, 1, 1, {0xFF000000});
    std::atomic<bool> released{false};
    // in_use is raised before the thread starts. The thread sets released before decrementing, so
    // released being true once reset returns shows reset waited for it.
    info.in_use = 1;
    std::thread movie([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        released = true;
        --info.in_use;
    });
    ::testing::internal::CaptureStderr();
    info.reset();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(released);
    EXPECT_FALSE(info.image_surface);
    EXPECT_EQ(err, "Resetting an AnimationInfo that's still in use! Don't worry, I noticed in time.\n");
    movie.join();
}

TEST(InUse, GivesUpOnADeadlockedRecord)
{
    AnimationInfo info;
    // No thread ever lowers the count. Reset prints both lines, gives up waiting and forces in_use
    // to 0.
    info.in_use = 3;
    ::testing::internal::CaptureStderr();
    info.reset();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Resetting an AnimationInfo that's still in use! Don't worry, I noticed in time.\n"
              "AnimationInfo is deadlocked, expect trouble\n");
    EXPECT_EQ(info.in_use, 0);
}

TEST(InUse, ConcurrentBlendsOfTheSameRecordCountThemselves)
{
    AnimationInfo info;
    giveImage(info, 8, 8, 1, {});
    info.fill(0x10, 0x20, 0x30, 0x80);
    // Each thread blends into its own canvas, so only the shared record's in_use is contended. 4
    // threads x 200 blends must leave it back at 0.
    std::vector<Canvas> canvases(4, Canvas(8, 8, 0xFF000000));
    std::vector<std::thread> threads;
    for (Canvas& c : canvases)
        threads.emplace_back([&info, &c] {
            for (int i = 0; i < 200; ++i) info.blendOnSurface(c.view(), 0, 0, c.bounds(), 256);
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(info.in_use, 0);
}

}  // namespace
