#include "display/video/VideoSceneMultiChannel.h"

#include <cmath>

#include "core/Clock.h"
#include "core/SourceFile.h"
#include "platform/render/RenderWindow.h"
#include "video-pipeline/ProgramResources.h"
#include "video/Image.h"

namespace {

int32_t Round(double value) {
    return static_cast<int32_t>(std::lround(value));  // half away from zero
}

}  // namespace

NLX_VideoRect NLX_VideoSceneMultiChannel::Scale::Of(int32_t left, int32_t top, int32_t right,
                                                    int32_t bottom) const {
    return {Round(left * x), Round(top * y), Round(right * x), Round(bottom * y)};
}

NLX_VideoSceneMultiChannel::NLX_VideoSceneMultiChannel() : m_lastAnimationTick(NLX_ClockTicks()) {}

NLX_VideoSceneMultiChannel::~NLX_VideoSceneMultiChannel() {
    NLX_LockObject hold(m_ownLock);
    ReleaseFrames();
    ReleaseSurfaces();
}

// ---- grid

NLX_Status NLX_VideoSceneMultiChannel::SetGrid(int32_t columns, int32_t rows) {
    NLX_LockObject hold(m_ownLock);
    m_viewport.SetGrid(columns, rows);
    m_cells.clear();
    ReleaseFrames();
    m_channels.clear();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoSceneMultiChannel::AddCell(NLX_VideoComponent* channel, int32_t column,
                                               int32_t row, int32_t spanColumns, int32_t spanRows) {
    NLX_LockObject hold(m_ownLock);
    m_cells.emplace(Position{column, row}, channel);
    if (channel != nullptr)
        m_channels.emplace(channel, Channel{});
    m_viewport.SetCellSpan(column, row, spanColumns, spanRows);
    return NLX_STATUS_OK;
}

bool NLX_VideoSceneMultiChannel::GetCellAt(int32_t x, int32_t y, int32_t& column, int32_t& row) {
    column = row = -1;
    NLX_LockObject hold(m_ownLock);
    NLX_ViewportCell cell;
    if (m_viewport.HitTest(x, y, cell) != NLX_STATUS_OK)
        return false;
    column = cell.column;
    row = cell.row;
    return true;
}

NLX_Status NLX_VideoSceneMultiChannel::GetCellViewport(int32_t column, int32_t row,
                                                       NLX_ViewportCell& cell) {
    NLX_LockObject hold(m_ownLock);
    return m_viewport.FindCell(column, row, cell);
}

void NLX_VideoSceneMultiChannel::SetSelectedCell(int32_t column, int32_t row) {
    NLX_LockObject hold(m_ownLock);
    m_selected = {column, row};
    Invalidate();
}

void NLX_VideoSceneMultiChannel::GetSelectedCell(int32_t& column, int32_t& row) {
    NLX_LockObject hold(m_ownLock);
    column = m_selected.first;
    row = m_selected.second;
}

void NLX_VideoSceneMultiChannel::ClearSelection() {
    SetSelectedCell(-1, -1);
}

// ---- channels

NLX_Status NLX_VideoSceneMultiChannel::OnFrame(NLX_VideoComponent* channel, NLX_VideoFrame* frame) {
    NLX_LockObject hold(m_ownLock);
    if (GetDevice() == nullptr)
        return NLX_STATUS_OK;
    auto it = m_channels.find(channel);
    if (it != m_channels.end() && frame != nullptr) {
        frame->AddRef();
        if (it->second.frame != nullptr)
            it->second.frame->Release();
        it->second.frame = frame;
        it->second.waiting = false;
    }
    Invalidate();
    return NLX_STATUS_OK;
}

void NLX_VideoSceneMultiChannel::SetWaiting(bool waiting) {
    if (waiting)
        m_lastAnimationTick = NLX_ClockTicks();
    NLX_LockObject hold(m_ownLock);
    for (auto& [component, record] : m_channels) record.waiting = waiting;
    m_statusSurface.reset();
}

bool NLX_VideoSceneMultiChannel::AnyWaiting() const {
    for (const auto& [component, record] : m_channels)
        if (record.waiting)
            return true;
    return false;
}

void NLX_VideoSceneMultiChannel::AnimateWaitingCells() {
    bool waiting;
    {
        NLX_LockObject hold(m_ownLock);
        waiting = AnyWaiting();
    }
    if (!waiting || NLX_ClockTicks() - m_lastAnimationTick < kAnimationStepMs)
        return;
    Invalidate();  // the base's lock; a missing window asks nothing
}

void NLX_VideoSceneMultiChannel::ReleaseFrames() {
    for (auto& [component, record] : m_channels) {
        if (record.frame != nullptr)
            record.frame->Release();
        record.frame = nullptr;
    }
}

void NLX_VideoSceneMultiChannel::ReleaseSurfaces() {
    m_animationSurface.reset();
    m_statusSurface.reset();
}

NLX_Status NLX_VideoSceneMultiChannel::ResetChannels() {
    NLX_LockObject hold(m_ownLock);
    ReleaseFrames();
    m_channels.clear();
    m_cells.clear();
    ReleaseSurfaces();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoSceneMultiChannel::Init(const NLX_AspectRatio& size,
                                            const NLX_VideoFormatInfo& format,
                                            NLX_VideoFrameAllocator*) {
    NLX_LockObject hold(m_ownLock);
    return NLX_VideoScene::Init(size, format, GetDevice());
}

// ---- device and host

NLX_Status NLX_VideoSceneMultiChannel::SetDevice(NLX_VideoDevice* device) {
    NLX_LockObject hold(m_ownLock);
    return NLX_VideoScene::SetDevice(device);
}

NLX_Status NLX_VideoSceneMultiChannel::ReleaseDeviceResources() {
    NLX_LockObject hold(m_ownLock);
    ResetChannels();
    return NLX_VideoScene::ReleaseDeviceResources();
}

void NLX_VideoSceneMultiChannel::OnHostResize(NLX_VideoDevice*, int32_t, int32_t) {
    m_resetProjection = true;
}

NLX_VideoSize NLX_VideoSceneMultiChannel::DisplaySize() {
    NLX_VideoSize size;
    if (NLX_RenderWindow* window = GetWindow())
        window->GetClientSize(size.width, size.height);
    return size;
}

NLX_Status NLX_VideoSceneMultiChannel::Render(const NLX_SceneRenderArgs& args) {
    NLX_VideoDevice* device = args.device;
    if (device == nullptr)
        return NLX_STATUS_OK;
    const NLX_VideoSize display = DisplaySize();
    Scale scale;
    NLX_GetBackBufferScale(device, scale.x, scale.y);
    bool waiting;
    {
        NLX_LockObject hold(m_ownLock);
        m_viewport.SetArea(display.width, display.height);
        if (m_resetProjection.exchange(false))
            device->SetOrthographicView(0.0f, 0.0f, static_cast<float>(display.width),
                                        static_cast<float>(display.height));
        for (const NLX_ViewportCell& cell : m_viewport.GetCells())
            DrawCell(device, scale, display, cell);
        waiting = AnyWaiting();
    }
    if (waiting && NLX_ClockTicks() - m_lastAnimationTick > kAnimationStepMs)
        AdvanceAnimation();
    return NLX_STATUS_OK;
}

void NLX_VideoSceneMultiChannel::AdvanceAnimation() {
    NLX_LockObject hold(m_ownLock);
    m_animationSurface.reset();
    m_animationIndex = (m_animationIndex + 1) % kAnimationFrames;
    m_lastAnimationTick = NLX_ClockTicks();
}

// ---- drawing

NLX_Status NLX_VideoSceneMultiChannel::DrawCell(NLX_VideoDevice* device, const Scale& scale,
                                                const NLX_VideoSize& display,
                                                const NLX_ViewportCell& cell) {
    const Position position{cell.column, cell.row};
    auto at = m_cells.find(position);
    NLX_VideoComponent* channel = at != m_cells.end() ? at->second : nullptr;
    Channel* record = nullptr;
    if (channel != nullptr) {
        auto it = m_channels.find(channel);
        record = it != m_channels.end() ? &it->second : nullptr;
    }
    const bool selected = position == m_selected;
    const NLX_Color color = selected ? m_selectionColor : m_separatorColor;
    const int32_t width = selected ? 2 : 1;
    if (record != nullptr && record->frame != nullptr) {
        DrawPicture(device, scale, *record->frame, cell);
        if (selected)
            DrawCellBorder(device, scale, display, color, width, cell);
        return NLX_STATUS_OK;
    }
    if (channel != nullptr && channel->GetStatusCode() != NLX_STATUS_OK)
        DrawStatusIcon(device, scale, cell);
    else if (record != nullptr && record->waiting)
        DrawAnimation(device, scale, cell);
    return DrawCellBorder(device, scale, display, color, width, cell);
}

bool NLX_VideoSceneMultiChannel::DrawPicture(NLX_VideoDevice* device, const Scale& scale,
                                             NLX_VideoFrame& frame, const NLX_ViewportCell& cell) {
    NLX_Texture* texture = frame.GetTexture();
    NLX_Surface* surface = frame.GetSurface();
    const bool usable =
        (texture != nullptr && texture->IsValid()) || (surface != nullptr && surface->IsValid());
    // A cell laid out under another's span can be empty; a stretch of no
    // size would take the whole target.
    if (!usable || cell.width <= 0 || cell.height <= 0)
        return false;
    if (surface != nullptr) {
        const NLX_VideoRect r = scale.Of(cell.x, cell.y, cell.x + cell.width, cell.y + cell.height);
        device->StretchSurface(surface, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, 0,
                               0);
    } else {
        device->DrawTexture(texture, static_cast<float>(cell.x), static_cast<float>(cell.y),
                            static_cast<float>(cell.width), static_cast<float>(cell.height));
    }
    return true;
}

void NLX_VideoSceneMultiChannel::StretchAt(NLX_VideoDevice* device, const Scale& scale,
                                           NLX_Surface& surface, int32_t x, int32_t y) {
    NLX_VideoFormatInfo format;
    if (surface.GetFormat(format) != NLX_STATUS_OK)
        return;
    const NLX_VideoRect r = scale.Of(x, y, x + format.width, y + format.height);
    device->StretchSurface(&surface, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, 0, 0);
}

void NLX_VideoSceneMultiChannel::DrawStatusIcon(NLX_VideoDevice* device, const Scale& scale,
                                                const NLX_ViewportCell& cell) {
    if (!m_statusSurface || !m_statusSurface->IsValid()) {
        m_statusSurface.reset();
        device->CreateResourceSurface(NLX_RESOURCE_BITMAP_STATUS, kStatusIconSize, kStatusIconSize,
                                      NLX_Color(0xFF000000), m_statusSurface);
    }
    if (m_statusSurface)
        StretchAt(device, scale, *m_statusSurface, cell.x + kStatusIconInset,
                  cell.y + kStatusIconInset);
}

void NLX_VideoSceneMultiChannel::DrawAnimation(NLX_VideoDevice* device, const Scale& scale,
                                               const NLX_ViewportCell& cell) {
    if (!m_animationSurface) {
        const uint8_t* bytes = nullptr;
        size_t count = 0;
        NLX_Bitmap bitmap;
        if (NLX_FindResourceBitmap(NLX_RESOURCE_BITMAP_BUSY_FIRST + m_animationIndex, bytes,
                                   count) &&
            bitmap.ReadBmp(bytes, count) == NLX_STATUS_OK)
            device->CreateBitmapSurface(bitmap, 0, 0, m_animationSurface);
    }
    if (!m_animationSurface)
        return;
    NLX_VideoFormatInfo format;
    if (m_animationSurface->GetFormat(format) != NLX_STATUS_OK)
        return;
    StretchAt(device, scale, *m_animationSurface, cell.x + (cell.width - format.width) / 2,
              cell.y + (cell.height - format.height) / 2);
}

NLX_Status NLX_VideoSceneMultiChannel::DrawCellBorder(NLX_VideoDevice* device, const Scale& scale,
                                                      const NLX_VideoSize& display, NLX_Color color,
                                                      int32_t width, const NLX_ViewportCell& cell) {
    const int32_t left = cell.x, top = cell.y;
    const int32_t right = cell.x + cell.width, bottom = cell.y + cell.height;
    auto fill = [&](int32_t l, int32_t t, int32_t r, int32_t b) {
        const NLX_VideoRect rect = scale.Of(l, t, r, b);
        device->ColorFillRenderTarget(color, &rect);
    };
    if (left > 0)
        fill(left, top, left + width, bottom);
    if (top > 0)
        fill(left, top, right, top + width);
    if (right < display.width)
        fill(right - width, top, right, bottom);
    if (bottom < display.height)
        fill(left, bottom - width, right, bottom);
    return NLX_STATUS_OK;
}

// ---- readings

int32_t NLX_VideoSceneMultiChannel::GetAnimationIndex() {
    NLX_LockObject hold(m_ownLock);
    return m_animationIndex;
}

bool NLX_VideoSceneMultiChannel::IsChannelWaiting(NLX_VideoComponent* channel) {
    NLX_LockObject hold(m_ownLock);
    auto it = m_channels.find(channel);
    return it != m_channels.end() && it->second.waiting;
}

NLX_VideoFrame* NLX_VideoSceneMultiChannel::GetChannelFrame(NLX_VideoComponent* channel) {
    NLX_LockObject hold(m_ownLock);
    auto it = m_channels.find(channel);
    return it != m_channels.end() ? it->second.frame : nullptr;
}

size_t NLX_VideoSceneMultiChannel::GetCellCount() {
    NLX_LockObject hold(m_ownLock);
    return m_cells.size();
}

size_t NLX_VideoSceneMultiChannel::GetChannelCount() {
    NLX_LockObject hold(m_ownLock);
    return m_channels.size();
}
