#include "graphics/DrawList.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// Covers looked at per run: the largest ones hide nearly everything that
// can be hidden, and the cost stays bounded with a thousand sprites.
constexpr std::size_t MAX_COVERS = 16;

int64_t areaOf(const Rect& r) { return int64_t(r.w) * r.h; }

// What is left of a rectangle after cutting others out of it, in at most
// MAX_PIECES rectangles; a cut that would need more is not made (drawing
// a little more than needed changes nothing).
class Remainder {
public:
    explicit Remainder(const Rect& whole) : count_(1) { pieces_[0] = whole; }

    void cut(const Rect& hole)
    {
        Pieces next;
        int count = 0;
        for (int i = 0; i < count_; ++i) {
            const Rect& p = pieces_[i];
            Rect overlap = p;
            if (AnimationInfo::doClipping(&overlap, hole, nullptr) != 0) {
                if (!add(next, count, p)) return;
                continue;
            }
            const int p_right = p.x + p.w, p_bottom = p.y + p.h;
            const int o_right = overlap.x + overlap.w, o_bottom = overlap.y + overlap.h;
            const Rect parts[4] = {
                {p.x, p.y, p.w, overlap.y - p.y},                        // above the hole
                {p.x, o_bottom, p.w, p_bottom - o_bottom},               // below it
                {p.x, overlap.y, overlap.x - p.x, overlap.h},            // left of it
                {o_right, overlap.y, p_right - o_right, overlap.h},      // right of it
            };
            for (const Rect& part : parts)
                if (part.w > 0 && part.h > 0 && !add(next, count, part)) return;
        }
        pieces_ = next;
        count_ = count;
    }

    const Rect* begin() const { return pieces_.data(); }
    const Rect* end() const { return pieces_.data() + count_; }

private:
    static constexpr int MAX_PIECES = 16;
    using Pieces = std::array<Rect, MAX_PIECES>;

    static bool add(Pieces& pieces, int& count, const Rect& r)
    {
        if (count == MAX_PIECES) return false;
        pieces[count++] = r;
        return true;
    }

    Pieces pieces_;
    int count_;
};

// Where a picture entry can draw: the bounding rectangle of the turned
// corners for the affine blend, one cell at (x, y) for the plain one.
Rect boundsOf(const AnimationInfo& picture, int x, int y, bool affine)
{
    return affine ? picture.bounding_rect : Rect{x, y, picture.pos.w, picture.pos.h};
}

}  // namespace

void DrawList::addPicture(AnimationInfo& picture, int x, int y, int alpha, bool affine)
{
    Entry entry;
    entry.picture = &picture;
    entry.x = x;
    entry.y = y;
    entry.alpha = alpha;
    entry.affine = affine;
    entries_.push_back(std::move(entry));
}

void DrawList::addAreaStep(AreaStep step, Reach reach)
{
    Entry entry;
    entry.step = std::move(step);
    entry.pixelwise = reach == Reach::PIXELWISE;
    entries_.push_back(std::move(entry));
}

std::vector<DrawList::Cover> DrawList::coversOf(const Entries& entries, std::size_t first, std::size_t last,
                                                const Rect& area)
{
    std::vector<Cover> covers;
    for (std::size_t i = first; i < last; ++i) {
        const Entry& entry = entries[i];
        if (!entry.picture || entry.affine) continue;
        Rect rect = entry.picture->coverRect(entry.x, entry.y, entry.alpha);
        if (rect.w <= 0 || rect.h <= 0 || AnimationInfo::doClipping(&rect, area, nullptr) != 0) continue;
        covers.push_back(Cover{i, rect});
    }
    // Largest first: they are cut out before the pieces run out.
    std::stable_sort(covers.begin(), covers.end(),
                     [](const Cover& a, const Cover& b) { return areaOf(a.rect) > areaOf(b.rect); });
    if (covers.size() > MAX_COVERS) covers.resize(MAX_COVERS);
    return covers;
}

void DrawList::drawPicture(const Entry& entry, const SurfaceView& target, const Rect& clip)
{
    if (entry.affine)
        entry.picture->blendOnSurface2(target, entry.x, entry.y, clip, entry.alpha);
    else
        entry.picture->blendOnSurface(target, entry.x, entry.y, clip, entry.alpha);
}

void DrawList::drawRun(std::size_t first, std::size_t last, const SurfaceView& target, const Rect& area) const
{
    const std::vector<Cover> covers = coversOf(entries_, first, last, area);
    for (std::size_t i = first; i < last; ++i) {
        const Entry& entry = entries_[i];
        if (!entry.picture) {
            if (entry.step) entry.step(area);
            continue;
        }
        Rect bounds = boundsOf(*entry.picture, entry.x, entry.y, entry.affine);
        if (AnimationInfo::doClipping(&bounds, area, nullptr) != 0) continue;
        Remainder shown(bounds);
        for (const Cover& cover : covers)
            if (cover.entry > i) shown.cut(cover.rect);
        for (const Rect& piece : shown) drawPicture(entry, target, piece);
    }
}

void DrawList::draw(const SurfaceView& target, const Rect& area) const
{
    if (target.empty()) return;
    Rect cut = area;
    if (AnimationInfo::doClipping(&cut, Rect{0, 0, target.width_px, target.height_px}, nullptr) != 0) return;
    std::size_t i = 0;
    while (i < entries_.size()) {
        if (!entries_[i].pixelwise) {
            if (entries_[i].step) entries_[i].step(cut);
            ++i;
            continue;
        }
        std::size_t run_end = i;
        while (run_end < entries_.size() && entries_[run_end].pixelwise) ++run_end;
        drawRun(i, run_end, target, cut);
        i = run_end;
    }
}
