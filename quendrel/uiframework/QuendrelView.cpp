/*
 * Shows either a tabbed component host or a centred picture, and the host's own hidden flag
 * decides which one is painted. OnInitialUpdate must run before the host is of use: it creates the
 * host's window once and attaches the model to the view's sink and to the host. Layout reading
 * fills the host from XML, and the show and hide methods then switch what the user sees. Sizing
 * runs through SizeHost, which is called after a resize, after a notification from the host and
 * when a layout is shown. Commands pass to the host under a guard against re-entry.
 */
#include "quendrel/uiframework/QuendrelView.h"

#include <QEvent>
#include <QPainter>
#include <QScrollArea>

#include "core/SourceFile.h"
#include "platform/ui/QtColor.h"
#include "quendrel/shell/QuendrelModel.h"
#include "quendrel/uiframework/MenuMnemonicForwarder.h"
#include "video-pipeline/ProgramResources.h"
#include "video-pipeline/UiTheme.h"
#include "xml/TokenTables.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

constexpr int kExitCommand = 57665;
constexpr int kEdgeHeight = 2;  // the system's edge metric
// These two codes arrive in OnNotify with id 0 and make the view size its host again.
constexpr int kHostSizeChanged = -1;
constexpr int kHostLayoutChanged = -2;
const wchar_t kDefaultPanel[] = L"Dialog_Status";

const ui::DialogTemplate kViewTemplate{L"", {}, 397, 317};

// Gives a null image when the resource is absent or can't be decoded. paintEvent tests for that
// and fills the plain window colour instead.
QImage LoadPicture() {
    const uint8_t* bytes = nullptr;
    size_t count = 0;
    QImage picture;
    if (NLX_FindResourceBitmap(NLX_RESOURCE_BITMAP_MAIN_VIEW, bytes, count))
        picture.loadFromData(bytes, static_cast<int>(count), "BMP");
    return picture;
}

}  // namespace

NLX_Status NLX_QuendrelViewModelView::OnSettingEvent(NLX_ModelSettingEvent& event) {
    return m_owner->OnSettingEvent(event);
}

// Attaching registers the sink with the model's event source and detaching removes the same sink,
// so the two must stay paired.
void NLX_QuendrelViewModelView::OnAttached(NLX_QuendrelModel* model) {
    m_owner->OnModelAttached(model);
}

void NLX_QuendrelViewModelView::OnDetached(NLX_QuendrelModel* model) {
    m_owner->OnModelDetached(model);
}

// The host starts hidden and without a window of its own; m_hostCreated stays false until
// OnInitialUpdate, and SizeHost does nothing until then.
CQuendrelView::CQuendrelView(ui::Document* document)
    : ui::FormView(kViewTemplate, document), m_picture(LoadPicture()) {
    m_host.SetUniqueId(kHostUniqueId);
    m_host.hide();
}

// Detaches in the body, while all members still exist, because m_modelView calls back into this
// view when its model changes.
CQuendrelView::~CQuendrelView() {
    m_host.AttachModel(nullptr, nullptr);
    m_modelView.AttachModel(nullptr, nullptr);
}

