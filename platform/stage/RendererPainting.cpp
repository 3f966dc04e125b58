// The renderer's painting: the kept layers and the art brought up to date inside the damage, and
// device pixels written again from the last frame's art.
#include "platform/stage/Renderer.h"

#include "platform/stage/BlendRuns.h"
#include "platform/stage/Compositor.h"
#include "platform/stage/DrawList.h"
#include "platform/stage/RendererRecords.h"
#include "platform/stage/RowBlend.h"
#include "platform/stage/Upscaler.h"

#include <algorithm>

namespace dioravel {

namespace {

void fill(Image& image, const PixelBox& box, Pixel pixel)
{
    if (box.isEmpty())
        return;
    // The first row pixel by pixel, the others copied from it whole.
    std::uint8_t bytes[4] = { pixel.r, pixel.g, pixel.b, pixel.a };
    std::uint8_t* first = image.pixel(box.left, box.top);
    for (int column = box.left; column < box.right; ++column)
        std::copy_n(bytes, 4, first + std::ptrdiff_t(column - box.left) * 4);
    for (int row = box.top + 1; row < box.bottom; ++row)
        RowBlend::copyPixels(first, box.width(), image.pixel(box.left, row));
}

}

void Renderer::paint(std::span<const PixelBox> boxes, const DrawList& items, Pixel background, double time)
{
    // Each kept layer is brought up to date where what lies below its depth changed, over a copy
    // of the layer beneath it; the top one is shown wherever anything changed, with what lies
    // above drawn over it.
    const Image* beneath = nullptr;
    std::size_t first = 0;
    for (KeptLayer& layer : m_layers) {
        std::span<const PixelBox> changed = layer.damage.boxes();
        if (beneath)
            BlendRuns::copyBoxes(*beneath, layer.image, changed);
        paintItems(layer.image, changed, items, first, layer.count, beneath ? nullptr : &background, time);
        beneath = &layer.image;
        first = layer.count;
    }
    if (beneath)
        BlendRuns::copyBoxes(*beneath, m_art, boxes);
    paintItems(m_art, boxes, items, first, items.size(), beneath ? nullptr : &background, time);
}

void Renderer::paintItems(Image& into, std::span<const PixelBox> boxes, const DrawList& items, std::size_t first,
    std::size_t end, const Pixel* background, double time)
{
    // A kept layer untouched this frame: nothing of it to paint, and no item to look at.
    if (boxes.empty())
        return;
    constexpr int bandRows = Cells::bandRows;
    Compositor& compositor = m_workspace->compositor;
    // A backdrop that hides a whole box makes the background fill pointless there.
    PixelBox hidden = background && first < end ? Compositor::opaqueCover(items[first]) : PixelBox {};
    for (const PixelBox& box : background ? boxes : std::span<const PixelBox>()) {
        if (box.intersected(hidden) != box)
            fill(into, box, *background);
    }
    // Items in order, each onto the boxes it meets at once: the boxes do not overlap, so every
    // pixel still gets the items in order. Each item looks only at the boxes in its bands of rows.
    auto bands = std::size_t((into.height + bandRows - 1) / bandRows);
    if (m_bandBoxes.size() < bands)
        m_bandBoxes.resize(bands);
    const Cells cells(into.width);
    m_bandCells.assign(bands, 0);
    for (std::size_t band = 0; band < bands; ++band)
        m_bandBoxes[band].clear();
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        std::uint64_t met = cells.of(boxes[k].left, boxes[k].right);
        for (int band = boxes[k].top / bandRows; band <= (boxes[k].bottom - 1) / bandRows; ++band) {
            m_bandBoxes[std::size_t(band)].push_back(std::uint32_t(k));
            m_bandCells[std::size_t(band)] |= met;
        }
    }
    // The boxes that meet `within`, each once: in the band where the one of them that starts
    // further down starts, or, for the parts of a turned quad, when no part before gave it.
    // Inlined where it is called: most items meet no box, and the call cost more than that.
    m_boxItems.assign(boxes.size(), std::uint32_t(-1));
    // Of the bands [band, endBand) and the cells `met` that `within` meets.
    auto gather = [&](const PixelBox& within, std::size_t band, std::size_t endBand, std::uint64_t met, std::uint32_t item, bool part)
        __attribute__((always_inline))
    {
        for (; band < endBand; ++band) {
            if (!(m_bandCells[band] & met))
                continue;
            for (std::uint32_t k : m_bandBoxes[band]) {
                const PixelBox& box = boxes[k];
                if (!(box.left < within.right && within.left < box.right && box.top < within.bottom && within.top < box.bottom))
                    continue;
                if (part ? m_boxItems[k] == item : std::max(box.top, within.top) < int(band) * bandRows)
                    continue;
                m_boxItems[k] = item;
                m_itemBoxes.push_back(box);
            }
        }
    };
    for (std::size_t i = first; i < end; ++i) {
        const Placed& placed = m_drawnSlots[i];
        // The bands and cells its record noted tell most items apart from the damage at once.
        const std::uint64_t met = placed.cells();
        std::size_t band = placed.firstBand;
        while (band < placed.endBand && !(m_bandCells[band] & met))
            ++band;
        if (band == placed.endBand)
            continue;
        const Cover& cover = m_recordCovers[placed.slot];
        m_itemBoxes.clear();
        // A turned quad fills little of its bounding box: it is drawn onto the boxes its parts
        // meet, whole (it changes only the pixels it covers, and fewer pieces cost less).
        if (!cover.turned) {
            gather(cover.bounds, band, placed.endBand, met, std::uint32_t(i), false);
        } else {
            for (const PixelBox& part : m_recordExtras[placed.slot].parts) {
                PixelBox inside = part.intersected(cover.bounds);
                if (!inside.isEmpty())
                    gather(inside, unsigned(inside.top) / bandRows, unsigned(inside.bottom - 1) / bandRows + 1,
                        cells.of(inside.left, inside.right), std::uint32_t(i), true);
            }
        }
        if (!m_itemBoxes.empty())
            compositor.draw(items[i], into, time, m_itemBoxes);
    }
}

void Renderer::restore(const DeviceBuffer& target, std::span<const PixelBox> boxes) const
{
    if (m_lastZoom > 0)
        upscale(*m_shown, m_lastZoom, m_lastShift.x, m_lastShift.y, target, boxes);
}

}
