// The model-dependent choice lists that the panels offer: video output
// formats, image stabilization, wide dynamic range, defog, and the exposure
// and white-balance option lists. Each list follows the camera model held
// in the camera parameters and the type of the internal camera block.

#include <algorithm>
#include <initializer_list>

#include "camera/Camera.h"
#include "core/SourceFile.h"

namespace {

bool In(std::initializer_list<int32_t> set, int32_t value) {
    return std::find(set.begin(), set.end(), value) != set.end();
}

// The models with the newer camera blocks.
bool IsHdBlockModel(int32_t model) {
    return In({9, 13, 18, 19, 20, 26, 27, 28, 29, 31, 32}, model);
}

void Assign(std::vector<int32_t>& list, std::initializer_list<int32_t> values) {
    list.assign(values);
}

}  // namespace

NLX_Status NLX_Camera::GetVideoOutputFormatChoices(std::vector<int32_t>& list) const {
    list.clear();
    if (!m_parameters)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    const int32_t model = m_parameters->model.load();
    const int32_t type = m_settings[NLX_CS_CameraType].value.load();
    if (In({6, 7, 15, 21, 22}, model)) {
        if (In({7, 13, 14, 12}, type))
            Assign(list, {20, 21});
        if (type == 12 && model == 15)
            list.push_back(22);
    } else if (IsHdBlockModel(model)) {
        if (In({1, 2}, type))
            Assign(list, {17, 15, 12, 10, 9, 8, 1, 3, 0, 4, 7, 5});
        else if (In({9, 16, 17}, type))
            Assign(list, {19, 17, 14, 15, 11, 12, 10, 9, 8, 1, 3, 0, 4, 6, 5});
        else if (type == 18)
            Assign(list, {19, 17, 11, 12, 10, 8, 1, 0, 4, 5});
        else if (type == 19)
            Assign(list, {24, 19, 11, 10, 23, 8, 1, 0, 4, 5});
    } else if (model == 11) {
        Assign(list, {0, 1, 2, 8, 9, 10, 12, 13, 15, 16, 17, 18});
    } else if (model == 23) {
        Assign(list, {20});
    } else if (model == 24) {
        Assign(list, {17, 15, 10, 9, 8, 1, 3, 0, 4, 6, 5});
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::GetImageStabilizationChoices(std::vector<int32_t>& list) const {
    list.clear();
    if (!m_parameters)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    const int32_t type = m_settings[NLX_CS_CameraType].value.load();
    if (IsHdBlockModel(m_parameters->model.load())) {
        if (In({9, 16, 17, 18, 19}, type))
            Assign(list, {0, 1});
    } else if (In({13, 14}, type)) {
        Assign(list, {0, 1});
    } else {
        Assign(list, {0, 1, 2});
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::GetWideDynamicRangeChoices(std::vector<int32_t>& list) const {
    list.clear();
    if (!m_parameters)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    Assign(list, {0, 1});
    if (IsHdBlockModel(m_parameters->model.load()) &&
        In({9, 17, 18}, m_settings[NLX_CS_CameraType].value.load())) {
        list.push_back(2);
        list.push_back(3);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::GetDefogChoices(std::vector<int32_t>& list) const {
    list.clear();
    if (!m_parameters)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    if (IsFeatureSupported(45))
        Assign(list, {0, 1});
    if (IsFeatureSupported(46))
        list.push_back(2);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::GetExposureOptions(NLX_ExposureOptions& options) const {
    options.items.clear();
    options.values.clear();
    if (!m_parameters)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    const int32_t model = m_parameters->model.load();
    const int32_t type = m_settings[NLX_CS_CameraType].value.load();
    const bool smallBlock = In({13, 14}, type);
    auto add = [&options](int32_t mode, int32_t control) {
        options.items.push_back({mode, control});
    };
    // The full set of the newer blocks, less what a block lacks.
    auto addFull = [&](bool withBrightness, bool withSpot) {
        add(0, 8);
        add(1, 15);
        add(2, 10);
        add(3, 9);
        if (withBrightness)
            add(4, 24);
        if (withSpot)
            add(5, 40);
    };
    if (In({6, 7, 10, 15, 21}, model) && !smallBlock) {
        for (int32_t mode : {0, 2, 3, 8, 7, 6}) add(mode, 11);
        options.values = {0, 3, 4, 5, 6, 7};
    } else if (In({6, 7, 10, 15, 21, 22}, model)) {
        addFull(true, true);
        options.values = {0, 1};
    } else if (In({9, 13}, model)) {
        addFull(!In({17, 18}, type), type != 19);
        options.values = {0, 1};
    } else if (In({18, 19, 20, 26, 27, 28, 29, 31, 32}, model)) {
        addFull(!In({27, 29}, model) && !In({17, 18}, type), type != 19);
        options.values = {9, 0, 3, 4, 5, 6, 7, 8};
    } else if (model == 23) {
        add(0, 0);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::GetWhiteBalanceOptions(std::vector<NLX_WhiteBalanceOption>& list) const {
    list.clear();
    if (!m_parameters)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    const int32_t model = m_parameters->model.load();
    const int32_t type = m_settings[NLX_CS_CameraType].value.load();
    // Manual (1) sets the first two flags, one shot (10) the third.
    auto fill = [&list](std::initializer_list<int32_t> modes) {
        for (int32_t mode : modes) {
            NLX_WhiteBalanceOption option{mode};
            if (mode == 1)
                option.flags[0] = option.flags[1] = 1;
            if (mode == 10)
                option.flags[2] = 1;
            list.push_back(option);
        }
    };
    const bool hdBlock = In({9, 13, 18, 19, 20, 26, 27, 28, 31, 32}, model);
    if (In({6, 7, 10, 15, 21}, model) && !In({13, 14}, type))
        fill({7, 8, 1});
    else if (In({6, 7, 10, 15, 21, 22}, model))
        fill({7, 15, 12, 14, 13, 8, 11, 1, 10});
    else if (model == 29 || (hdBlock && type == 18))
        fill({7, 15, 12, 13, 1, 10});
    else if (hdBlock && (type == 19 || model == 32))
        fill({7, 12, 13, 1, 10});
    else if (hdBlock)
        fill({7, 15, 12, 14, 13, 8, 11, 1, 10});
    else if (model == 23)
        fill({7});
    return NLX_STATUS_OK;
}