// May run again with another model: the host is created only the first time, while both
// attachments are renewed on each call.
void CQuendrelView::OnInitialUpdate(NLX_QuendrelModel* model, NLX_ModelController* controller) {
    // Scaled to fit: the view no longer scrolls below its design size.
    setMinimumSize(0, 0);
    if (QScrollArea* area = ScrollArea()) {
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    m_modelView.AttachModel(model, controller);
    if (!m_hostCreated) {
        m_hostCreated = m_host.CreatePanel(this);
        // Hidden again after its creation, so that the picture shows until a layout is shown.
        m_host.hide();
        m_host.setFocusPolicy(Qt::TabFocus);
    }
    m_host.AttachModel(model, controller);
    SizeHost();
}

void CQuendrelView::OnModelAttached(NLX_QuendrelModel* model) {
    model->GetSettingEventSource().AddSink(&m_modelView);
}

void CQuendrelView::OnModelDetached(NLX_QuendrelModel* model) {
    model->GetSettingEventSource().RemoveSink(&m_modelView);
}

NLX_Status CQuendrelView::OnSettingEvent(NLX_ModelSettingEvent&) {
    return NLX_STATUS_OK;
}

// Empties the host first, then reads child elements until the end tag of "mainview". Unknown
// elements are skipped, so a file with additional ones still loads. A failure returns at once and
// doesn't restore the earlier tabs.
NLX_Status CQuendrelView::ReadLayout(NLX_XmlReader& reader) {
    using Id = NLX_TokenMainViewId::Row;
    m_host.RemoveAllTabs();
    NLX_TokenMainView token;
    for (;;) {
        if (const NLX_Status status = token.ReadNext(reader); status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        const NLX_XmlNodeKind kind = token.Element().Kind();
        if (kind == NLX_XML_NODE_COMMENT)
            continue;
        if (kind == NLX_XML_NODE_END && token.Id() == Id::mainview)
            return NLX_STATUS_OK;
        // The proper end tag has returned above, so an end tag here belongs to another element,
        // and a start tag of "mainview" would be nested in itself. Both make the file invalid.
        if (kind == NLX_XML_NODE_END || token.Id() == Id::mainview)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        const bool empty = kind == NLX_XML_NODE_EMPTY;
        NLX_Status status = NLX_STATUS_OK;
        // An empty element has no end tag to read up to, so it must not go to the methods that
        // take the reader. For an empty "tabhost" nothing is left to do, as the tabs are already
        // gone.
        if (token.Id() == Id::componenthost)
            status = empty ? m_host.ReadEmptySingleHost() : m_host.ReadSingleHost(reader);
        else if (token.Id() == Id::tabhost)
            status = empty ? NLX_STATUS_OK : m_host.ReadTabHost(reader);
        else
            status = token.SkipElement(reader);
        // The host keeps its own id, whatever the file stored.
        m_host.SetUniqueId(kHostUniqueId);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
}

NLX_Status CQuendrelView::ReadEmptyLayout() {
    m_host.RemoveAllTabs();
    return NLX_STATUS_OK;
}

// Each step runs only if the one before succeeded, so after a failure the output may lack its end
// tag and is not a whole element.
NLX_Status CQuendrelView::WriteLayout(NLX_XmlWriter& writer) {
    NLX_TokenMainView token;
    token.SetWriter(&writer);
    NLX_Status status = token.SetElement(NLX_TokenMainViewId::mainview).WriteStartElement();
    if (status == NLX_STATUS_OK)
        status = m_host.WriteToken(writer);
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// The tabs are removed as well, so a later ShowHost doesn't bring the old layout back.
NLX_Status CQuendrelView::HideHost() {
    m_host.hide();
    m_host.RemoveAllTabs();
    return NLX_STATUS_OK;
}

void CQuendrelView::ShowHost() {
    m_host.show();
    m_host.ShowCurrentHost(true);
}

void CQuendrelView::ClearHost() {
    m_host.hide();
    m_host.RemoveAllTabs();
    update();
}

// For use after a layout has been read: positions are calculated first, then the host is shown and
// fitted to the client area, since the number of components may have changed the inset.
void CQuendrelView::ShowHostLayout() {
    m_host.RecalcLayout();
    m_host.show();
    m_host.ShowCurrentHost(true);
    SizeHost();
}

// The tabs go in any case, but the default panel is added only to a host that is not hidden. An
// open device shows the host; without one, a host that was hidden stays hidden and empty.
void CQuendrelView::ResetToDefault() {
    m_host.RemoveAllTabs();
    NLX_QuendrelModel* model = m_modelView.GetModel();
    if (model != nullptr && model->GetCamera() != nullptr &&
        model->IsDeviceOpen(model->GetCamera()))
        m_host.show();
    // Tests the host's own flag and not its visibility on screen, so it also works while the view
    // itself is not yet shown.
    if (m_host.isHidden())
        return;
    if (const NLX_Status status =
            m_host.AddComponent(kDefaultPanel, 0, 0, 100, 100, NLX_COMPONENT_EXPANDED);
        status != NLX_STATUS_OK)
        NLX_TRACE(status);
    m_host.ShowCurrentHost(true);
    m_host.RecalcLayout();
}

NLX_Status CQuendrelView::CopyLayout() {
    const NLX_Status status = m_host.CopyCurrentLayout();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status CQuendrelView::PasteLayout() {
    const NLX_Status status = m_host.PasteLayout();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

bool CQuendrelView::OnCmdMsg(int id, ui::CommandUpdate* update) {
    // A command that comes back to the view while the host is handling it is refused, which ends
    // what would otherwise be an endless recursion.
    if (m_routing || id == kExitCommand)
        return false;
    m_routing = true;
    const bool handled = m_host.OnCmdMsg(id, update);
    m_routing = false;
    return handled;
}

void CQuendrelView::SizeHost() {
    if (!m_hostCreated)
        return;
    const QRect client = ClientRect();
    const bool inset =
        m_host.GetCurrentComponentCount() > 1 || m_host.TabControl()->isVisibleTo(&m_host);
    // Leaves free the rows in which paintEvent draws the edge. With a client height of 300 the
    // host covers rows 2 to 297, and the edge lines lie in 0, 1, 298 and 299. Without the inset
    // the host covers 0 to 298, so only the lowest line shows.
    if (inset)
        m_host.setGeometry(0, kEdgeHeight, client.width(), client.height() - 2 * kEdgeHeight);
    else
        m_host.setGeometry(0, 0, client.width(), client.height() - 1);
}

intptr_t CQuendrelView::OnNotify(int id, int code, ui::NotifyRecord& record) {
    // The sender is compared too, so the same codes from another window go on to the base class.
    if (id == 0 && (code == kHostSizeChanged || code == kHostLayoutChanged) &&
        record.from == &m_host) {
        SizeHost();
        return 0;
    }
    return ui::FormView::OnNotify(id, code, record);
}

intptr_t CQuendrelView::OnAppMessage(uint32_t message, intptr_t wParam, intptr_t lParam) {
    if (message == ui::kAppMessage + 1) {
        m_host.RecalcLayout();
        m_host.update();
        return 0;
    }
    return ui::FormView::OnAppMessage(message, wParam, lParam);
}

bool CQuendrelView::event(QEvent* event) {
    if (NLX_MenuMnemonicForwarder::Instance().PreTranslateMessage(event))
        return true;
    return ui::FormView::event(event);
}

void CQuendrelView::resizeEvent(QResizeEvent* event) {
    ui::FormView::resizeEvent(event);
    SizeHost();
}

// Fits the picture into nine tenths of the client area, keeps its proportions and centres it. For
// a client of 1000 by 500 and a picture of 800 by 600, the width 900 gives a height of 675, above
// the limit of 450; so the height becomes 450, the width 600, and the corner lies at 200, 25. An
// empty picture returns early, which avoids a division by zero.
QRect CQuendrelView::PictureRect(QSize client, QSize picture) {
    if (picture.isEmpty())
        return QRect();
    int width = static_cast<int>(0.9 * client.width());
    int height =
        static_cast<int>(width / (static_cast<double>(picture.width()) / picture.height()));
    const int most = static_cast<int>(0.9 * client.height());
    if (height > most) {
        height = most;
        // Multiplies before dividing, as the integer quotient of the sides would lose the
        // fraction.
        width = height * picture.width() / picture.height();
    }
    return QRect((client.width() - width) / 2, (client.height() - height) / 2, width, height);
}

void CQuendrelView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect client = ClientRect();
    if (m_hostCreated && !m_host.isHidden()) {
        painter.fillRect(client, palette().window());
        // An etched edge: a shadow line over a light one, at top and bottom.
        const QColor shadow = palette().color(QPalette::Dark);
        const QColor light = palette().color(QPalette::Light);
        painter.fillRect(0, 0, client.width(), 1, shadow);
        painter.fillRect(0, 1, client.width(), 1, light);
        painter.fillRect(0, client.height() - 2, client.width(), 1, shadow);
        painter.fillRect(0, client.height() - 1, client.width(), 1, light);
        return;
    }
    if (m_picture.isNull()) {
        painter.fillRect(client, palette().window());
        return;
    }
    painter.fillRect(client, ui::ToQColor(NLX_GetUiTheme().windowBackground));
    painter.drawImage(PictureRect(client.size(), m_picture.size()), m_picture);
}
