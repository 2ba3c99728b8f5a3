/*
 * Converts a frame's layout of tool bars, panes and status bar into a DockModel and back. Capture
 * measures where the widgets lie and writes one record per bar, then one per dock site with its
 * bars in order. Apply first docks the bars site by site, then restores state bar by bar, and sets
 * pane sizes last. What Qt does not keep is stored between the two on the frame (SiteOrder,
 * CarriedFields) and in dynamic properties of the widgets, so values that were applied can be
 * captured again.
 */
#include "platform/ui/DockModel.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStatusBar>
#include <algorithm>

#include "platform/ui/DockPane.h"
#include "platform/ui/Frame.h"
#include "platform/ui/ToolBar.h"

namespace ui {
namespace {

constexpr int32_t kSites[] = {kDockSiteTop, kDockSiteBottom, kDockSiteLeft, kDockSiteRight};
const char kFloatRectProperty[] = "nlxFloatRect";
// Where a bar lay when last seen docked and shown.
const char kPositionProperty[] = "nlxBarPosition";

bool IsSideSite(int site) {
    return site == kDockSiteLeft || site == kDockSiteRight;
}

NLX_Rect RectOf(const QRect& rect) {
    // The right and bottom edges are exclusive, whereas QRect::right() is one less than left plus
    // width. A QRect at 10, 20 of size 100 by 50 gives {10, 20, 110, 70}, and QRectOf turns that
    // back into the same size.
    return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

QRect QRectOf(const NLX_Rect& rect) {
    return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

DockSize SizeOf(QSize size) {
    return {size.width(), size.height()};
}

QSize QSizeOf(const DockSize& size) {
    return QSize(size.cx, size.cy);
}

// A bar of the frame as the capture sees it.
struct Placed {
    int32_t id;
    QWidget* widget;
    int site;  // 0 when floating
};

std::vector<Placed> BarsOf(Frame& frame) {
    std::vector<Placed> bars;
    for (ToolBar* bar : frame.ToolBars())
        bars.push_back(
            {bar->Id(), bar, bar->isFloating() ? 0 : DockSiteOf(frame.toolBarArea(bar))});
    for (DockPane* pane : frame.Panes())
        bars.push_back(
            {pane->Id(), pane, pane->isFloating() ? 0 : DockSiteOf(frame.dockWidgetArea(pane))});
    return bars;
}

// The visible bars of a site in rows by where they lie, then each hidden bar
// after the bar that came before it in the model's last order.
std::vector<int32_t> SiteBars(Frame& frame, int site, const std::vector<Placed>& bars) {
    // These point into the caller's vector, which must not change while the order is built.
    std::vector<const Placed*> shown;
    for (const Placed& bar : bars)
        if (bar.site == site && !bar.widget->isHidden())
            shown.push_back(&bar);
    bool side = IsSideSite(site);
    // A row at the left or right site is a column of bars, so x tells the rows apart there and y
    // gives the order within one.
    auto row = [side](const Placed* p) { return side ? p->widget->x() : p->widget->y(); };
    auto along = [side](const Placed* p) { return side ? p->widget->y() : p->widget->x(); };
    std::sort(shown.begin(), shown.end(), [&](const Placed* a, const Placed* b) {
        return row(a) != row(b) ? row(a) < row(b) : along(a) < along(b);
    });
    std::vector<int32_t> order;
    for (size_t i = 0; i < shown.size(); ++i) {
        // A 0 separates rows: bars 5 at (0, 0), 6 at (200, 0) and 7 at (0, 30) of the top site
        // give 5, 6, 0, 7.
        if (i > 0 && row(shown[i]) != row(shown[i - 1]))
            order.push_back(0);
        order.push_back(shown[i]->id);
    }
    const std::vector<int>& last = frame.SiteOrder()[site];
    for (size_t i = 0; i < last.size(); ++i) {
        int32_t id = last[i];
        auto hidden = std::find_if(bars.begin(), bars.end(), [&](const Placed& p) {
            return p.id == id && p.site == site && p.widget->isHidden();
        });
        if (id == 0 || hidden == bars.end())
            continue;
        // After the nearest bar before it that is in the new order.
        auto at = order.begin();
        // Counts down from i - 1 to 0 without wrapping the unsigned index. Hidden bars placed
        // earlier are already in the order, so a run of them keeps its sequence.
        for (size_t j = i; j-- > 0;) {
            auto found = std::find(order.begin(), order.end(), last[j]);
            if (last[j] != 0 && found != order.end()) {
                at = found + 1;
                break;
            }
        }
        // A bar that began a row gets its separator back. With a last order of 5, 0, 9, 0, 7 and 9
        // hidden, the visible bars give 5, 0, 7; 9 goes in after 5 and a 0 before it, which
        // restores the last order.
        bool ownRow = i > 0 && last[i - 1] == 0;
        at = order.insert(at, id) + 1;
        if (ownRow)
            order.insert(at - 1, 0);
    }
    // A separator can come first when the bars before a hidden one have left the site: a last
    // order of 5, 0, 9 without 5 gives 0, 9, which becomes 9.
    if (!order.empty() && order.front() == 0)
        order.erase(order.begin());
    return order;
}

}  // namespace

const DockBarRecord* DockModel::Find(int32_t id) const {
    for (const DockBarRecord& bar : bars)
        if (bar.id == id)
            return &bar;
    return nullptr;
}

DockBarRecord* DockModel::Find(int32_t id) {
    // Casting const away is valid because this overload is called on a model that is not const.
    return const_cast<DockBarRecord*>(static_cast<const DockModel*>(this)->Find(id));
}

DockModel CaptureDockModel(Frame& frame) {
    DockModel model;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        model.screen = SizeOf(screen->size());
    model.frame = SizeOf(frame.size());
    std::vector<Placed> bars = BarsOf(frame);

    DockBarRecord status;
    status.id = kStatusBarId;
    status.kind = DockBarRecord::kStatusBar;
    status.visible = !frame.statusBar()->isHidden();
    status.docking = false;
    model.bars.push_back(status);

    for (const Placed& bar : bars) {
        DockBarRecord record;
        record.id = bar.id;
        record.visible = !bar.widget->isHidden();
        record.site = bar.site;
        record.floating = bar.site == 0;
        // Only a bar that is docked and shown updates its stored position. In other states the
        // record repeats the last one, or (0, 0) if none was stored.
        if (!record.floating && record.visible)
            bar.widget->setProperty(kPositionProperty, bar.widget->pos());
        QPoint position = bar.widget->property(kPositionProperty).toPoint();
        record.x = position.x();
        record.y = position.y();
        QVariant kept = bar.widget->property(kFloatRectProperty);
        // A floating bar reports its present geometry, and a docked one the rectangle stored by
        // ApplyDockModel, or an empty one.
        record.floatRect = record.floating  ? RectOf(bar.widget->geometry())
                           : kept.isValid() ? RectOf(kept.toRect())
                                            : NLX_Rect();
        if (auto* pane = dynamic_cast<DockPane*>(bar.widget)) {
            record.kind = DockBarRecord::kPane;
            record.docking = pane->allowedAreas() != Qt::NoDockWidgetArea;
            record.horz = SizeOf(pane->HorzSize());
            record.vert = SizeOf(pane->VertSize());
            record.floatSize = SizeOf(pane->FloatSize());
        } else {
            record.kind = DockBarRecord::kToolBar;
            record.docking =
                static_cast<QToolBar*>(bar.widget)->allowedAreas() != Qt::NoToolBarArea;
        }
        record.mru = frame.CarriedFields()[bar.id];
        model.bars.push_back(std::move(record));
    }

    for (int32_t site : kSites) {
        DockBarRecord record;
        record.id = site;
        record.kind = DockBarRecord::kDockSite;
        // SiteBars reads the previous SiteOrder, so it must run before the next line replaces it.
        record.bars = SiteBars(frame, site, bars);
        frame.SiteOrder()[site] = std::vector<int>(record.bars.begin(), record.bars.end());
        model.bars.push_back(std::move(record));
    }
    return model;
}

void ApplyDockModel(Frame& frame, const DockModel& model) {
    if (model.frame.cx > 0 && model.frame.cy > 0)
        frame.resize(QSizeOf(model.frame));
    auto toolBar = [&frame](int32_t id) -> ToolBar* {
        for (ToolBar* bar : frame.ToolBars())
            if (bar->Id() == id)
                return bar;
        return nullptr;
    };
    auto pane = [&frame](int32_t id) -> DockPane* {
        for (DockPane* p : frame.Panes())
            if (p->Id() == id)
                return p;
        return nullptr;
    };

    QList<QDockWidget*> resized;
    QList<int> widths;
    QList<QDockWidget*> resizedHigh;
    QList<int> heights;
    for (int32_t site : kSites) {
        const DockBarRecord* record = model.Find(site);
        if (record == nullptr)
            continue;
        bool side = IsSideSite(site);
        Qt::Orientation alongRow = side ? Qt::Vertical : Qt::Horizontal;
        Qt::Orientation acrossRows = side ? Qt::Horizontal : Qt::Vertical;
        bool newRow = false;
        bool firstBar = true;
        DockPane* lastPane = nullptr;
        // Kept apart from newRow because a tool bar clears that one. In the order pane 10, 0, tool
        // bar 5, pane 11, the break must still reach pane 11.
        bool paneRowBreak = false;
        std::vector<int> order;
        for (int32_t id : record->bars) {
            if (id == 0) {
                newRow = true;
                paneRowBreak = true;
                order.push_back(0);
                continue;
            }
            if (ToolBar* bar = toolBar(id)) {
                // Removes a break left from the previous layout; a new one is added only where the
                // model starts a row, and not before the first bar of the site.
                frame.removeToolBarBreak(bar);
                if (newRow && !firstBar)
                    frame.addToolBarBreak(ToolBarAreaOf(site));
                frame.addToolBar(ToolBarAreaOf(site), bar);
            } else if (DockPane* p = pane(id)) {
                p->setFloating(false);
                if (lastPane == nullptr)
                    frame.addDockWidget(DockAreaOf(site), p);
                else
                    frame.splitDockWidget(lastPane, p, paneRowBreak ? acrossRows : alongRow);
                lastPane = p;
                paneRowBreak = false;
                const DockBarRecord* own = model.Find(id);
                // Sizes are noted for visible panes only, and are applied once all panes are in
                // place. Each pane and its size go into paired lists at the same index: the width
                // for side sites, the height for top and bottom.
                if (own && own->visible) {
                    (side ? resized : resizedHigh).push_back(p);
                    (side ? widths : heights).push_back(side ? own->vert.cx : own->horz.cy);
                }
            } else {
                // An id the frame does not know leaves newRow set, so in 5, 0, 99, 7 with 99
                // unknown, bar 7 still starts the new row.
                continue;
            }
            newRow = false;
            firstBar = false;
            order.push_back(id);
        }
        // Remembers the places of hidden bars for the next capture, which cannot measure them.
        frame.SiteOrder()[site] = order;
    }

    for (const DockBarRecord& record : model.bars) {
        if (record.kind == DockBarRecord::kStatusBar) {
            frame.statusBar()->setVisible(record.visible);
            continue;
        }
        QWidget* widget = toolBar(record.id);
        if (widget == nullptr)
            widget = pane(record.id);
        if (widget == nullptr)
            continue;
        frame.CarriedFields()[record.id] = record.mru;
        // Stored for docked bars too, so that the next capture returns the same rectangle and
        // position.
        widget->setProperty(kFloatRectProperty, QRectOf(record.floatRect));
        widget->setProperty(kPositionProperty, QPoint(record.x, record.y));
        if (DockPane* p = pane(record.id)) {
            p->SetHorzSize(QSizeOf(record.horz));
            p->SetVertSize(QSizeOf(record.vert));
            p->SetFloatSize(QSizeOf(record.floatSize));
            if (record.floating) {
                // Floating comes before the geometry: only then is the pane a window of its own,
                // with a rectangle in screen coordinates.
                p->setFloating(true);
                p->setGeometry(QRectOf(record.floatRect));
            }
        }
        widget->setVisible(record.visible);
        // The pane's own resize events must not replace the sizes just set.
        if (DockPane* p = pane(record.id)) {
            p->SetHorzSize(QSizeOf(record.horz));
            p->SetVertSize(QSizeOf(record.vert));
            p->SetFloatSize(QSizeOf(record.floatSize));
        }
    }
    if (!resized.isEmpty())
        frame.resizeDocks(resized, widths, Qt::Horizontal);
    if (!resizedHigh.isEmpty())
        frame.resizeDocks(resizedHigh, heights, Qt::Vertical);
}

}  // namespace ui
