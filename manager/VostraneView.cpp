#include "manager/VostraneView.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QTreeView>
#include <algorithm>
#include <cwctype>
#include <functional>
#include <map>

#include "camera/Camera.h"
#include "comms/Url.h"
#include "core/Clock.h"
#include "core/Format.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/Timestamp.h"
#include "core/UserTexts.h"
#include "core/Version.h"
#include "deviceprops/DeviceProperties.h"
#include "manager/Resources.h"
#include "manager/VostraneDoc.h"
#include "manager/VostraneStrings.h"
#include "platform/automation/LaunchQuendrel.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/QtString.h"
#include "quendrel/shell/DeviceRecord.h"
#include "quendrel/shell/DeviceTexts.h"
#include "quendrel/shell/ModelController.h"
#include "quendrel/shell/ModelEvent.h"
#include "quendrel/shell/QuendrelModel.h"

using namespace vostrane;

namespace {

struct Column {
    const wchar_t* title;
    int width;
};

constexpr Column kColumns[NLX_VOSTRANE_COLUMN_COUNT] = {
    {L"", 20},
    {L"Name", 120},
    {L"Scopes/Tags", 120},
    {L"Model", 200},
    {L"Address", 120},
    {L"Software Version", 200},
    {L"Uptime", 100},
    {L"Last Comm. Time", 150},
    {L"Web Link", 200},
    {L"Quendrel Link", 200},
    {L"Status", 400},
};

constexpr int32_t kOpenFailed = 0;
constexpr int32_t kOpenRefreshing = 4;
constexpr int32_t kOpenComplete = 5;
constexpr int32_t kStatusRefreshFailed = 105;

constexpr int32_t kLearnStart = 0;
constexpr int32_t kLearnFound = 1;
constexpr int32_t kLearnLinkStart = 2;
constexpr int32_t kLearnEnd = 4;

constexpr int32_t kSettingSelection = 0;
constexpr int32_t kSettingRedrawAll = 3;

constexpr int32_t kCameraSettingProtocol = 32;
constexpr int32_t kCameraSettingIgnored = 96;
constexpr int32_t kCameraSettingAlwaysRedraw[] = {0, 60};
constexpr int32_t kPropertyRedraw[] = {3, 42, 56};

constexpr int32_t kTransportTcpTls = 5;
constexpr int64_t kDayMs = 24LL * 60 * 60 * 1000;

const wchar_t kPlaceholderText[] = L"Adding device(s) ...";

const QColor kLinkColour(0, 0, 255);
const QColor kErrorColour(255, 0, 0);
const QColor kStaleColour(255, 127, 0);

// "Select &All" keeps the command id the view's menu has always had, which
// no handler takes, so it stays disabled.
constexpr int kIdSelectAllKept = 32772;

const ui::MenuTemplate kEditMenu[] = {
    {ui::MenuTemplate::kItem, kIdPaste, L"&Paste\tCtrl+V"},
    {ui::MenuTemplate::kSeparator, 0, nullptr},
    {ui::MenuTemplate::kItem, kIdSelectAllKept, L"Select &All\tCtrl+A"},
    {ui::MenuTemplate::kItem, kIdDeselectAll, L"Deselect A&ll\tEsc"},
    {ui::MenuTemplate::kSeparator, 0, nullptr},
    {ui::MenuTemplate::kItem, kIdRemoveDevices, L"Remo&ve Device(s)"},
    {ui::MenuTemplate::kItem, kIdRefreshDevices, L"&Refresh Device(s)\tF5"},
    {ui::MenuTemplate::kSeparator, 0, nullptr},
    {ui::MenuTemplate::kItem, kIdStopScripts, L"&Stop Script(s)"},
    {ui::MenuTemplate::kSeparator, 0, nullptr},
    {ui::MenuTemplate::kItem, kIdCancelPending, L"Canc&el Pending Operations"},
};

template <size_t N>
bool IsOneOf(int32_t value, const int32_t (&values)[N]) {
    return std::find(std::begin(values), std::end(values), value) != std::end(values);
}

int CompareNoCase(const std::wstring& a, const std::wstring& b) {
    const size_t count = std::min(a.size(), b.size());
    for (size_t i = 0; i < count; ++i) {
        const wint_t x = std::towlower(a[i]);
        const wint_t y = std::towlower(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

template <class T>
int Compare(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

std::wstring ScopesText(const NLX_Camera& device) {
    NLX_DeviceProperties* properties = device.GetDeviceProperties();
    std::wstring text;
    if (properties != nullptr) {
        NLX_LockObject hold(properties->GetLock());
        for (const NLX_DeviceScope& scope : properties->GetScopes()) {
            if (scope.GetKind() != 1)
                continue;
            if (!text.empty())
                text += L",";
            text += scope.GetUri().GetText();
        }
    }
    return text.empty() ? L"<No Scopes>" : text;
}

std::wstring DurationText(int64_t milliseconds, bool withMilliseconds) {
    if (!withMilliseconds)
        milliseconds -= milliseconds % 1000;
    NLX_Duration duration;
    duration.FromMicroseconds(static_cast<uint64_t>(milliseconds) * 1000);
    std::wstring text;
    duration.ToString(text, NLX_FORMAT_DAYS_TIME);
    return text;
}

std::wstring UptimeText(const NLX_Camera& device) {
    const int64_t uptime = device.GetUptimeMs();
    return uptime != 0 ? DurationText(uptime, true) : NLX_VostraneString(kIdsNotAvailable);
}

// The milliseconds since the last communication, or -1 when there was none.
int64_t SinceLastComm(const NLX_Camera& device) {
    const NLX_Timestamp last = device.GetLastCommTime();
    if (!last.IsValid())
        return -1;
    NLX_Duration since;
    if (NLX_ClockLocalNow().Subtract(last, since) != NLX_STATUS_OK)
        return -1;
    return std::max<int64_t>(0, since.ToMilliseconds());
}

std::wstring LastCommText(const NLX_Camera& device) {
    const NLX_Timestamp last = device.GetLastCommTime();
    const int64_t since = SinceLastComm(device);
    if (since < 0)
        return NLX_VostraneString(kIdsNotAvailable);
    std::wstring text;
    last.ToString(text, NLX_FORMAT_DATE_TIME);
    return text + L" (" + DurationText(since, false) + L")";
}

std::wstring VersionText(const NLX_Camera& device) {
    std::wstring text;
    device.GetVersion(NLX_MessageDevice::kApplication).ToString(text);
    return text;
}

int CompareVersions(const NLX_Camera& a, const NLX_Camera& b) {
    const NLX_Version x = a.GetVersion(NLX_MessageDevice::kApplication);
    const NLX_Version y = b.GetVersion(NLX_MessageDevice::kApplication);
    if (const int major = Compare(x.major, y.major); major != 0)
        return major;
    if (const int minor = Compare(x.minor, y.minor); minor != 0)
        return minor;
    return Compare(x.build, y.build);
}

}  // namespace

bool NLX_SetDeviceStatus(const std::wstring& text, NLX_DeviceRecord& record, int32_t code) {
    if (record.statusCode == code && record.statusText == text)
        return false;
    record.statusText = text;
    record.statusCode = code;
    return true;
}

// ---- the table the list shows, asking the view for every cell

class CVostraneView::ListModel : public QAbstractTableModel {
  public:
    explicit ListModel(CVostraneView& view) : m_view(view) {}

    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : m_view.GetRowCount();
    }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : NLX_VOSTRANE_COLUMN_COUNT;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        switch (role) {
            case Qt::DisplayRole:
                return ui::ToQString(m_view.GetCellText(index.row(), index.column()));
            case Qt::ForegroundRole: {
                const QColor colour = m_view.GetCellColour(index.row(), index.column());
                return colour.isValid() ? QVariant(colour) : QVariant();
            }
            case Qt::FontRole:
                return m_view.IsLinkColumn(index.column()) &&
                               m_view.GetRowDevice(index.row()) != nullptr
                           ? QVariant(m_view.GetLinkFont())
                           : QVariant();
            default:
                return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
            section >= NLX_VOSTRANE_COLUMN_COUNT)
            return {};
        return ui::ToQString(kColumns[section].title);
    }

    void Reset(const std::function<void()>& change) {
        beginResetModel();
        change();
        endResetModel();
    }
    void Append(const std::function<void()>& change) {
        const int row = m_view.GetRowCount();
        beginInsertRows({}, row, row);
        change();
        endInsertRows();
    }
    void Remove(int row, const std::function<void()>& change) {
        beginRemoveRows({}, row, row);
        change();
        endRemoveRows();
    }
    void Changed(int row) {
        Q_EMIT dataChanged(index(row, 0), index(row, NLX_VOSTRANE_COLUMN_COUNT - 1));
    }

  private:
    CVostraneView& m_view;
};

CVostraneView::CVostraneView(CVostraneDoc* document, QWidget* parent)
    : ui::View(document, parent), m_listModel(std::make_unique<ListModel>(*this)) {
    m_list = new QTreeView(this);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setItemsExpandable(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setMouseTracking(true);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setModel(m_listModel.get());
    m_list->header()->setSectionsClickable(true);
    m_list->header()->setSortIndicatorShown(false);

    QObject::connect(m_list->header(), &QHeaderView::sectionClicked, this,
                     [this](int column) { OnColumnClick(column); });
    QObject::connect(m_list, &QAbstractItemView::clicked, this,
                     [this](const QModelIndex& index) { OnClick(index.row(), index.column()); });
    QObject::connect(m_list, &QAbstractItemView::entered, this, [this](const QModelIndex& index) {
        const bool link =
            index.isValid() && IsLinkColumn(index.column()) && GetRowDevice(index.row());
        m_list->viewport()->setCursor(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
    });
    QObject::connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        ShowContextMenu(m_list->viewport()->mapToGlobal(at));
    });
    QObject::connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                     [this](const QItemSelection& selected, const QItemSelection& deselected) {
                         for (const QModelIndex& index : deselected.indexes())
                             if (index.column() == 0)
                                 OnRowSelectionChanged(index.row(), false);
                         for (const QModelIndex& index : selected.indexes())
                             if (index.column() == 0)
                                 OnRowSelectionChanged(index.row(), true);
                     });
}

CVostraneView::~CVostraneView() {
    m_attachment.AttachModel(nullptr, nullptr);
    // The list goes before the table it shows.
    delete m_list;
    m_list = nullptr;
}

void CVostraneView::resizeEvent(QResizeEvent* event) {
    m_list->setGeometry(0, 0, event->size().width(), event->size().height());
}

CVostraneDoc* CVostraneView::Document() const {
    return static_cast<CVostraneDoc*>(GetDocument());
}

ui::CommandTarget& CVostraneView::MenuCommands() {
    return *GetDocument();
}

NLX_DeviceRecord* CVostraneView::Record(NLX_Camera* device) const {
    NLX_QuendrelModel* model = m_attachment.GetModel();
    NLX_DeviceRecord* record = nullptr;
    if (model == nullptr || device == nullptr || model->GetDeviceRecord(device, record) != 0)
        return nullptr;
    return record;
}

// ---- updates

void CVostraneView::OnInitialUpdate(NLX_QuendrelModel* model, NLX_ModelController* controller) {
    if (m_firstInitialUpdate) {
        m_firstInitialUpdate = false;
        m_attachment.AttachModel(model, controller);
        m_linkFont = m_list->font();
        m_linkFont.setUnderline(true);
        for (int column = 0; column < NLX_VOSTRANE_COLUMN_COUNT; ++column)
            m_list->setColumnWidth(column, kColumns[column].width);
    }
    OnUpdate();
}

void CVostraneView::OnUpdate() {
    NLX_QuendrelModel* model = m_attachment.GetModel();
    m_listModel->Reset([&] {
        m_rows.clear();
        m_placeholderRow = -1;
        if (model == nullptr)
            return;
        m_rows = model->GetDevices();
        if (model->IsLearnInProgress()) {
            m_placeholderRow = static_cast<int>(m_rows.size());
            m_rows.push_back(nullptr);
        }
    });
    if (m_sortColumn >= 0)
        Sort();
    ApplyModelSelection();
}

void CVostraneView::ApplyModelSelection() {
    NLX_QuendrelModel* model = m_attachment.GetModel();
    if (model == nullptr)
        return;
    const std::vector<NLX_Camera*>& selection = model->GetSelection();
    QItemSelectionModel* rows = m_list->selectionModel();
    const QScopedValueRollback<bool> guard(m_itemChangeGuard, true);
    QItemSelection selected;
    for (int row = 0; row < GetRowCount(); ++row) {
        if (m_rows[row] != nullptr &&
            std::find(selection.begin(), selection.end(), m_rows[row]) != selection.end())
            selected.select(m_listModel->index(row, 0),
                            m_listModel->index(row, NLX_VOSTRANE_COLUMN_COUNT - 1));
    }
    rows->select(selected, QItemSelectionModel::ClearAndSelect);
    if (!selection.empty()) {
        const int first = FindRow(selection.front());
        if (first >= 0)
            rows->setCurrentIndex(m_listModel->index(first, 0), QItemSelectionModel::NoUpdate);
    }
}

int CVostraneView::FindRow(const NLX_Camera* device) const {
    const auto found = std::find(m_rows.begin(), m_rows.end(), device);
    return found == m_rows.end() ? -1 : static_cast<int>(found - m_rows.begin());
}

NLX_Camera* CVostraneView::GetRowDevice(int row) const {
    return row >= 0 && row < GetRowCount() ? m_rows[row] : nullptr;
}

void CVostraneView::RedrawRow(int row) {
    if (row >= 0 && row < GetRowCount())
        m_listModel->Changed(row);
}

void CVostraneView::RedrawDevice(const NLX_Camera* device) {
    RedrawRow(FindRow(device));
}

void CVostraneView::RedrawAll() {
    if (GetRowCount() > 0)
        Q_EMIT m_listModel->dataChanged(
            m_listModel->index(0, 0),
            m_listModel->index(GetRowCount() - 1, NLX_VOSTRANE_COLUMN_COUNT - 1));
}

bool CVostraneView::SetStatus(NLX_Camera* device, const std::wstring& text, int32_t code) {
    NLX_DeviceRecord* record = Record(device);
    if (record == nullptr || !NLX_SetDeviceStatus(text, *record, code))
        return false;
    RedrawDevice(device);
    return true;
}

bool CVostraneView::StoreLastCommTime(NLX_Camera* device) {
    const NLX_Timestamp now = NLX_ClockLocalNow();
    if (device->GetLastCommTime() == now)
        return false;
    device->SetLastCommTime(now);
    return true;
}

// ---- cells

bool CVostraneView::IsLinkColumn(int column) const {
    return column == NLX_VOSTRANE_COLUMN_WEB_LINK || column == NLX_VOSTRANE_COLUMN_QUENDREL_LINK;
}

std::wstring CVostraneView::WebLink(NLX_Camera& device) const {
    NLX_DeviceProperties* properties = device.GetDeviceProperties();
    if (properties == nullptr)
        return NLX_VostraneString(kIdsNotAvailable);
    NLX_DevicePort port;
    int32_t transport = 0;
    {
        NLX_LockObject hold(properties->GetLock());
        port = properties->GetPortWeb();
        transport = properties->GetTransportWeb();
    }
    if (!port.enabled)
        return NLX_VostraneString(kIdsNotAvailable);
    NLX_Address address = NLX_ReadLinkAddress(&device);
    if (address.GetType() != NLX_ADDRESS_IPV4 || address.SetPort(port.port) != NLX_STATUS_OK ||
        address.UpdateText() != NLX_STATUS_OK)
        return NLX_VostraneString(kIdsNotAvailable);
    return (transport == kTransportTcpTls ? L"https://" : L"http://") + address.GetText();
}

std::wstring CVostraneView::PlaceholderProgressText() const {
    if (m_searchLink.empty())
        return NLX_Format(L"Starting search; %u%% complete",
                          static_cast<uint32_t>(m_searchPercent));
    return NLX_Format(L"Searching '%s'; %u%% complete", m_searchLink,
                      static_cast<uint32_t>(m_searchPercent));
}

std::wstring CVostraneView::GetCellText(int row, int column) const {
    NLX_Camera* device = GetRowDevice(row);
    if (device == nullptr) {
        if (row < 0 || row >= GetRowCount() || row != m_placeholderRow)
            return {};
        if (column == NLX_VOSTRANE_COLUMN_NAME)
            return kPlaceholderText;
        return column == NLX_VOSTRANE_COLUMN_STATUS ? PlaceholderProgressText() : std::wstring();
    }
    switch (column) {
        case NLX_VOSTRANE_COLUMN_NAME: {
            const std::wstring name = NLX_ReadDeviceName(*device);
            return name.empty() ? L"<Unnamed Device>" : name;
        }
        case NLX_VOSTRANE_COLUMN_SCOPES:
            return ScopesText(*device);
        case NLX_VOSTRANE_COLUMN_MODEL:
            return NLX_CameraModelText(device->GetCameraModel());
        case NLX_VOSTRANE_COLUMN_ADDRESS:
            return NLX_ReadLinkAddress(device).GetText();
        case NLX_VOSTRANE_COLUMN_VERSION:
            return VersionText(*device);
        case NLX_VOSTRANE_COLUMN_UPTIME:
            return UptimeText(*device);
        case NLX_VOSTRANE_COLUMN_LAST_COMM:
            return LastCommText(*device);
        case NLX_VOSTRANE_COLUMN_WEB_LINK:
            return WebLink(*device);
        case NLX_VOSTRANE_COLUMN_QUENDREL_LINK:
            return L"Launch Quendrel";
        case NLX_VOSTRANE_COLUMN_STATUS: {
            const NLX_DeviceRecord* record = Record(device);
            return record != nullptr ? record->statusText : std::wstring();
        }
        default:
            return {};
    }
}

QColor CVostraneView::GetCellColour(int row, int column) const {
    NLX_Camera* device = GetRowDevice(row);
    if (device == nullptr)
        return {};
    if (IsLinkColumn(column))
        return kLinkColour;
    const NLX_DeviceRecord* record = Record(device);
    if (record != nullptr && record->statusCode != 0)
        return kErrorColour;
    if (column == NLX_VOSTRANE_COLUMN_LAST_COMM) {
        const int64_t since = SinceLastComm(*device);
        if (since < 0 || since / kDayMs > 1)
            return kStaleColour;
    }
    return {};
}

// ---- sorting

void CVostraneView::OnColumnClick(int column) {
    if (column < 0 || column >= NLX_VOSTRANE_COLUMN_COUNT)
        return;
    m_sortAscending = column == m_sortColumn ? !m_sortAscending : true;
    m_sortColumn = column;
    Sort();
}

void CVostraneView::Sort() {
    m_list->header()->setSortIndicatorShown(true);
    m_list->header()->setSortIndicator(m_sortColumn,
                                       m_sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    const int column = m_sortColumn;
    std::vector<NLX_Camera*> devices;
    bool placeholder = false;
    for (NLX_Camera* device : m_rows) {
        if (device == nullptr)
            placeholder = true;
        else
            devices.push_back(device);
    }
    // Text keys are taken once, before the rows move: the name and the
    // address as the device holds them, other columns as their cells show.
    const bool byText =
        column != NLX_VOSTRANE_COLUMN_VERSION && column != NLX_VOSTRANE_COLUMN_UPTIME;
    std::map<const NLX_Camera*, std::wstring> texts;
    for (int row = 0; byText && row < GetRowCount(); ++row) {
        const NLX_Camera* device = m_rows[row];
        if (device == nullptr)
            continue;
        if (column == NLX_VOSTRANE_COLUMN_NAME)
            texts[device] = NLX_ReadDeviceName(*device);
        else if (column == NLX_VOSTRANE_COLUMN_ADDRESS)
            texts[device] = NLX_ReadLinkAddress(device).GetText();
        else
            texts[device] = GetCellText(row, column);
    }
    auto order = [&](NLX_Camera* a, NLX_Camera* b) {
        if (column == NLX_VOSTRANE_COLUMN_VERSION)
            return CompareVersions(*a, *b);
        if (column == NLX_VOSTRANE_COLUMN_UPTIME)
            return Compare(a->GetUptimeMs(), b->GetUptimeMs());
        return CompareNoCase(texts[a], texts[b]);
    };
    auto less = [&](NLX_Camera* a, NLX_Camera* b) {
        const int result = order(a, b);
        return m_sortAscending ? result < 0 : result > 0;
    };
    m_listModel->Reset([&] {
        std::stable_sort(devices.begin(), devices.end(), less);
        m_rows = devices;
        m_placeholderRow = -1;
        if (placeholder) {
            m_placeholderRow = static_cast<int>(m_rows.size());
            m_rows.push_back(nullptr);
        }
    });
    ApplyModelSelection();
}

// ---- the list's notifications

void CVostraneView::OnRowSelectionChanged(int row, bool selected) {
    NLX_QuendrelModel* model = m_attachment.GetModel();
    NLX_Camera* device = GetRowDevice(row);
    if (m_itemChangeGuard || model == nullptr || device == nullptr)
        return;
    const QScopedValueRollback<bool> guard(m_itemChangeGuard, true);
    if (selected) {
        model->AddToSelection(device);
    } else {
        std::vector<NLX_Camera*> selection = model->GetSelection();
        const auto found = std::find(selection.begin(), selection.end(), device);
        if (found != selection.end()) {
            selection.erase(found);
            model->SetSelection(selection);
        }
    }
}

void CVostraneView::OnClick(int row, int column) {
    NLX_QuendrelModel* model = m_attachment.GetModel();
    NLX_Camera* device = GetRowDevice(row);
    if (model == nullptr || device == nullptr || row >= static_cast<int>(model->GetDeviceCount()))
        return;
    if (column == NLX_VOSTRANE_COLUMN_WEB_LINK) {
        // Only a link this view built opens: "N/A" and anything else is no
        // address to hand to the desktop.
        const std::wstring link = WebLink(*device);
        if (link.rfind(L"http://", 0) != 0 && link.rfind(L"https://", 0) != 0)
            return;
        if (!ui::GetDesktop().OpenUrl(link))
            NLX_LOG(NLX_LOG_ERROR, L"Failed to launch url '%S': %S", link,
                    L"The desktop could not open the address.");
    } else if (column == NLX_VOSTRANE_COLUMN_QUENDREL_LINK) {
        const NLX_Address address = NLX_ReadLinkAddress(device);
        NLX_LaunchQuendrel(address, device->GetMessageProtocol());
    }
}

void CVostraneView::ShowContextMenu(const QPoint& screenPoint) {
    QMenu menu(this);
    ui::BuildMenu(menu, kEditMenu, *this);
    ui::TrackPopupMenu(menu, screenPoint, *this);
}

// ---- model events

void CVostraneView::OnModelAttached(NLX_QuendrelModel* model) {
    NLX_GetEventSource(*model).AddSink(&m_attachment);
    model->GetFileEventSource().AddSink(&m_attachment);
    model->GetLearnEventSource().AddSink(&m_attachment);
    model->GetSettingEventSource().AddSink(&m_attachment);
}

void CVostraneView::OnModelDetached(NLX_QuendrelModel* model) {
    NLX_GetEventSource(*model).RemoveSink(&m_attachment);
    model->GetFileEventSource().RemoveSink(&m_attachment);
    model->GetLearnEventSource().RemoveSink(&m_attachment);
    model->GetSettingEventSource().RemoveSink(&m_attachment);
}

NLX_Status CVostraneView::OnCameraOpenEvent(NLX_ModelCameraOpenEvent& event) {
    switch (event.state) {
        case kOpenFailed:
            SetStatus(event.camera, L"Refresh failed; check log for details", kStatusRefreshFailed);
            break;
        case kOpenRefreshing:
            SetStatus(event.camera, L"Refreshing device state ...", 0);
            break;
        case kOpenComplete:
            SetStatus(event.camera, L"Refresh complete", 0);
            break;
        default:
            break;
    }
    return Document() != nullptr ? Document()->OnOpenEvent(event) : NLX_STATUS_OK;
}

NLX_Status CVostraneView::OnCameraScriptStateEvent(NLX_ModelCameraScriptStateEvent& event) {
    static const wchar_t* const kTexts[] = {L"Script complete", L"Script paused ...",
                                            L"Script running ..."};
    if (event.state >= 0 && event.state < 3)
        SetStatus(event.camera, kTexts[event.state], 0);
    return Document() != nullptr ? Document()->OnScriptStateEvent(event) : NLX_STATUS_OK;
}

NLX_Status CVostraneView::OnCameraPropertyEvent(NLX_ModelCameraPropertyEvent& event) {
    if (IsOneOf(event.code, kPropertyRedraw))
        RedrawDevice(event.camera);
    return NLX_STATUS_OK;
}

NLX_Status CVostraneView::OnCameraSettingEvent(NLX_ModelCameraSettingEvent& event) {
    if (event.camera == nullptr || event.code == kCameraSettingProtocol ||
        event.code == kCameraSettingIgnored)
        return NLX_STATUS_OK;
    const bool changed = StoreLastCommTime(event.camera);
    if (changed || IsOneOf(event.code, kCameraSettingAlwaysRedraw))
        RedrawDevice(event.camera);
    return NLX_STATUS_OK;
}

std::wstring CVostraneView::FileStateText(const NLX_FileTransferRecord& record,
                                          int32_t percent) const {
    std::wstring operation;
    switch (record.kind) {
        case NLX_TRANSFER_KIND_CONFIGURATION:
            operation = NLX_VostraneString(record.direction == 1 ? kIdsWritingConfiguration
                                                                 : kIdsReadingConfiguration);
            break;
        case NLX_TRANSFER_KIND_DEVICE_LOG:
            operation = NLX_VostraneString(kIdsReadingOperationsLog);
            break;
        case NLX_TRANSFER_KIND_MULTI_FILE:
            operation = NLX_VostraneString(kIdsInstallingMultipleFiles);
            break;
        case 10:
            operation = NLX_VostraneString(kIdsInstallingVideoFirmware);
            break;
        case 4:
            break;
        case 1:
        case 2:
        case 3:
        case 7:
        case 9:
            operation = NLX_VostraneString(kIdsInstallingSoftware);
            break;
        default:
            operation = NLX_Format(L"Unknown file type %d", record.kind);
            break;
    }
    return NLX_Format(L"%s: %s %d%% complete", operation, NLX_FileStateText(record.state), percent);
}

NLX_Status CVostraneView::OnCameraFileStateEvent(NLX_ModelCameraFileStateEvent& event) {
    NLX_Camera* device = event.camera;
    NLX_ModelController* controller = m_attachment.GetController();
    // Traced and ignored: a status other than 0 would keep the event from
    // the sinks after this one.
    if (device == nullptr) {
        NLX_TRACE(NLX_STATUS_UNEXPECTED_NULL_POINTER);
        return NLX_STATUS_OK;
    }
    // The document's batch logic may change the record: it is read after.
    const NLX_Status status =
        Document() != nullptr ? Document()->OnFileStateEvent(event) : NLX_STATUS_OK;
    NLX_FileTransferRecord record;
    if (controller == nullptr || controller->GetFileTransferState(device, record) != 0)
        return status;

    bool changed = false;
    if (record.state == NLX_TRANSFER_STATE_FINISHED) {
        if (record.progress1 != 0 || record.progress2 != 0)
            return status;
        const std::wstring text =
            record.status == NLX_STATUS_OK
                ? std::wstring(L"File transfer completed successfully")
                : L"File transfer failed: " + NLX_GetStatusText(record.status);
        changed = SetStatus(device, text, record.status);
    } else if (controller->IsDeviceReserved(device, false)) {
        changed = SetStatus(device, FileStateText(record, event.progress2), record.status);
    } else {
        return status;
    }
    if (!changed && StoreLastCommTime(device))
        RedrawDevice(device);
    return status;
}

void CVostraneView::AppendRow(NLX_Camera* device) {
    m_listModel->Append([&] { m_rows.push_back(device); });
}

void CVostraneView::RemoveLastRowWithoutDevice() {
    if (m_rows.empty() || m_rows.back() != nullptr)
        return;
    const int last = GetRowCount() - 1;
    m_listModel->Remove(last, [&] { m_rows.pop_back(); });
}

NLX_Status CVostraneView::OnLearnStatusEvent(NLX_ModelLearnStatusEvent& event) {
    switch (event.learnStatus) {
        case kLearnStart: {
            const QScopedValueRollback<bool> guard(m_itemChangeGuard, true);
            m_list->selectionModel()->clearSelection();
            m_searchPercent = 0;
            m_searchLink.clear();
            AppendRow(nullptr);
            m_placeholderRow = GetRowCount() - 1;
            m_list->selectionModel()->setCurrentIndex(
                m_listModel->index(m_placeholderRow, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
            break;
        }
        case kLearnFound:
            RemoveLastRowWithoutDevice();
            if (event.foundDevice != nullptr) {
                AppendRow(event.foundDevice);
                if (Document() != nullptr)
                    Document()->SetModifiedFlag();
            }
            break;
        case kLearnLinkStart:
            m_searchPercent = event.percent;
            m_searchLink = event.option.GetLinkAddress().GetText();
            RedrawRow(m_placeholderRow);
            break;
        case kLearnEnd:
            RemoveLastRowWithoutDevice();
            m_placeholderRow = -1;
            break;
        default:
            break;
    }
    return Document() != nullptr ? Document()->OnLearnStatusEvent(event) : NLX_STATUS_OK;
}

NLX_Status CVostraneView::OnSettingEvent(NLX_ModelSettingEvent& event) {
    if (event.setting == kSettingSelection) {
        if (m_selectionGuard)
            return NLX_STATUS_OK;
        const QScopedValueRollback<bool> guard(m_selectionGuard, true);
        ApplyModelSelection();
    } else if (event.setting == kSettingRedrawAll) {
        RedrawAll();
    }
    return NLX_STATUS_OK;
}

// ---- printing

void CVostraneView::PrintRows(QPrinter& printer) const {
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const int lineHeight = painter.fontMetrics().height() * 5 / 4;
    const int columnWidth = page.width() / (NLX_VOSTRANE_COLUMN_COUNT - 1);
    int y = lineHeight;
    auto line = [&](auto text) {
        for (int column = 1; column < NLX_VOSTRANE_COLUMN_COUNT; ++column) {
            const QRect cell((column - 1) * columnWidth, y - lineHeight, columnWidth - 4,
                             lineHeight);
            painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             ui::ToQString(text(column)));
        }
        y += lineHeight;
        if (y > page.height()) {
            printer.newPage();
            y = lineHeight;
        }
    };
    line([](int column) { return std::wstring(kColumns[column].title); });
    for (int row = 0; row < GetRowCount(); ++row)
        line([&](int column) { return GetCellText(row, column); });
    painter.end();
}

void CVostraneView::OnFilePrint() {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        PrintRows(printer);
}

void CVostraneView::OnFilePrintDirect() {
    QPrinter printer(QPrinterInfo::defaultPrinter());
    PrintRows(printer);
}

void CVostraneView::OnFilePrintPreview() {
    QPrinter printer;
    QPrintPreviewDialog preview(&printer, this);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, this,
                     [this](QPrinter* target) { PrintRows(*target); });
    preview.exec();
}
